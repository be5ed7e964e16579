-- The screens over the others: the message box, the options and the credits.

-- The message box the engine asks for in DisplayMessage: it fills the title
-- label "lblTitle" and the text field "lblText" itself. A dark veil over the
-- whole screen keeps clicks from the room below; OK (or Escape) closes the box.
class 'MessageBox' (MenuScreen)

function MessageBox:__init()
    MenuScreen.__init(self, "messageBox")
    self:Add(Veil("messageVeil", 0, 0, 0, 140))
    local size = Layout.messageFrameSize
    local frame = CreateSimplePanelSolid("messageFrame", size.x, size.y, 250, 230, 190, 255)
    frame:SetXY(Layout.messageFrame.x, Layout.messageFrame.y)
    frame:SetZ(1)
    self:Add(frame)
    local panel = CreateSimplePanelSolid("messagePanel", size.x - 20, size.y - 20, 60, 36, 80, 255)
    panel:SetXY(10, 10)
    frame:Add(panel)
    local title = Label("lblTitle", Fonts.big, "", Layout.messageTitle.x, Layout.messageTitle.y, 2, 1.2)
    title:SetTextAlignment("center", "top")
    panel:Add(title)
    local text = CreateTextField()
    text:SetName("lblText")
    text:SetRect(Layout.messageText.x, Layout.messageText.y, Layout.messageTextSize.x, Layout.messageTextSize.y)
    text:SetAttribute("Font name", Fonts.controls)
    text:SetAttribute("Font size", 1.2)
    text:SetZ(3)
    self:Add(text)
    local ok = MenuButton("btnMessageOk", Text("OK"), Layout.messageOk, self, "OnOk")
    ok:SetZ(4)
    self:Add(ok)
    OnEscape(self, self, "OnEscape")
end

function MessageBox:onEnter()
    return true
end

-- Escape closes the box as OK does, in the box's next update: closed at once,
-- the box would uncover the screen beneath while the same key goes round, and
-- that screen's own Escape (a room's menu) would act on it as well.
function MessageBox:OnEscape()
    self.escaped = true
end

function MessageBox:onUpdate(dt)
    MenuScreen.onUpdate(self, dt)
    if self.escaped then
        self.escaped = false
        self:OnOk()
    end
end

function MessageBox:OnOk(button)
    if self.closing then
        return
    end
    self.closing = true
    Log("message closed")
    -- The message of a start that failed: there is no game to go back to.
    if Game.startError then
        GetMorvex():PerformExit()
        return
    end
    ResetCursor()
    self:FadeOut()
end

-- Called by the engine: the new screen goes back with its creation reference.
function MessageBoxScreen()
    Log("message box shown")
    return MessageBox()
end

-- The options: two volume sliders heard at once, the player's name, the
-- saved game, the share of tasks done and a button that restores the
-- defaults. Everything is kept in the profile when the screen closes.
class 'OptionsScreen' (MenuScreen)

function OptionsScreen:__init()
    MenuScreen.__init(self, "options")
end

local function Slider(name, point, value, continuous, target, method)
    local slider = CreateSlider()
    slider:SetName(name)
    local w, h = Layout.sliderWidth.x, Layout.sliderWidth.y
    slider:SetRect(point.x - w / 2, point.y - h / 2, w, h)
    slider:SetProgressTexture("data/textures/gui/slider_fill.png")
    slider:SetKnobTexture("data/textures/gui/slider_knob.png")
    slider:SetKnobSize(36)
    slider:SetValue(value)
    slider:SetContinuous(continuous)
    slider:SetAction(method, target)
    slider:SetZ(5)
    return slider
end

-- A slider draws its fill up to the knob and the knob: the whole range is a
-- panel of its own beneath it.
local function SliderTrack(name, point)
    local w, h = Layout.sliderWidth.x, Layout.sliderWidth.y
    local track = CreateSimplePanelTextured(name, w, h, "data/textures/gui/slider_track.png")
    track:SetXY(point.x - w / 2, point.y - h / 2)
    track:SetZ(4)
    track:SetIgnoresMouse(true)
    return track
end

