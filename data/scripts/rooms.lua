-- The two rooms. Each is a game screen built from the profile when it is
-- entered: its objects react to the mouse through the screen's object hooks,
-- the task list and what the player carries show at the top, and a menu
-- button leads back to the title. Leaving a room saves the game.
--
-- A new room is its class here (deriving from Room, with its Build), a line
-- in the table Rooms at the end of this file, its points in layout.lua, its
-- name in the string table, its picture in data/textures/rooms/ and its music
-- in data/music/.
local TEXTURES = "data/textures/"

class 'Room' (GameScreen)

function Room:__init(name)
    GameScreen.__init(self, name)
    local room = Rooms[name]
    self.background = room.picture
    self.music = room.music
end

-- Every room passes the console's key on (given before the rooms derive from
-- Room: a script class takes its base's methods when it is declared).
function Room:onKeyDown(key)
    return HandleGlobalKey(key)
end

-- A game object of a whole texture, centred on the point, with the cursor it
-- shows while hovered.
function Room:Thing(name, texture, point, z, cursor)
    local object = self:CreateObject(name, CreateAnimationByTextureName(TEXTURES .. texture), point.x,
                                     point.y, z, 0, 1, 1)
    if cursor then
        object:SetCursorName(cursor)
    end
    return object
end

function Room:Load()
    self:Add(Picture("background", TEXTURES .. "rooms/" .. self.background, Layout.center.x, Layout.center.y, 0, 2))
    self:SetTask(Game.tasks)

    local shade = CreateSimplePanelSolid("hudShade", Layout.hudShade.x, Layout.hudShade.y, 0, 0, 0, 110)
    shade:SetXY(0, 0)
    shade:SetZ(40)
    shade:SetIgnoresMouse(true)
    self:Add(shade)
    self.taskList = Label("lblTasks", Fonts.list, "", Layout.tasks.x, Layout.tasks.y, 41, 1.6)
    self:Add(self.taskList)
    self.inventory = Label("lblInventory", Fonts.text, "", Layout.inventory.x, Layout.inventory.y, 41, 2.0)
    self:Add(self.inventory)
    -- A label's background covers its measured text: fitted to it, and
    -- left-aligned so that the box starts where the text does. Say centres
    -- the line once it is measured. (In the controls' font: a start-up font
    -- drawn as tight as it is measured would run its words together.)
    self.subtitle = Label("lblSubtitle", Fonts.controls, "", Layout.subtitle.x, Layout.subtitle.y, 41)
    FitLabelToText(self.subtitle, Fonts.controls, 2.4)
    self.subtitle:SetBgColor(150, 0, 0, 0)
    self:Add(self.subtitle)
    local menu = MenuButton("btnMenu", Text("MENU_BACK"), Layout.menu, self, "OnMenu")
    menu:SetZ(42)
    self:Add(menu)
    OnEscape(self, self, "OnMenu")

    self:Build()
    self:Refresh()
    return true
end

function Room:onEnter()
    Game.room = self
    StartMusic(self.music)
    Log("entered " .. self:GetName())
    ShowPendingMessage()
    return true
end

function Room:onLeave()
    if Game.room == self then
        Game.room = nil
    end
    return true
end

function Room:Refresh()
    self.taskList:SetText(TaskListText())
    local carrying = Game.profile.items.key and Text("ITEM_KEY") or Text("INVENTORY_NONE")
    self.inventory:SetText(Text("INVENTORY") .. carrying)
end

-- A line at the bottom of the room for a few seconds. The label measures a
-- new text at its next transform update: until then it is transparent, and
-- the next update centres it on its point by its measured width.
function Room:Say(key)
    self.subtitle:SetText(" " .. Text(key) .. " ")
    self.subtitle:SetOpacity(0)
    self.placeSubtitle = true
    self.sayTime = 4
end

