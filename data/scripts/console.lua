-- The debug console: the backquote key opens it over whatever is shown, a
-- screen of its own on the stack hands it the keyboard, and the command
-- "close" or Escape (or "exit", which ends the game) puts it away again.
local BACKQUOTE = 192

-- The console draws its lines upwards from its prompt, 200 units below its
-- place, 16 units apart (the built-in font at half size): placed 8 units
-- down, its thirteenth line starts at the top of the screen instead of being
-- cut in half there. Its panel, the prompt's height more than those 200
-- units, lets a third of what lies beneath through: the console's screen
-- lays an opaque panel under it, so that no task list shows through its
-- lines.
local CONSOLE_TOP = 8
local CONSOLE_PANEL_HEIGHT = 232
Console:SetXY(0, CONSOLE_TOP)

class 'ConsoleScreen' (Screen)

function ConsoleScreen:__init()
    Screen.__init(self, "console")
    local back = CreateSimplePanelSolid("consoleBack", Layout.screen.x, CONSOLE_PANEL_HEIGHT, 0, 0, 0, 255)
    back:SetXY(0, 0)
    back:SetIgnoresMouse(true)
    self:Add(back)
    OnEscape(self, self, "OnEscape")
end

function ConsoleScreen:OnEscape()
    CloseConsole()
end

-- The console takes the keyboard while it is visible; this screen only
-- waits for it to be hidden. It lets every click through to nothing.
function ConsoleScreen:onUpdate(dt)
    if not Console:IsVisible() and not self.closing then
        self.closing = true
        self:FadeOut()
    end
end

function OpenConsole()
    if Console:IsVisible() then
        return
    end
    Console:SetVisible(true)
    Console:Go()
    -- Pushing a screen lets the application pick its first responder again,
    -- which is the console now that it is visible.
    local screen = New(ConsoleScreen)
    GetMorvex():GetMainScreenStack():Push(screen)
    Log("console opened")
end

function CloseConsole()
    Console:SetVisible(false)
    Console:Stop()
    Log("console closed")
end

-- Any screen of the game passes the backquote here.
function HandleGlobalKey(key)
    if key == BACKQUOTE then
        OpenConsole()
        return true
    end
    return false
end

ConsoleCommands["hello"] = function(params)
    if Game.room then
        return Text("CONSOLE_HELLO", Game.profile.name, RoomInText(Game.room:GetName()))
    end
    return Text("CONSOLE_NO_GAME", Game.profile.name)
end
ConsoleCommands["close"] = function(params)
    CloseConsole()
    return ""
end
Console:RegisterCommand("hello")
Console:RegisterCommand("close")

-- The game's own command entry: every line is logged, then run by the table
-- of commands as the built-in entry does.
function ProcessConsoleCommand(console, command)
    Log("console command " .. command)
    local params = {}
    for word in string.gmatch(command, "%w+") do
        table.insert(params, word)
    end
    local handler = ConsoleCommands[params[1] or ""]
    if not handler then
        return Text("CONSOLE_UNKNOWN", command)
    end
    local answer = handler(params) or ""
    if answer ~= "" then
        Log("console answer " .. answer)
    end
    return answer
end
