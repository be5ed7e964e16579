-- The benchmark's LÖVE game: a 1920x1080 window, without vertical sync unless
-- the run is paced (BENCH_SECONDS, see main.lua), as the engine's is.
function love.conf(t)
    t.identity = "morvex-bench"
    t.window.title = "bench"
    t.window.width = 1920
    t.window.height = 1080
    t.window.vsync = os.getenv("BENCH_SECONDS") and 1 or 0
end