function OptionsScreen:Load()
    self:Add(Veil("optionsVeil", 20, 14, 36, 250))
    local heading = Label("lblOptions", Fonts.big, Text("OPTIONS_TITLE"), Layout.optionsHeading.x,
                          Layout.optionsHeading.y, 5, 1.2)
    heading:SetTextAlignment("center", "top")
    self:Add(heading)
    local function Caption(name, key, point)
        self:Add(Label(name, Fonts.text, Text(key), point.x - 300, point.y - 70, 5, 2.0))
    end
    local p = Game.profile

    Caption("lblMusic", "OPTIONS_MUSIC", Layout.musicSlider)
    self:Add(SliderTrack("trackMusic", Layout.musicSlider))
    self.music = Slider("sliderMusic", Layout.musicSlider, p.musicVolume, true, self, "OnMusic")
    self:Add(self.music)
    Caption("lblSound", "OPTIONS_SOUND", Layout.soundSlider)
    self:Add(SliderTrack("trackSound", Layout.soundSlider))
    self.sound = Slider("sliderSound", Layout.soundSlider, p.soundVolume, false, self, "OnSound")
    self:Add(self.sound)

    Caption("lblName", "OPTIONS_NAME", Layout.nameField)
    local field = CreateTextField()
    field:SetName("fieldName")
    field:SetRect(Layout.nameField.x - 300, Layout.nameField.y - 25, 600, 50)
    field:SetAttribute("Font name", Fonts.big)
    field:SetMaxLength(16)
    field:SetText(p.name)
    field:SetEditable(true)
    field:SetZ(5)
    self:Add(field)
    self.nameField = field
    local fieldBack = CreateSimplePanelSolid("fieldNameBack", 600, 50, 0, 0, 0, 120)
    fieldBack:SetXY(Layout.nameField.x - 300, Layout.nameField.y - 25)
    fieldBack:SetZ(4)
    fieldBack:SetIgnoresMouse(true)
    self:Add(fieldBack)
    -- What a name may hold: the field takes nothing else, and a key it
    -- refuses lights the line up until the name changes (a letter with an
    -- accent, which no key of the engine's brings, is refused as well).
    self.nameHint = Label("lblNameHint", Fonts.controls, Text("OPTIONS_NAME_HINT"), Layout.nameField.x,
                          Layout.nameField.y + 32, 5)
    FitLabelToText(self.nameHint, Fonts.controls, 1.8)
    self.nameHint:SetText(Text("OPTIONS_NAME_HINT"))
    self.nameHint:SetTextAlignment("center", "top")
    self:DimNameHint()
    self:Add(self.nameHint)
    self.typedName = p.name

    Caption("lblSaves", "OPTIONS_SAVES", Layout.saves)
    local saves = CreateListView()
    saves:SetName("listSaves")
    saves:SetRect(Layout.saves.x - 300, Layout.saves.y - 30, 600, 90)
    saves:SetAttribute("Font name", Fonts.controls)
    saves:SetAttribute("Font size", 1)
    saves:SetZ(5)
    if HasSavedGame() then
        local done = TasksDone()
        saves:AddItem(Text("SAVE_ENTRY", p.name, RoomText(p.room), done), 1)
        saves:SelectItem(1)
    else
        saves:AddItem(Text("SAVE_NONE"), 0)
    end
    self:Add(saves)

    Caption("lblProgress", "OPTIONS_PROGRESS", Layout.progress)
    local bar = CreateProgressBar()
    bar:SetName("barProgress")
    bar:SetRect(Layout.progress.x - 300, Layout.progress.y - 18, 600, 36)
    bar:SetProgressTexture("data/textures/gui/progress_fill.png")
    bar:SetBackgroundTexture("data/textures/gui/progress_frame.png")
    local done, all = TasksDone()
    bar:SetValue(done / all)
    bar:SetZ(5)
    self:Add(bar)

    self:Add(MenuButton("btnDefaults", Text("OPTIONS_DEFAULTS"), Layout.defaults, self, "OnDefaults"))
    self:Add(MenuButton("btnOptionsBack", Text("OPTIONS_BACK"), Layout.optionsBack, self, "OnBack"))
    OnEscape(self, self, "OnBack")
    return true
end

function OptionsScreen:onEnter()
    Log("options shown, progress " .. TasksDone())
    return true
end

function OptionsScreen:DimNameHint()
    self.nameHint:SetTextColor(170, 200, 200, 190)
end

-- Keys that type nothing by themselves: Backspace, Tab, Enter, Shift, Ctrl,
-- Alt, Pause, Caps Lock, Escape, the page and arrow keys, Insert, Delete, the
-- system keys, the function keys and the locks.
local function TypesNothing(key)
    return key < 32 or (key >= 33 and key <= 47) or (key >= 91 and key <= 95) or (key >= 112 and key <= 145)
end

-- The field has taken this frame's character when the key comes: a key that
-- types and left the name as it was has been refused.
function OptionsScreen:onKeyDown(key)
    if HandleGlobalKey(key) then
        return true
    end
    local name = self.nameField:GetText()
    if name ~= self.typedName then
        self:DimNameHint()
    elseif not TypesNothing(key) then
        Log("the name field refused a character")
        self.nameHint:SetTextColor(255, 255, 110, 100)
    end
    self.typedName = name
    return false
end

function OptionsScreen:OnMusic(slider)
    Game.profile.musicVolume = slider:GetValue()
    SetMusicVolume(Game.profile.musicVolume)
end

function OptionsScreen:OnSound(slider)
    Game.profile.soundVolume = slider:GetValue()
    SetSoundVolume(Game.profile.soundVolume)
    GetAudioManager():PlaySound("click", false)
    Log(string.format("sound volume %.2f", Game.profile.soundVolume))
end

function OptionsScreen:OnDefaults(button)
    local defaults = NewProfile()
    self.music:SetValue(defaults.musicVolume)
    self.sound:SetValue(defaults.soundVolume)
    self:OnMusic(self.music)
    self:OnSound(self.sound)
    Log(string.format("options back to their defaults: music volume %.2f, sound volume %.2f",
                      Game.profile.musicVolume, Game.profile.soundVolume))
end

function OptionsScreen:OnBack(button)
    local name = self.nameField:GetText()
    if name ~= "" then
        Game.profile.name = name
    end
    self.nameField:SetEditable(false)
    Log(string.format("options closed: name %s, music volume %.2f, sound volume %.2f", Game.profile.name,
                      Game.profile.musicVolume, Game.profile.soundVolume))
    SaveProfile("options")
    ResetCursor()
    self:FadeOut()
end

function ShowOptions()
    ShowScreen(OptionsScreen)
end

-- The credits: the engine fills the roll through four methods of this
-- screen, which then scrolls up; a click goes back to the title.
class 'CreditsScreen' (MenuScreen)

function CreditsScreen:__init()
    MenuScreen.__init(self, "credits")
end

function CreditsScreen:Load()
    self:Add(Veil("creditsVeil", 8, 6, 20, 252))
    self.roll = CreateSimplePanelSolid("creditsRoll", 1, 1, 0, 0, 0, 0)
    self.roll:SetXY(0, Layout.creditsRoll.y)
    self.roll:SetZ(1)
    self.roll:SetIgnoresMouse(true)
    self:Add(self.roll)
    self.rollHeight = 0
    self.lines = 0
    self:Add(Label("lblCreditsBack", Fonts.text, Text("CREDITS_BACK"), Layout.creditsBack.x, Layout.creditsBack.y, 5,
                   2.0))
    self:GetElementByName("lblCreditsBack"):SetTextAlignment("right", "top")
    OnEscape(self, self, "Close")
    if not FillCredits(self) then
        Log("the credits could not be filled")
    end
    Log("credits filled with " .. self.lines .. " lines")
    return true
end

function CreditsScreen:Line(font, text, scale, height)
    local label = Label("credit" .. self.lines, font, text, Layout.creditsRoll.x, self.rollHeight, 2, scale)
    label:SetTextAlignment("center", "top")
    self.roll:Add(label)
    self.lines = self.lines + 1
    self.rollHeight = self.rollHeight + height
end

function CreditsScreen:addImage(path)
    local logo = Picture("creditsLogo", path, Layout.creditsRoll.x, self.rollHeight + 90, 2)
    self.roll:Add(logo)
    self.rollHeight = self.rollHeight + 200
end

function CreditsScreen:addSpace()
    self.rollHeight = self.rollHeight + 40
end

function CreditsScreen:addTitle(text)
    self:Line(Fonts.big, text, 0.9, 56)
end

function CreditsScreen:addHeading2(text)
    self:Line(Fonts.text, text, 2.0, 44)
end

function CreditsScreen:onEnter()
    Log("credits shown")
    return true
end

function CreditsScreen:onUpdate(dt)
    local y = self.roll:GetY() - 90 * dt
    if y < -self.rollHeight then
        y = Layout.screen.y
    end
    self.roll:SetY(y)
end

function CreditsScreen:Close()
    if not self.closing then
        self.closing = true
        Log("credits closed")
        self:FadeOut()
    end
end

function CreditsScreen:onLeftMouseDown(x, y)
    self:Close()
    return true
end

-- The credits are made by "CreateScreen", which calls a script function by
-- its name (here the class, whose call makes a screen) and hands the screen
-- to the frame's pool: the stack keeps it.
function ShowCredits()
    ResetCursor()
    local screen = CreateScreen("CreditsScreen")
    if not screen or screen:GetName() ~= "credits" then
        MLog(0, "sample: the credits could not be made")
        return
    end
    GetMorvex():GetMainScreenStack():Push(screen)
    screen:Enter()
end
