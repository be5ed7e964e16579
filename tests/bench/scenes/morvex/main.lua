-- The benchmark scene of the engine, the same as scenes/love/main.lua draws:
--   BENCH_MODE=tree     BENCH_SPRITES sprite elements of one 32x32 texture at
--                       seeded random places on 1920x1080. BENCH_MOTION says
--                       what the script changes on each of them every frame:
--                       "still" nothing, "move" its position (a fixed step,
--                       wrapped at the edges), "turn" its position, angle and
--                       opacity. The benchmark host times the frames and ends
--                       the run.
--   BENCH_MODE=startup  nothing on screen; leaves after the first frame.
local mode = os.getenv("BENCH_MODE") or "tree"
local count = tonumber(os.getenv("BENCH_SPRITES") or "") or 0
local motion = os.getenv("BENCH_MOTION") or "move"
local kWidth, kHeight, kStepX, kStepY = 1920, 1080, 3, 2
local kTurn, kFade = 0.05, 0.01

-- Park-Miller: exact in doubles, so both engines place the same sprites.
local seed = 20261226
local function Random(limit)
    seed = (seed * 16807) % 2147483647
    return seed % limit
end

local function BuildSprites(app)
    local sprites, xs, ys, angles, opacities = {}, {}, {}, {}, {}
    for i = 1, count do
        local sprite = CreateSprite()
        sprite:SetAnimation(CreateAnimationByTextureName("data/textures/sprite.png"))
        sprite:SetHotSpot(0, 0)
        xs[i], ys[i] = Random(kWidth), Random(kHeight)
        sprite:SetXY(xs[i], ys[i])
        angles[i], opacities[i] = 0, 1
        sprite:SetZ(1)
        app:Add(sprite)
        sprites[i] = sprite
    end
    if motion == "still" then return end
    local turn = motion == "turn"
    local mover = CreateTimer(0, function()
        for i = 1, count do
            local x, y = xs[i] + kStepX, ys[i] + kStepY
            if x >= kWidth then x = x - kWidth end
            if y >= kHeight then y = y - kHeight end
            xs[i], ys[i] = x, y
            local sprite = sprites[i]
            sprite:SetXY(x, y)
            if turn then
                local a, o = angles[i] + kTurn, opacities[i] - kFade
                if a >= 6.2831853 then a = a - 6.2831853 end
                if o < 0.25 then o = 1 end
                angles[i], opacities[i] = a, o
                sprite:SetAngle(a)
                sprite:SetOpacity(o)
            end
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