function Room:onUpdate(dt)
    RevealCaptions(self)
    if self.placeSubtitle then
        local width = self.subtitle:GetBounds():width()
        if width > 0 then
            self.placeSubtitle = nil
            self.subtitle:SetHotSpot(width / 2, 0)
            self.subtitle:SetOpacity(1)
        end
    end
    -- A burst of sparks leaves the room by itself once its last spark has
    -- died: the log says how long they lived.
    if self.burstAge then
        self.burstAge = self.burstAge + dt
        if not self:GetElementByName("keyBurst") then
            Log(string.format("sparks burst over after %.1f s", self.burstAge))
            self.burstAge = nil
        end
    end
    if self.sayTime then
        self.sayTime = self.sayTime - dt
        if self.sayTime <= 0 then
            self.sayTime = nil
            self.subtitle:SetText("")
        end
    end
end

-- The ending's cut-scene, played by a composition sequence over the room:
-- the chest's glow swells and fades while the key rises, turning, out of it.
-- The sequence ends itself after its duration and calls OnEndingPlayed; the
-- room takes no clicks meanwhile.
local ENDING_SECONDS = 2.4

local function EndingPart(name, texture)
    local part = CreateCompositionElement(TEXTURES .. texture)
    part:SetName(name)
    return part, part:GetEffector()
end

function Room:PlayEnding()
    self.cutScene = true
    local sequence = CreateCompositionSequence()
    sequence:SetName("ending")
    sequence:SetXY(Layout.ending.x, Layout.ending.y)
    sequence:SetZ(30)

    local glow, swell = EndingPart("endingGlow", "objects/glow.png")
    swell:SetKey(Track.scale, 0, 0.4)
    swell:SetKey(Track.scale, 1.2, 2.6)
    swell:SetKey(Track.scale, ENDING_SECONDS, 3.2)
    swell:SetKey(Track.opacity, 0, 0)
    swell:SetKey(Track.opacity, 0.5, 1)
    swell:SetKey(Track.opacity, ENDING_SECONDS, 0)
    sequence:AddElement(glow)

    local key, rise = EndingPart("endingKey", "objects/key.png")
    rise:SetKey(Track.y, 0, 0)
    rise:SetKey(Track.y, ENDING_SECONDS, -260)
    rise:SetKey(Track.angle, 0, 0)
    rise:SetKey(Track.angle, ENDING_SECONDS, 2 * math.pi)
    rise:SetKey(Track.opacity, 0, 0)
    rise:SetKey(Track.opacity, 0.4, 1)
    rise:SetKey(Track.opacity, ENDING_SECONDS, 0)
    rise:SetKey(Track.scale, 0, 1)
    rise:SetKey(Track.scale, ENDING_SECONDS, 2)
    sequence:AddElement(key)

    sequence:SetDuration(ENDING_SECONDS)
    sequence:SetEndAction("OnEndingPlayed", self)
    self:Add(sequence)
    -- The parts' animators start with the sequence's time line.
    swell:Play()
    rise:Play()
    sequence:Play()
    Log("ending playing")
end

function Room:OnEndingPlayed(sequence)
    Log("ending played")
    self.cutScene = nil
    ShowEndingMessage()
end

function Room:onGameObjectClick(object)
    if self.cutScene then
        return true
    end
    local handler = self["Click_" .. object:GetName()]
    if handler then
        handler(self, object)
    end
    return true
end

-- A right press looks at the object: a voice line where it has one, and the
-- text of the look always.
function Room:onGameObjectRightDown(object)
    if self.cutScene then
        return true
    end
    local look = self.looks and self.looks[object:GetName()]
    if look then
        Log("look at " .. object:GetName())
        local voice = look.voice and Game.voices[look.voice]
        if voice then
            voice:Play(false)
        end
        self:Say(look.text)
    end
    return true
end

function Room:OnMenu(button)
    if self.cutScene then
        return
    end
    Log("back to the title")
    SaveProfile("menu")
    ResetCursor()
    self:FadeOut()
    ShowTitle()
end

