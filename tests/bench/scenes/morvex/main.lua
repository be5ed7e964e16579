-- The benchmark scene of the engine, the same as scenes/love/main.lua draws:
--   BENCH_MODE=tree     BENCH_SPRITES sprite elements of one 32x32 texture at
--                       seeded random places on 1920x1080, each moved by a
--                       fixed step every frame and wrapped at the edges; the
--                       benchmark host times the frames and ends the run.
--   BENCH_MODE=startup  nothing on screen; leaves after the first frame.
local mode = os.getenv("BENCH_MODE") or "tree"
local count = tonumber(os.getenv("BENCH_SPRITES") or "") or 0
local kWidth, kHeight, kStepX, kStepY = 1920, 1080, 3, 2

-- Park-Miller: exact in doubles, so both engines place the same sprites.
local seed = 20261226
local function Random(limit)
    seed = (seed * 16807) % 2147483647
    return seed % limit
end

local function BuildSprites(app)
    local sprites, xs, ys = {}, {}, {}
    for i = 1, count do
        local sprite = CreateSprite()
        sprite:SetAnimation(CreateAnimationByTextureName("data/textures/sprite.png"))
        sprite:SetHotSpot(0, 0)
        xs[i], ys[i] = Random(kWidth), Random(kHeight)
        sprite:SetXY(xs[i], ys[i])
        sprite:SetZ(1)
        app:Add(sprite)
        sprites[i] = sprite
    end
    local mover = CreateTimer(0, function()
        for i = 1, count do
            local x, y = xs[i] + kStepX, ys[i] + kStepY
            if x >= kWidth then x = x - kWidth end
            if y >= kHeight then y = y - kHeight end
            xs[i], ys[i] = x, y
            sprites[i]:SetXY(x, y)
        end
    end)
    mover.cyclic = true
    app:Add(mover)
end

function ApplicationWillExit(app) end

function StartApplication(app)
    if mode == "startup" then
        local frames = 0
        local leave = CreateTimer(0, function()
            -- The first firing comes before the first frame is drawn.
            frames = frames + 1
            if frames == 2 then GetMorvex():PerformExit() end
        end)
        leave.cyclic = true
        app:Add(leave)
    else
        BuildSprites(app)
    end
end
