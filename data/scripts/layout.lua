-- Where things are on the 1920x1080 logical screen: the scripts place their
-- elements from here, and the end-to-end test reads the same lines to know
-- where to click (keep one point a line, in the form name = {x = X, y = Y}).
Layout = {}

-- The logical screen's size and its middle (the logo).
Layout.screen = {x = 1920, y = 1080}
Layout.center = {x = 960, y = 540}

-- The title screen: the game's name drops from its start above the screen
-- past its place and settles there; the line below it; the buttons (centres).
Layout.gameTitleStart = {x = 960, y = -120}
Layout.gameTitleDrop = {x = 960, y = 170}
Layout.gameTitle = {x = 960, y = 150}
Layout.gameSubtitle = {x = 960, y = 300}
Layout.newGame = {x = 960, y = 430}
Layout.continue = {x = 960, y = 530}
Layout.options = {x = 960, y = 630}
Layout.credits = {x = 960, y = 730}
Layout.quit = {x = 960, y = 830}

-- The hall.
Layout.key = {x = 880, y = 576}
Layout.hallDoor = {x = 1560, y = 560}
Layout.painting = {x = 1100, y = 260}
Layout.candle = {x = 1300, y = 540}
Layout.lantern = {x = 420, y = 0}
-- The middle of the lantern's cage as it swings (where a look finds it).
Layout.lanternLook = {x = 420, y = 290}

-- The study.
Layout.chest = {x = 760, y = 860}
Layout.studyDoor = {x = 260, y = 560}
-- The ending's cut-scene rises from the chest.
Layout.ending = {x = 760, y = 820}

-- The lantern's glow, from the lantern's own top-left corner.
Layout.lanternGlow = {x = 40, y = 210}

-- Every room: the menu button, top right, the task list, top left, what the
-- player carries between them, over a shade of the whole width.
Layout.menu = {x = 1720, y = 75}
Layout.tasks = {x = 40, y = 40}
Layout.inventory = {x = 760, y = 50}
Layout.hudShade = {x = 1920, y = 150}
-- The line said in a room (a look, a locked door): centred on this point.
Layout.subtitle = {x = 960, y = 990}

-- The message box: its frame (top-left corner and size), its title (centred
-- on this point of the frame), its text (top-left corner and size) and its
-- button.
Layout.messageFrame = {x = 510, y = 330}
Layout.messageFrameSize = {x = 900, y = 420}
Layout.messageTitle = {x = 440, y = 30}
Layout.messageText = {x = 520, y = 440}
Layout.messageTextSize = {x = 880, y = 180}
Layout.messageOk = {x = 960, y = 690}

-- The options screen: its heading, then every control by its centre.
Layout.optionsHeading = {x = 960, y = 120}
Layout.musicSlider = {x = 960, y = 330}
Layout.soundSlider = {x = 960, y = 450}
Layout.sliderWidth = {x = 600, y = 40}
Layout.nameField = {x = 960, y = 570}
Layout.saves = {x = 960, y = 720}
Layout.progress = {x = 960, y = 850}
Layout.defaults = {x = 660, y = 960}
Layout.optionsBack = {x = 1260, y = 960}

-- The credits: the roll starts at this height and scrolls up; the line that
-- says how to go back ends at this point.
Layout.creditsRoll = {x = 960, y = 640}
Layout.creditsBack = {x = 1880, y = 1030}
