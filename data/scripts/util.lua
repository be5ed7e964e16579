-- Small helpers shared by the screens: texts, labels, buttons, sprites and
-- the log.

Fonts = {
    big = "data/fonts/Georgia_30_yellow.fnt",
    text = "data/fonts/Georgia_14_01.fnt",
    list = "data/fonts/task_list_16.fnt",
    -- The controls' own font: the three above are the engine's start-up
    -- fonts, which it draws tighter than these controls want.
    controls = "data/fonts/controls_24.fnt",
}

-- The game's log lines. (The "sample: ..." lines also serve the tests in
-- tests/e2e, which wait on them: a game of your own needs none of them.)
function Log(text)
    MLog(2, "sample: " .. text)
end

-- The animator's tracks and mode bits: the script interface takes plain
-- numbers, so the game names them once here.
Track = {x = 1, y = 2, angle = 3, opacity = 4, scale = 5, scaleX = 6, scaleY = 7}
AnimatorMode = {reverse = 1, loop = 4, pingPong = 8}

-- The base of the game's menu screens (the title, the options, the credits
-- and the message box): every one passes the console's key on. The rooms
-- have a base of their own, Room. (A script class takes its base's methods
-- when it is declared: the key handler is given before any screen derives.)
class 'MenuScreen' (Screen)

function MenuScreen:__init(name)
    Screen.__init(self, name)
end

function MenuScreen:onKeyDown(key)
    return HandleGlobalKey(key)
end

function MenuScreen:onUpdate(dt)
    RevealCaptions(self)
end

-- Escape, as the key equivalent of an invisible control of the screen: the
-- engine clicks it when the key goes down, whoever has the keyboard (the
-- console passes no key on to the screens). A covered screen is paused and
-- does not react. `target[method](target)` runs.
local ESCAPE = 27

function OnEscape(screen, target, method)
    local key = CreateTextField()
    key:SetName("escapeKey")
    key:SetKeyEquivalent(ESCAPE)
    key:SetAction(method, target)
    screen:Add(key)
end

-- A panel over the whole screen in one colour, which lets the mouse through:
-- the black behind the logo, the veils behind the menus.
function Veil(name, r, g, b, a)
    local veil = CreateSimplePanelSolid(name, Layout.screen.x, Layout.screen.y, r, g, b, a)
    veil:SetXY(0, 0)
    veil:SetIgnoresMouse(true)
    return veil
end

-- The words of the start-failure message when the string table cannot be read.
local StartFailedTexts = {START_FAILED_CAPTION = "The game could not start", OK = "OK"}

-- Every text the player sees comes from the string table.
function Text(key, ...)
    local text = GetLocalizedString(key)
    if text == "$" .. key and StartFailedTexts[key] then
        text = StartFailedTexts[key]
    end
    if select("#", ...) > 0 then
        return string.format(text, ...)
    end
    return text
end

-- A script-made screen or task: the creation reference is given up at once,
-- so that the script value is its only owner until the engine takes it over.
function New(class, ...)
    local object = class(...)
    object:Release()
    return object
end

-- The engine draws its three start-up fonts (big, text and list above)
-- tighter than they are made: each glyph 2 units closer.
local STARTUP_FONT_TRACKING = -2
local STARTUP_FONTS = {[Fonts.big] = true, [Fonts.text] = true, [Fonts.list] = true}

-- A label measures its text (for its bounds, its background and a button's
-- centring) at font scale 0.5 and with the font's own tracking, and draws it
-- at its font scale and font tracking times its own scale. With font scale
-- 0.5, the size given as the label's own scale and a start-up font's
-- tracking divided by it, what is measured is what is drawn. (Set the text
-- after this: the font takes effect at the next SetText.)
function FitLabelToText(label, font, size)
    label:SetFont(font)
    label:SetFontScale(0.5)
    label:SetScale(size)
    label:SetFontTracking(STARTUP_FONTS[font] and STARTUP_FONT_TRACKING / size or 0)
end

function Label(name, font, text, x, y, z, scale)
    local label = CreateSimpleLabel(name)
    label:SetFont(font)
    label:SetText(text)
    label:SetXY(x, y)
    label:SetZ(z or 10)
    if scale then
        label:SetFontScale(scale)
    end
    label:SetIgnoresMouse(true)
    return label
end

-- A sprite of a whole texture, centred on (x, y).
function Picture(name, texture, x, y, z, scale)
    local sprite = CreateSprite()
    sprite:SetName(name)
    sprite:SetAnimation(CreateAnimationByTextureName(texture))
    sprite:SetXY(x, y)
    sprite:SetZ(z or 0)
    if scale then
        sprite:SetScale(scale)
    end
    sprite:SetIgnoresMouse(true)
    return sprite
end