function RefreshHud()
    if Game.room then
        Game.room:Refresh()
    end
end

-- The hall: the key on the table, the door to the study, a painting to look
-- at, a candle that flares now and then and a swinging lantern whose glow
-- follows it.
class 'Hall' (Room)

function Hall:__init()
    Room.__init(self, "hall")
    self.looks = {
        painting = {voice = "painting", text = "LOOK_PAINTING"},
        key = {text = "LOOK_KEY"},
        door = {text = "LOOK_DOOR"},
        candle = {text = "LOOK_CANDLE"},
        lantern = {text = "LOOK_LANTERN"},
    }
end

function Hall:Build()
    self:Thing("painting", "objects/painting.png", Layout.painting, 2, "look")
    local doorTexture = Game.profile.tasks.open_door and "objects/door_open.png" or "objects/door_closed.png"
    self:Thing("door", doorTexture, Layout.hallDoor, 2, "exit")
    if not Game.profile.items.key then
        self:Thing("key", "objects/key.png", Layout.key, 3, "hand")
    end

    -- The candle is its wax, the object to look at, and over it its flame,
    -- which flickers through its frames and flares at random: it swells and
    -- pales while the wax stays as it is. Both pictures have one frame size,
    -- so the flame sits on the wick at the candle's point.
    local wax = CreateAnimationByTextureName(TEXTURES .. "objects/candle_wax.png")
    self:CreateObject("candle", wax, Layout.candle.x, Layout.candle.y, 2, 0, 1.5, 1.5):SetCursorName("look")
    local flameFrames = CreateAnimation(TEXTURES .. "objects/candle.png", 0, 0, 48, 120, 4, 8)
    flameFrames:Play()
    local flame = CreateSprite()
    flame:SetName("candleFlame")
    flame:SetAnimation(flameFrames)
    flame:SetXY(Layout.candle.x, Layout.candle.y)
    flame:SetZ(3)
    flame:SetScale(1.5)
    flame:SetIgnoresMouse(true)
    self:Add(flame)
    local flare = CreateAnimator()
    flare:SetKey(Track.scale, 0, 1.5)
    flare:SetKey(Track.scale, 0.25, 1.75)
    flare:SetKey(Track.scale, 0.6, 1.5)
    flare:SetKey(Track.opacity, 0, 1)
    flare:SetKey(Track.opacity, 0.25, 0.8)
    flare:SetKey(Track.opacity, 0.6, 1)
    flame:Add(flare)
    local trigger = CreateRandomAnimationHelper(flare)
    trigger:SetIntervalDistribution(1.5, 4)
    self:Add(trigger)
    trigger:Go()

    -- The lantern swings from the ceiling; its glow is not its child but
    -- follows it through a transform link, and so keeps its own place in
    -- the draw order above the lantern.
    local lanternImage = CreateAnimationByTextureName(TEXTURES .. "objects/lantern.png")
    lanternImage:SetHotSpot(40, 0)
    local lantern = self:CreateObject("lantern", lanternImage, Layout.lantern.x, Layout.lantern.y, 4, 0, 1.4, 1.4)
    lantern:SetCursorName("look")
    local swing = CreateAnimator()
    swing:SetKey(Track.angle, 0, -0.12)
    swing:SetKey(Track.angle, 1.6, 0.12)
    swing:SetMode(AnimatorMode.loop + AnimatorMode.pingPong)
    lantern:Add(swing)
    swing:Play()
    local glow = Picture("lanternGlow", TEXTURES .. "objects/glow.png", 0, 0, 5)
    self:Add(glow)
    LinkElementsTranformations(lantern, glow, false)
    glow:SetXY(Layout.lanternGlow.x, Layout.lanternGlow.y)
end

