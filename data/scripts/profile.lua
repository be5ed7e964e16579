-- The player's profile: name, volumes, room, items and tasks, in one
-- checksummed stream in the per-user folder. Written at every room change
-- and at exit; read at start-up, where it decides whether Continue is offered.
local PROFILE = "sample.profile"
-- Where a profile that cannot be read is kept, so that no start overwrites it.
local DAMAGED = PROFILE .. ".bad"
local MAGIC = "MORVEX-SAMPLE"
local VERSION = 1

function NewProfile()
    return {
        name = Text("DEFAULT_NAME"),
        musicVolume = 0.5,
        soundVolume = 0.75,
        room = "",
        items = {},
        tasks = {},
    }
end

local TASK_KEYS = {"find_key", "open_door", "open_chest"}
local ITEM_KEYS = {"key"}

-- A message for the player, shown in the next frame: over whatever screen
-- the same click brings up, and after "StartApplication" (during it the
-- engine could only show a system box). Not while the logo plays (the title
-- shows it), and not while the game ends.
function TellPlayer(captionKey, textKey)
    if Game.exiting then
        return
    end
    Game.pendingMessage = {captionKey, textKey}
    if Game.started then
        GetMorvex():Add(CreateTimer(0.01, ShowPendingMessage))
    end
end

function ShowPendingMessage()
    local message = Game.pendingMessage
    local top = GetMorvex():GetMainScreenStack():Top()
    if message and Game.started and not (top and top:GetName() == "logo") then
        Game.pendingMessage = nil
        GetMorvex():DisplayMessage(Text(message[1]), Text(message[2]))
    end
end

-- The profile's records, in their order. The stamp, last, tells this save
-- from the one before it; a reader that does not know it stops before it.
local function WriteProfile(out, p, stamp)
    out:WriteString(MAGIC)
    out:WriteNumber(VERSION)
    out:WriteString(p.name)
    out:WriteNumber(p.musicVolume)
    out:WriteNumber(p.soundVolume)
    out:WriteString(p.room)
    for _, key in ipairs(ITEM_KEYS) do
        out:SerializePair(key, p.items[key] and 1 or 0)
    end
    for _, key in ipairs(TASK_KEYS) do
        out:SerializePair(key, p.tasks[key] and 1 or 0)
    end
    out:WriteString(stamp)
end

-- The profile on disk and its stamp; nil and "missing" or "damaged" when
-- there is none that reads whole.
local function ReadProfile()
    local input = CreateProfileDeserializer(PROFILE)
    if not input then
        return nil, "missing"
    end
    local profile = NewProfile()
    local good = input:testCheckSum() and input:ReadString() == MAGIC and input:ReadNumber() == VERSION
    if good then
        profile.name = input:ReadString()
        profile.musicVolume = input:ReadNumber()
        profile.soundVolume = input:ReadNumber()
        profile.room = input:ReadString()
        for _, key in ipairs(ITEM_KEYS) do
            good = good and input:ReadString() == key
            profile.items[key] = input:ReadNumber() == 1 or nil
        end
        for _, key in ipairs(TASK_KEYS) do
            good = good and input:ReadString() == key
            profile.tasks[key] = input:ReadNumber() == 1 or nil
        end
    end
    local stamp = good and input:ReadString() or ""
    input:Release()
    if not good then
        return nil, "damaged"
    end
    return profile, stamp
end

local function Same(a, b)
    local function near(x, y)
        return math.abs(x - y) < 1e-6
    end
    if a.name ~= b.name or a.room ~= b.room or not near(a.musicVolume, b.musicVolume)
        or not near(a.soundVolume, b.soundVolume) then
        return false
    end
    for _, key in ipairs(ITEM_KEYS) do
        if (a.items[key] == true) ~= (b.items[key] == true) then
            return false
        end
    end
    for _, key in ipairs(TASK_KEYS) do
        if (a.tasks[key] == true) ~= (b.tasks[key] == true) then
            return false
        end
    end
    return true
end

-- Saves the profile; false (logged, and the player told) when it did not
-- reach the disk. The writes report nothing to a script, and a full disk
-- shows only when the file is closed: the file is read back, and the save
-- went through only when it holds this very save.
function SaveProfile(why)
    local p = Game.profile
    if Game.damagedInPlace then
        MLog(1, "sample: profile not saved (" .. why .. "): the damaged profile stays in its place")
        return false
    end
    Game.saves = (Game.saves or 0) + 1
    local stamp = string.format("%d.%d", os.time(), Game.saves)
    local out = CreateProfileSerializer(PROFILE)
    WriteProfile(out, p, stamp)
    out:Release()
    local written, writtenStamp = ReadProfile()
    if not written or writtenStamp ~= stamp or not Same(written, p) then
        MLog(0, "sample: profile not saved (" .. why .. ")")
        TellPlayer("SAVE_FAILED_CAPTION", "SAVE_FAILED_TEXT")
        return false
    end
    Log("profile saved (" .. why .. "): name " .. p.name .. ", room " .. (p.room ~= "" and p.room or "none")
        .. ", key " .. tostring(p.items.key == true))
    return true
end

-- A damaged profile is moved aside (an older one kept aside before gives
-- way), so that the next save does not overwrite what may still be rescued.
-- The engine gives the paths: its per-user folder follows the title of
-- app.ini and the system. Where the file cannot be moved, this run saves
-- nothing: the damaged file stays in its place.
local function KeepDamagedProfile()
    local damaged = GetProfilePath(DAMAGED)
    os.remove(damaged)
    local moved, problem = os.rename(GetProfilePath(PROFILE), damaged)
    if moved then
        MLog(1, "sample: the saved profile is damaged; kept aside as " .. DAMAGED .. ", starting afresh")
    else
        Game.damagedInPlace = true
        MLog(1, "sample: the saved profile is damaged and could not be kept aside (" .. tostring(problem)
            .. "); starting afresh without saving")
    end
end

-- A missing profile is the normal first start; a damaged one is kept aside,
-- and the player is told once.
function LoadProfile()
    local profile, problem = ReadProfile()
    if not profile then
        if problem == "missing" then
            Log("no saved profile")
        else
            KeepDamagedProfile()
            TellPlayer("PROFILE_DAMAGED_CAPTION", "PROFILE_DAMAGED_TEXT")
        end
        return NewProfile(), false
    end
    Log("profile loaded: name " .. profile.name .. ", room " .. (profile.room ~= "" and profile.room or "none"))
    return profile, true
end

function HasSavedGame()
    return Game.profile.room ~= ""
end
