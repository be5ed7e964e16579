-- The sample game's start-up script: builds a small scene from what the engine
-- offers and, when SAMPLE_AUTOEXIT is set, leaves by itself after a few frames
-- (SAMPLE_AUTOEXIT=N: after N ticks of 0.05 s; any other value: after 5).
MLog(2, "sample: main.lua loaded")

local AUTOEXIT_TICKS = tonumber(os.getenv("SAMPLE_AUTOEXIT") or "") or 5
local ticks = 0

local function BuildScene(app)
    -- A dark backdrop over the whole logical screen.
    local backdrop = CreateSimplePanelSolid("backdrop", 1920, 1080, 24, 32, 48, 255)
    backdrop:SetXY(0, 0)
    backdrop:SetZ(0)
    app:Add(backdrop)

    -- A sprite of a generated texture: the yellow start-up font's glyph sheet.
    local sheet = CreateSprite()
    sheet:SetName("glyphSheet")
    sheet:SetAnimation(CreateAnimationByTextureName("data/fonts/Georgia_30_yellow.png"))
    sheet:SetXY(1500, 620)
    sheet:SetZ(1)
    app:Add(sheet)

    local title = CreateSimpleLabel("lblTitle")
    title:SetFont("data/fonts/Georgia_30_yellow.fnt")
    title:SetText("Morvex sample")
    title:SetXY(120, 100)
    title:SetZ(2)
    app:Add(title)

    -- A button that ends the game: one frame (the task-list font's sheet), hit
    -- anywhere inside its bounds.
    local exit = CreateSimpleButton("btnExit", "data/fonts/task_list_16.png")
    exit:SetTexture("data/fonts/task_list_16.png", 0, 0, 0, 0)
    exit.hitTestBoundsOnly = true
    exit:SetXY(400, 700)
    exit:SetZ(3)
    exit:SetAction("OnExitClicked")
    app:Add(exit)
end

function OnExitClicked(button)
    MLog(2, "sample: exit clicked")
    GetMorvex():PerformExit()
end

function StartApplication(app)
    MLog(2, "sample: StartApplication")
    MLog(2, "sample: GetMorvex is the application " .. tostring(GetMorvex() ~= nil))
    MLog(2, "sample: logo " .. tostring(_START_WITH_LOGO) .. ", level " .. tostring(_START_WITH_LEVEL))
    BuildScene(app)
    if os.getenv("SAMPLE_AUTOEXIT") then
        local timer = CreateTimer(0.05, function()
            ticks = ticks + 1
            MLog(2, "sample: tick " .. ticks)
            if ticks >= AUTOEXIT_TICKS then
                MLog(2, "sample: leaving")
                GetMorvex():PerformExit()
            end
        end)
        timer.cyclic = true
        app:Add(timer)
    end
end

function FullScreenChanged(app)
    MLog(2, "sample: FullScreenChanged")
end

function ApplicationWillExit(app)
    MLog(2, "sample: ApplicationWillExit")
end
