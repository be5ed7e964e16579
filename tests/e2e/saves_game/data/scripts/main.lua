-- A game that does nothing but save its profile through the engine, one save
-- after another, for the tests of saving on a full disk and of a game killed
-- while it saves. A save holds its number and a run of one letter whose
-- length the plan gives; the log says where each save begins and ends.
--   SAVES_PLAN=grow   saves 1 to 24 grow until two of them no longer fit
--                     the disk; 25 to 33 are small, and 28 to 30 are made
--                     while the file SAVES_FILLER takes all the room that is
--                     left. After each save the bytes on the disk are copied
--                     to SAVES_COPIES/<number>; after the last it leaves.
--   SAVES_PLAN=loop   goes on from the saved number until it is killed, 20
--                     saves a frame.
local NAME = "saves.profile"
local PLAN = os.getenv("SAVES_PLAN") or "loop"
local GROW_SAVES = 33

local function Size(n)
    if PLAN == "grow" then
        return n <= 24 and 12288 * n or 1024
    end
    return 1000 + (n * 7919) % 300000
end

local function Save(n)
    local size = Size(n)
    MLog(2, "saves: save " .. n .. " of " .. size .. " bytes begins")
    local out = CreateProfileSerializer(NAME)
    out:WriteNumber(n)
    out:WriteString(string.rep(string.char(65 + n % 26), size))
    out:Release()
    MLog(2, "saves: save " .. n .. " ends")
end

-- The file as it stands on the disk, byte for byte.
local function CopyProfile(n)
    local from = io.open(os.getenv("SAVES_PROFILE"), "rb")
    local bytes = from and from:read("*a") or ""
    if from then
        from:close()
    end
    local to = assert(io.open(os.getenv("SAVES_COPIES") .. "/" .. n, "wb"))
    to:write(bytes)
    to:close()
end

-- Writes the filler until the disk refuses more, as another program that
-- fills the disk would.
local function FillDisk()
    local filler = assert(io.open(os.getenv("SAVES_FILLER"), "wb"))
    local block = string.rep("f", 4096)
    for _ = 1, 1024 do
        if not filler:write(block) or not filler:flush() then
            break
        end
    end
    filler:close()
    MLog(2, "saves: the disk is full")
end

local function LoadNumber()
    local input = CreateProfileDeserializer(NAME)
    if not input then
        return 0
    end
    local n = input:testCheckSum() and input:ReadNumber() or -1
    input:Release()
    return n
end

local function SaveGrowing(n)
    if n == 28 then
        FillDisk()
    elseif n == 31 then
        os.remove(os.getenv("SAVES_FILLER"))
        MLog(2, "saves: the filler is gone")
    end
    Save(n)
    CopyProfile(n)
    if n == GROW_SAVES then
        MLog(2, "saves: done")
        GetMorvex():PerformExit()
    end
end

function StartApplication(app)
    local n = LoadNumber()
    MLog(2, "saves: loaded " .. n)
    local timer = CreateTimer(0, function()
        if PLAN == "grow" then
            if n < GROW_SAVES then
                n = n + 1
                SaveGrowing(n)
            end
            return
        end
        for _ = 1, 20 do
            n = n + 1
            Save(n)
        end
    end)
    timer.cyclic = true
    app:Add(timer)
end

function ApplicationWillExit(app)
    MLog(2, "saves: leaving")
end
