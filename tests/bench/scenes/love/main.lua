-- The same scene as scenes/morvex/main.lua, drawn with love.graphics.draw:
--   BENCH_MODE=tree     BENCH_SPRITES sprites; BENCH_MOTION says what the
--                       script changes on each of them every frame: "still"
--                       nothing, "move" its position, "turn" its position,
--                       angle and opacity. After BENCH_WARMUP frames the next
--                       BENCH_FRAMES frame times are taken, and their median
--                       is printed as "frame_ms MS" before the game quits.
--                       With BENCH_SECONDS set, the loop is paced to 60
--                       frames a second and, after the warm-up, runs that
--                       long; it then prints "paced CPU_S WALL_S FRAMES
--                       P99_MS" (CPU seconds of all threads from /proc).
--   BENCH_MODE=startup  nothing on screen; quits after the first frame.
--
-- love.run is LÖVE 11.4's own loop less its love.timer.sleep(0.001) at the end
-- of every pass, so that an uncapped frame costs what the engine's work costs.
-- The paced loop waits instead to an absolute deadline every 1/60 s: Xvfb
-- does not pace swaps, and this is how the engine keeps its pace there.
local mode = os.getenv("BENCH_MODE") or "tree"
local count = tonumber(os.getenv("BENCH_SPRITES") or "") or 0
local motion = os.getenv("BENCH_MOTION") or "move"
local warmup = tonumber(os.getenv("BENCH_WARMUP") or "") or 60
local frames = tonumber(os.getenv("BENCH_FRAMES") or "") or 600
local seconds = tonumber(os.getenv("BENCH_SECONDS") or "")
local kWidth, kHeight, kStepX, kStepY = 1920, 1080, 3, 2
local kTurn, kFade = 0.05, 0.01

local seed = 20261226
local function Random(limit)
    seed = (seed * 16807) % 2147483647
    return seed % limit
end

local image
local xs, ys, angles, opacities = {}, {}, {}, {}
local times, seen = {}, 0

-- Paced runs: the deadline of the next frame and what the window started with.
local ffi = require("ffi")
ffi.cdef [[
    typedef struct { long tv_sec; long tv_nsec; } bench_timespec;
    int clock_gettime(int clock, bench_timespec* t);
    int clock_nanosleep(int clock, int flags, const bench_timespec* t, bench_timespec* left);
]]
local kMonotonic, kAbsolute = 1, 1
local deadline = ffi.new("bench_timespec")
local kPeriodNs = math.floor(1e9 / 60 + 0.5)
local windowStart, cpuStart

local function CpuSeconds()
    local f = io.open("/proc/self/stat")
    local text = f:read("*a")
    f:close()
    -- The fields after the command name, which is in parentheses.
    local rest = text:sub(text:find(")", 1, true) + 2)
    local fields = {}
    for field in rest:gmatch("%S+") do fields[#fields + 1] = field end
    -- utime and stime are fields 14 and 15 of the line, 12 and 13 here.
    return (tonumber(fields[12]) + tonumber(fields[13])) / 100
end

local function WaitForDeadline()
    deadline.tv_nsec = deadline.tv_nsec + kPeriodNs
    if deadline.tv_nsec >= 1e9 then
        deadline.tv_nsec = deadline.tv_nsec - 1e9
        deadline.tv_sec = deadline.tv_sec + 1
    end
    local now = ffi.new("bench_timespec")
    ffi.C.clock_gettime(kMonotonic, now)
    local late = (now.tv_sec - deadline.tv_sec) * 1e9 + (now.tv_nsec - deadline.tv_nsec)
    if late > kPeriodNs then
        -- A frame overran by more than a period: the pace starts again from now.
        deadline.tv_sec, deadline.tv_nsec = now.tv_sec, now.tv_nsec
    elseif late < 0 then
        ffi.C.clock_nanosleep(kMonotonic, kAbsolute, deadline, nil)
    end
end

function love.run()
    if love.load then love.load(love.arg.parseGameArguments(arg), arg) end
    if love.timer then love.timer.step() end
    if seconds then ffi.C.clock_gettime(kMonotonic, deadline) end
    local dt = 0
    return function()
        if love.event then
            love.event.pump()
            for name, a, b, c, d, e, f in love.event.poll() do
                if name == "quit" then
                    if not love.quit or not love.quit() then
                        return a or 0
                    end
                end
                love.handlers[name](a, b, c, d, e, f)
            end
        end
        if love.timer then dt = love.timer.step() end
        if love.update then love.update(dt) end
        if love.graphics and love.graphics.isActive() then
            love.graphics.origin()
            love.graphics.clear(love.graphics.getBackgroundColor())
            if love.draw then love.draw() end
            love.graphics.present()
        end
        if seconds then WaitForDeadline() end
    end
end

function love.load()
    image = love.graphics.newImage("sprite.png")
    for i = 1, count do
        xs[i], ys[i] = Random(kWidth), Random(kHeight)
        angles[i], opacities[i] = 0, 1
    end
end

local function Measure(dt)
    -- dt is the time since the previous frame's update: one whole frame.
    if seen <= warmup + 1 then return end
    times[#times + 1] = dt
    if seconds then
        if not windowStart then
            windowStart, cpuStart = love.timer.getTime() - dt, CpuSeconds()
        end
        local wall = love.timer.getTime() - windowStart
        if wall >= seconds then
            local cpu = CpuSeconds() - cpuStart
            table.sort(times)
            local p99 = times[math.min(#times, math.floor(#times * 0.99) + 1)]
            print(string.format("paced %.3f %.4f %d %.4f", cpu, wall, #times, p99 * 1000))
            love.event.quit()
        end
    elseif #times == frames then
        table.sort(times)
        print(string.format("frame_ms %.4f", times[math.floor(#times / 2) + 1] * 1000))
        love.event.quit()
    end
end

function love.update(dt)
    seen = seen + 1
    if mode == "startup" then
        if seen == 2 then love.event.quit() end
        return
    end
    Measure(dt)
    if motion == "still" then return end
    local turn = motion == "turn"
    for i = 1, count do
        local x, y = xs[i] + kStepX, ys[i] + kStepY
        if x >= kWidth then x = x - kWidth end
        if y >= kHeight then y = y - kHeight end
        xs[i], ys[i] = x, y
        if turn then
            local a, o = angles[i] + kTurn, opacities[i] - kFade
            if a >= 6.2831853 then a = a - 6.2831853 end
            if o < 0.25 then o = 1 end
            angles[i], opacities[i] = a, o
        end
    end
end

function love.draw()
    if motion == "turn" then
        for i = 1, count do
            love.graphics.setColor(1, 1, 1, opacities[i])
            love.graphics.draw(image, xs[i], ys[i], angles[i])
        end
        love.graphics.setColor(1, 1, 1, 1)
    else
        for i = 1, count do
            love.graphics.draw(image, xs[i], ys[i])
        end
    end
end
