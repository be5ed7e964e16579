-- The logo: a short movie with its sound in the music group, over black;
-- it ends by itself after its length, and a click or any key skips it. Then
-- the title screen.
--
-- A movie element plays until it is stopped: it does not tell when its clip
-- has run out, so the screen counts the movie's own length (the one
-- tools/make_sample_movie.cpp gives logo.ogv: 125 frames at 25 a second).
local LOGO_SECONDS = 5.0

class 'LogoScreen' (Screen)

function LogoScreen:__init()
    Screen.__init(self, "logo")
end

function LogoScreen:Load()
    self:Add(Veil("logoBlack", 0, 0, 0, 255))
    local movie = CreateMovie()
    movie:SetName("logoMovie")
    movie:SetXY(Layout.center.x, Layout.center.y)
    movie:SetZ(1)
    movie:SetScale(4)
    movie:SetIgnoresMouse(true)
    self:Add(movie)
    self.movie = movie
    return true
end

function LogoScreen:onEnter()
    -- A movie's volume starts at 0, and its sound plays at the square of it
    -- (the track's own volume, and the same factor again at every update):
    -- the root of the player's music volume makes the logo as loud as music.
    self.movie:setVolume(math.sqrt(Game.profile.musicVolume))
    self.movie:PlayMovie("data/movies/logo.ogv", "data/sound/logo.ogg")
    self.started = true
    self.elapsed = 0
    Log("logo playing")
    return true
end

function LogoScreen:Finish(how)
    if self.done then
        return
    end
    self.done = true
    Log("logo " .. how)
    self.movie:StopMovie()
    self:FadeOut()
    ShowTitle()
end

-- The screen's clock runs with the movie's (both count frame time), so the
-- last picture has been shown when it ends.
function LogoScreen:onUpdate(dt)
    if not self.started or self.done then
        return
    end
    self.elapsed = self.elapsed + dt
    if self.elapsed >= LOGO_SECONDS or not self.movie:IsPlaying() then
        self:Finish("ended")
    end
end

function LogoScreen:onLeftMouseDown(x, y)
    self:Finish("skipped")
    return true
end

function LogoScreen:onKeyDown(key)
    self:Finish("skipped")
    return true
end

function ShowLogo()
    ShowScreen(LogoScreen)
end
