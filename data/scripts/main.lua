-- The sample game "The Two Rooms": a short point-and-click puzzle in a hall
-- and a study. This file loads the others and holds the application's
-- entry points; each screen lives in a file of its own:
--   layout.lua   where everything is on the 1920x1080 logical screen
--   util.lua     texts, labels, buttons, sounds, music and cursors
--   profile.lua  saving and loading the player's profile
--   tasks.lua    the task tree and the task list
--   logo.lua     the logo movie;  title.lua  the title screen
--   rooms.lua    the two rooms;   menus.lua  message box, options, credits
--   console.lua  the debug console's commands
MLog(2, "sample: main.lua loaded")

for _, name in ipairs({"layout", "util", "profile", "tasks", "logo", "title", "rooms", "menus", "console"}) do
    if not DoFile("data/scripts/" .. name .. ".lua") then
        MLog(0, "sample: " .. name .. ".lua did not load")
    end
end

Game = {}

-- Keys that every screen shares: the console's backquote. (The logo screen
-- has its own: any key skips it.)
local function SharedKeys(self, key)
    return HandleGlobalKey(key)
end
-- (A script class takes its base's methods when it is declared: the rooms are
-- named one by one.)
for _, class in ipairs({TitleScreen, Room, Hall, Study, OptionsScreen, CreditsScreen, MessageBox}) do
    class.onKeyDown = SharedKeys
end

-- SAMPLE_AUTOEXIT=N leaves after N ticks of 0.05 s (any other value: after 5);
-- the tests use it to look at a start without touching the game.
local function StartAutoExit(app)
    local ticks, limit = 0, tonumber(os.getenv("SAMPLE_AUTOEXIT") or "") or 5
    local timer = CreateTimer(0.05, function()
        ticks = ticks + 1
        Log("tick " .. ticks)
        if ticks >= limit then
            Log("leaving")
            GetMorvex():PerformExit()
        end
    end)
    timer.cyclic = true
    app:Add(timer)
end

function StartApplication(app)
    Log("StartApplication")
    Log("GetMorvex is the application " .. tostring(GetMorvex() ~= nil))
    Log("logo " .. tostring(_START_WITH_LOGO) .. ", level " .. tostring(_START_WITH_LEVEL))
    SetStringTable("data/strings/english.txt")
    app:SetCursorVisible(true)
    LoadCursors(app)
    LoadAudio()
    Game.voices = {painting = CreateVoice("painting"), chest = CreateVoice("chest")}
    local saved
    Game.profile, saved = LoadProfile()
    SetMusicVolume(Game.profile.musicVolume)
    SetSoundVolume(Game.profile.soundVolume)

    if _START_WITH_LEVEL and IsRoom(_START_WITH_LEVEL) then
        Log("starting in " .. _START_WITH_LEVEL)
        StartGame(_START_WITH_LEVEL)
    elseif _START_WITH_LOGO then
        ShowLogo()
    else
        ShowTitle()
    end
    if os.getenv("SAMPLE_AUTOEXIT") then
        StartAutoExit(app)
    end
    Game.started = true
    -- What the set-up had to tell the player comes in the first frame.
    if Game.pendingMessage then
        app:Add(CreateTimer(0.01, ShowPendingMessage))
    end
end

function FullScreenChanged(app)
    Log("FullScreenChanged, full screen " .. tostring(app:IsFullScreen()))
end

function ApplicationWillExit(app)
    Log("ApplicationWillExit")
    Game.exiting = true
    if Game.profile then
        SaveProfile("exit")
    end
end
