-- Where things are on the 1920x1080 logical screen: the scripts place their
-- elements from here, and the end-to-end test reads the same lines to know
-- where to click (keep one point a line, in the form name = {x = X, y = Y}).
Layout = {}

-- The middle of the screen (the logo).
Layout.center = {x = 960, y = 540}

-- Title screen buttons (centres).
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

-- The study.
Layout.chest = {x = 760, y = 860}
Layout.studyDoor = {x = 260, y = 560}

-- Every room: the menu button, top right, and the task list, top left.
Layout.menu = {x = 1720, y = 75}
Layout.tasks = {x = 40, y = 40}
-- The line said in a room (a look, a locked door): centred on this point.
Layout.subtitle = {x = 960, y = 990}

-- The message box's button.
Layout.messageOk = {x = 960, y = 690}

-- The options screen.
Layout.musicSlider = {x = 960, y = 330}
Layout.soundSlider = {x = 960, y = 450}
Layout.sliderWidth = {x = 600, y = 40}
Layout.nameField = {x = 960, y = 570}
Layout.saves = {x = 960, y = 720}
Layout.progress = {x = 960, y = 850}
Layout.defaults = {x = 660, y = 960}
Layout.optionsBack = {x = 1260, y = 960}
