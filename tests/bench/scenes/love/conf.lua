-- The benchmark's LÖVE game: a 1920x1080 window without vertical sync.
function love.conf(t)
    t.identity = "morvex-bench"
    t.window.title = "bench"
    t.window.width = 1920
    t.window.height = 1080
    t.window.vsync = 0
end