-- The purple menu button: a four-band texture, a caption, the hover and
-- click sounds and the hand cursor. `target[method](target, button)` runs on
-- a click. The target is the button's screen, whose update shows the caption
-- once the button has centred it (RevealCaptions).
function MenuButton(name, caption, point, target, method)
    local button = CreateSimpleButton(name, "data/textures/gui/button.png")
    button:SetXY(point.x, point.y)
    button:SetZ(20)
    button:SetHoverSound("hover")
    button:SetActionSound("click")
    button:SetCursorName("hand")
    button:SetAction(method, target)
    -- The button centres its caption by the caption's measured size.
    local label = button:GetCaption()
    FitLabelToText(label, Fonts.big, 2)
    label:SetText(caption)
    label:SetTextColor(255, 255, 245, 225)
    label:SetVisible(true)
    label:SetOpacity(0)
    target.hiddenCaptions = target.hiddenCaptions or {}
    table.insert(target.hiddenCaptions, label)
    return button
end

-- A button centres its caption by the caption's measured size in a transform
-- update, which may come after the caption has been drawn once at the
-- button's corner: the caption stays transparent until it is measured (as a
-- room's subtitle does). Screens with menu buttons call this every update.
function RevealCaptions(screen)
    local hidden = screen.hiddenCaptions
    if not hidden then
        return
    end
    for i = #hidden, 1, -1 do
        if hidden[i]:GetBounds():width() > 0 then
            hidden[i]:SetOpacity(1)
            table.remove(hidden, i)
        end
    end
    if #hidden == 0 then
        screen.hiddenCaptions = nil
    end
end

-- Loads every sound, voice and music track once.
function LoadAudio()
    local all = {
        {LoadSound, "sound", "hover", "data/sound/ui/hover.ogg"},
        {LoadSound, "sound", "click", "data/sound/ui/click.ogg"},
        {LoadSound, "sound", "pickup", "data/sound/pickup.ogg"},
        {LoadSound, "sound", "door", "data/sound/door.ogg"},
        {LoadSound, "sound", "chest", "data/sound/chest.ogg"},
        {LoadSound, "sound", "locked", "data/sound/locked.ogg"},
        {LoadSound, "sound", "clock", "data/sound/clock.ogg"},
        {LoadVoice, "voice", "painting", "data/voice/painting.ogg"},
        {LoadVoice, "voice", "chest", "data/voice/chest.ogg"},
        {LoadMusic, "music", "title", "data/music/title.ogg"},
    }
    local music = {title = true}
    for _, room in pairs(Rooms) do
        if not music[room.music] then
            music[room.music] = true
            table.insert(all, {LoadMusic, "music", room.music, "data/music/" .. room.music .. ".ogg"})
        end
    end
    local missing = {}
    for _, entry in ipairs(all) do
        if not entry[1](entry[3], entry[4]) then
            table.insert(missing, entry[2] .. " " .. entry[3])
        end
    end
    -- Without a sound device nothing loads: the engine has warned once, and
    -- the game runs silently (and makes no sound elements).
    Game.silent = #missing == #all
    if Game.silent then
        Log("no sound: the game runs silently")
    else
        for _, what in ipairs(missing) do
            Log(what .. " did not load")
        end
    end
end

-- One piece of music at a time, faded in over the one before.
function StartMusic(name)
    if Game.music == name then
        return
    end
    Game.music = name
    GetAudioManager():PlayMusic(name, true)
    Log("music " .. name)
end

-- The named cursors: the arrow is the default, the others show over things.
function LoadCursors(app)
    local cursors = {
        {"arrow", "data/textures/cursors/arrow.png", 3, 3},
        {"hand", "data/textures/cursors/take.png", 24, 24},
        {"look", "data/textures/cursors/look.png", 20, 20},
        {"exit", "data/textures/cursors/exit.png", 24, 24},
    }
    for _, c in ipairs(cursors) do
        local cursor = CreateCursorByTextureName(c[1], c[2])
        cursor:GetAnimation():SetHotSpot(c[3], c[4])
        if c[1] == "arrow" then
            app:SetDefaultCursor(cursor)
        else
            app:AddCursor(cursor)
        end
    end
end

-- A new screen of the class on top of the main stack, entered. A screen is
-- built anew each time it is shown: one shown before faded out and is gone.
function ShowScreen(class)
    ResetCursor()
    local screen = New(class)
    GetMorvex():GetMainScreenStack():Push(screen)
    screen:Enter()
    return screen
end

-- Back to the arrow. An object that goes away (the key picked up, a screen
-- faded out) while the pointer is over it gets no exit from the pointer, so
-- the cursor it chose would stay: whatever takes a thing away calls this.
function ResetCursor()
    local app = GetMorvex()
    app:SetDefaultCursor(app:GetCursorByName("arrow"))
end
