-- The title screen: a night sky, the game's name sliding in and fading up,
-- and the menu. Continue is offered only when a saved game exists.
class 'TitleScreen' (MenuScreen)

function TitleScreen:__init()
    MenuScreen.__init(self, "title")
end

function TitleScreen:Load()
    self:Add(Picture("titleBackground", "data/textures/gui/title_bg.png", Layout.center.x, Layout.center.y, 0, 2))

    local start = Layout.gameTitleStart
    local title = Label("lblGameTitle", Fonts.big, Text("GAME_TITLE"), start.x, start.y, 5, 2.6)
    title:SetTextAlignment("center", "top")
    self:Add(title)
    -- The name drops in from above the screen and settles.
    local drop = CreateAnimator()
    drop:SetKey(Track.y, 0, start.y)
    drop:SetKey(Track.y, 1.0, Layout.gameTitleDrop.y)
    drop:SetKey(Track.y, 1.3, Layout.gameTitle.y)
    title:Add(drop)
    self.drop = drop
    -- ...while fading up.
    self.titleFade = CreateFadeEffect(1.2)
    title:SetEffect("Title.Show", self.titleFade)
    self.title = title

    local subtitle = Label("lblSubtitle", Fonts.text, Text("GAME_SUBTITLE"), Layout.gameSubtitle.x,
                           Layout.gameSubtitle.y, 5, 1.6)
    subtitle:SetTextAlignment("center", "top")
    self:Add(subtitle)

    self.buttons = {}
    local entries = {
        {"btnNewGame", "MENU_NEW", Layout.newGame, "OnNewGame"},
        {"btnContinue", "MENU_CONTINUE", Layout.continue, "OnContinue"},
        {"btnOptions", "MENU_OPTIONS", Layout.options, "OnOptions"},
        {"btnCredits", "MENU_CREDITS", Layout.credits, "OnCredits"},
        {"btnQuit", "MENU_QUIT", Layout.quit, "OnQuit"},
    }
    for _, e in ipairs(entries) do
        local button = MenuButton(e[1], Text(e[2]), e[3], self, e[4])
        self:Add(button)
        self.buttons[e[1]] = button
    end
    -- New game pulses gently until the player picks something.
    self.pulse = PulsatingEffect(0.06, 1.6, 0, true)
    self.buttons.btnNewGame:SetEffect("Title.Invite", self.pulse)
    return true
end

function TitleScreen:onEnter()
    -- A disabled button still changes the cursor on entry: Continue offers
    -- the hand only when there is a game to continue.
    local canContinue = HasSavedGame()
    self.buttons.btnContinue:SetEnabled(canContinue)
    self.buttons.btnContinue:SetCursorName(canContinue and "hand" or "")
    self.drop:Play()
    local show = Event("Title.Show")
    show:Release()
    self.title:dispatchEvent(show)
    local invite = Event("Title.Invite")
    invite:Release()
    self.buttons.btnNewGame:dispatchEvent(invite)
    StartMusic("title")
    Log("title shown, continue " .. tostring(HasSavedGame()))
    ShowPendingMessage()
    return true
end

function TitleScreen:OnNewGame(button)
    Log("new game")
    local name = Game.profile.name
    local musicVolume, soundVolume = Game.profile.musicVolume, Game.profile.soundVolume
    Game.profile = NewProfile()
    Game.profile.name, Game.profile.musicVolume, Game.profile.soundVolume = name, musicVolume, soundVolume
    StartGame("hall")
end

function TitleScreen:OnContinue(button)
    Log("continue in " .. Game.profile.room .. ", name " .. Game.profile.name .. ", key "
        .. tostring(Game.profile.items.key == true))
    StartGame(Game.profile.room)
end

function TitleScreen:OnOptions(button)
    ShowOptions()
end

function TitleScreen:OnCredits(button)
    ShowCredits()
end

function TitleScreen:OnQuit(button)
    Log("exit clicked")
    GetMorvex():PerformExit()
end

function ShowTitle()
    ShowScreen(TitleScreen)
end
