-- The same scene as scenes/morvex/main.lua, drawn with love.graphics.draw:
--   BENCH_MODE=tree     BENCH_SPRITES sprites, moved every frame; after
--                       BENCH_WARMUP frames the next BENCH_FRAMES frame times
--                       are taken, and their median is printed as
--                       "frame_ms MS" before the game quits.
--   BENCH_MODE=startup  nothing on screen; quits after the first frame.
local mode = os.getenv("BENCH_MODE") or "tree"
local count = tonumber(os.getenv("BENCH_SPRITES") or "") or 0
local warmup = tonumber(os.getenv("BENCH_WARMUP") or "") or 60
local frames = tonumber(os.getenv("BENCH_FRAMES") or "") or 600
local kWidth, kHeight, kStepX, kStepY = 1920, 1080, 3, 2

local seed = 20261226
local function Random(limit)
    seed = (seed * 16807) % 2147483647
    return seed % limit
end

local image
local xs, ys = {}, {}
local times, seen = {}, 0

function love.load()
    image = love.graphics.newImage("sprite.png")
    for i = 1, count do
        xs[i], ys[i] = Random(kWidth), Random(kHeight)
    end
end

function love.update(dt)
    seen = seen + 1
    if mode == "startup" then
        if seen == 2 then love.event.quit() end
        return
    end
    -- dt is the time since the previous frame's update: one whole frame.
    if seen > warmup + 1 then
        times[#times + 1] = dt
        if #times == frames then
            table.sort(times)
            print(string.format("frame_ms %.4f", times[math.floor(#times / 2) + 1] * 1000))
            love.event.quit()
        end
    end
    for i = 1, count do
        local x, y = xs[i] + kStepX, ys[i] + kStepY
        if x >= kWidth then x = x - kWidth end
        if y >= kHeight then y = y - kHeight end
        xs[i], ys[i] = x, y
    end
end

function love.draw()
    for i = 1, count do
        love.graphics.draw(image, xs[i], ys[i])
    end
end
