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

-- The first file that did not load, and why (file and line when it is a
-- syntax error; the script host has logged the error itself).
local notLoaded
for _, name in ipairs({"layout", "util", "profile", "tasks", "logo", "title", "rooms", "menus", "console"}) do
    local path = "data/scripts/" .. name .. ".lua"
    if not DoFile(path) then
        MLog(0, "sample: " .. name .. ".lua did not load")
        if not notLoaded then
            local _, why = loadfile(path)
            notLoaded = why or (path .. " did not load")
        end
    end
end

Game = {}

-- SAMPLE_AUTOEXIT=N leaves after N ticks of 0.05 s (any other value: after 5).
-- It serves the tests, which look at a start without touching the game.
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

-- The start-up, guarded by StartApplication below.
local function SetUp(app)
    if notLoaded then
        error(notLoaded, 0)
    end
    Log("GetMorvex is the application " .. tostring(GetMorvex() ~= nil))
    Log("logo " .. tostring(_START_WITH_LOGO) .. ", level " .. tostring(_START_WITH_LEVEL))
    SetStringTable("data/strings/english.txt")
    app:SetCursorVisible(true)
    LoadCursors(app)
    LoadAudio()
    Game.voices = Game.silent and {} or {painting = CreateVoice("painting"), chest = CreateVoice("chest")}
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
end

-- A start that failed: the error in a message in the first frame (a message
-- during StartApplication would be a system box), and the game ends when the
-- player closes it. Nothing is saved: the profile on disk stays as it was.
local function StartFailed(app, problem)
    Game.profile = nil
    -- The whole error without the traceback, with the game folder's own path
    -- of the file.
    local message = string.match(problem, "^(.-)\nstack traceback:") or problem
    Game.startError = string.gsub(message, "^.-(data/scripts/)", "%1")
    -- A start that failed before the string table was read reads it now, so
    -- that the message has its words (Text has its own for the message box
    -- when even the table cannot be read).
    if GetLocalizedString("START_FAILED_CAPTION") == "$START_FAILED_CAPTION" then
        pcall(SetStringTable, "data/strings/english.txt")
    end
    if type(Text) ~= "function" or type(MessageBoxScreen) ~= "function" then
        -- The files that make the message box did not load: a system message
        -- now, and the game ends.
        app:DisplayMessage("The game could not start", Game.startError)
        app:PerformExit()
        return
    end
    app:Add(CreateTimer(0.01, function()
        local shown = pcall(function()
            local caption = Text("START_FAILED_CAPTION")
            Log("the start failure is shown as " .. caption .. " [" .. Text("OK") .. "]: " .. Game.startError)
            GetMorvex():DisplayMessage(caption, Game.startError)
        end)
        if not shown then
            MLog(0, "sample: the error could not be shown; leaving")
            GetMorvex():PerformExit()
        end
    end))
end

-- The engine itself ends a start whose main.lua fails; what fails after it
-- (another file, the set-up) the sample guards and shows, so that an author
-- sees what went wrong and where.
function StartApplication(app)
    Log("StartApplication")
    local ok, problem = xpcall(function()
        SetUp(app)
    end, function(message)
        message = tostring(message)
        -- An error raised by the engine (a wrong argument type) has no place
        -- of its own: it gets that of the script line that made the call.
        if not string.match(message, "^[^\n]-:%d+: ") then
            local level = 2
            local frame = debug.getinfo(level, "Sl")
            while frame and (frame.what == "C" or frame.currentline <= 0) do
                level = level + 1
                frame = debug.getinfo(level, "Sl")
            end
            if frame then
                message = frame.short_src .. ":" .. frame.currentline .. ": " .. message
            end
        end
        return debug.traceback(message, 2)
    end)
    Game.started = true
    if not ok then
        MLog(0, "sample: the start failed: " .. problem)
        StartFailed(app, problem)
        return
    end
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