function Hall:Click_key(object)
    Log("picked up key")
    Game.profile.items.key = true
    local burst = CreateParticleSystem("data/particles/burst.particle",
                                       CreateAnimationByTextureName(TEXTURES .. "particles/dot.png"))
    -- The emitter follows the system's place in the tree at every frame: the
    -- place is where the key was. MoveTo puts the emitter there at once, so
    -- that the first sparks do not come from the corner of the screen.
    burst:SetName("keyBurst")
    burst:SetXY(Layout.key.x, Layout.key.y)
    burst:MoveTo(Layout.key.x, Layout.key.y)
    burst:SetZ(6)
    self:Add(burst)
    burst:Fire()
    self.burstAge = 0
    Log("sparks burst where the key was")
    GetAudioManager():PlaySound("pickup", false)
    self:RemoveObject("key")
    ResetCursor()
    CompleteTask("find_key")
    self:Refresh()
end

function Hall:Click_door(object)
    if Game.profile.tasks.open_door then
        GetAudioManager():PlaySound("door", false)
        EnterRoom("study")
    elseif Game.profile.items.key then
        Log("door opened")
        object:SetAnimation(CreateAnimationByTextureName(TEXTURES .. "objects/door_open.png"))
        GetAudioManager():PlaySound("door", false)
        self:Say("DOOR_UNLOCKED")
        CompleteTask("open_door")
    else
        Log("door locked")
        GetAudioManager():PlaySound("locked", false)
        self:Say("DOOR_LOCKED")
    end
end

-- The study: the chest to open and the door back to the hall.
class 'Study' (Room)

function Study:__init()
    Room.__init(self, "study")
    self.looks = {chest = {voice = "chest", text = "LOOK_CHEST"}}
end

function Study:Build()
    self:Thing("door", "objects/door_open.png", Layout.studyDoor, 2, "exit")
    local chestTexture = Game.profile.tasks.open_chest and "objects/chest_open.png" or "objects/chest_closed.png"
    self:Thing("chest", chestTexture, Layout.chest, 3, "hand")

    -- The clock on the wall ticks while the player is here: a sound element
    -- of the room, stopped when the room goes. It comes with its creation
    -- reference, which the room takes over.
    if not Game.silent then
        local clock = CreateSound("clock")
        clock:SetName("clock")
        self:Add(clock)
        clock:Release()
        clock:SetVolume(0.5)
        clock:Play(true)
    end
end

function Study:Click_door(object)
    GetAudioManager():PlaySound("door", false)
    EnterRoom("hall")
end

function Study:Click_chest(object)
    if Game.profile.tasks.open_chest then
        return
    end
    Log("chest opened")
    object:SetAnimation(CreateAnimationByTextureName(TEXTURES .. "objects/chest_open.png"))
    GetAudioManager():PlaySound("chest", false)
    CompleteTask("open_chest")
end

-- Every room of the game: its class, the texts that name it (at the start of
-- Options' saved game, and inside the console's "hello" sentence), its
-- picture in data/textures/rooms/ and its music (data/music/NAME.ogg). Every
-- script reads the rooms here.
Rooms = {
    hall = {class = Hall, text = "ROOM_HALL", inText = "ROOM_IN_HALL", picture = "hall.png", music = "hall"},
    study = {class = Study, text = "ROOM_STUDY", inText = "ROOM_IN_STUDY", picture = "study.png", music = "study"},
}

function IsRoom(name)
    return Rooms[name] ~= nil
end

-- The room's name as the player reads it, on its own or inside a sentence.
function RoomText(name)
    local room = Rooms[name]
    return room and Text(room.text) or name
end

function RoomInText(name)
    local room = Rooms[name]
    return room and Text(room.inText) or name
end

-- The screen on top (the title or the room left) fades out; the room is
-- built anew from the profile, which is saved first.
function EnterRoom(name)
    local stack = GetMorvex():GetMainScreenStack()
    local top = stack:Top()
    if top then
        top:FadeOut()
    end
    Game.profile.room = name
    SaveProfile("room " .. name)
    ShowScreen(Rooms[name].class)
end

function StartGame(name)
    BuildTasks()
    EnterRoom(IsRoom(name) and name or "hall")
end
