-- The player's profile: name, volumes, room, items and tasks, in one
-- checksummed stream in the per-user folder. Written at every room change
-- and at exit; read at start-up, where it decides whether Continue is offered.
local PROFILE = "sample.profile"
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

function SaveProfile(why)
    local p = Game.profile
    local out = CreateProfileSerializer(PROFILE)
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
    out:Release()
    Log("profile saved (" .. why .. "): name " .. p.name .. ", room " .. (p.room ~= "" and p.room or "none")
        .. ", key " .. tostring(p.items.key == true))
end

-- A missing profile is the normal first start; a damaged one is reported
-- and replaced by a new one.
function LoadProfile()
    local profile = NewProfile()
    local input = CreateProfileDeserializer(PROFILE)
    if not input then
        Log("no saved profile")
        return profile, false
    end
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
    input:Release()
    if not good then
        Log("the saved profile is damaged; starting afresh")
        return NewProfile(), false
    end
    Log("profile loaded: name " .. profile.name .. ", room " .. (profile.room ~= "" and profile.room or "none"))
    return profile, true
end

function HasSavedGame()
    return Game.profile.room ~= ""
end
