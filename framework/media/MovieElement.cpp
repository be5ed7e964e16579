#include "framework/media/MovieElement.h"

#include "foundation/EngineContext.h"
#include "foundation/Log.h"
#include "framework/media/AudioManager.h"
#include "framework/media/TheoraVideoClip.h"
#include "render/Animation.h"
#include "render/Renderer.h"
#include "render/Texture.h"

#include <cmath>

namespace wf
{

MovieElement::MovieElement() : m_playing(false), m_repeat(false), m_clock(0), m_volume(0)
{
    // A movie is hit by its rectangle: its pixels say nothing about its shape.
    SetHitTestBoundsOnly(true);
}

MovieElement::~MovieElement()
{
    StopMovie();
}

pr::VideoTexture* MovieElement::NewVideoTexture(int width, int height)
{
    return EngineContext::renderer ? EngineContext::renderer->CreateWhiteTexture(width, height) : nullptr;
}

AudioTrack* MovieElement::FindSoundTrack(const ph::string& soundFile)
{
    return AudioManager::Instance()->addMusic(soundFile, soundFile);
}

void MovieElement::PlayMovie(const ph::string& movieFile, const ph::string& soundFile)
{
    m_movieName = movieFile;
    m_soundName = soundFile;
    if (m_playing)
        return;
    m_clip = TheoraVideoClip::Open(movieFile); // logs a missing or unusable file
    if (!m_clip)
        return;
    // The texture before the sound: a movie that cannot be shown stays silent.
    if (!CreateVideoTexture())
    {
        LOG(1) << "Can't create the picture of movie file: " << movieFile;
        ReleaseMovie();
        return;
    }
    if (!soundFile.empty())
    {
        m_soundTrack = FindSoundTrack(soundFile);
        if (m_soundTrack)
        {
            m_soundTrack->SetVolume(m_volume);
            m_soundTrack->SetRepeat(false);
            m_soundTrack->Play();
        }
    }
    m_clock = 0;
    m_playing = true;
}

bool MovieElement::CreateVideoTexture()
{
    const ph::Vector<int> size = m_clip->GetSize();
    m_videoTexture = ph::Pointer<pr::VideoTexture>(NewVideoTexture(size.x, size.y), ph::Adopt);
    if (!m_videoTexture)
        return false;
    ph::Pointer<pr::Animation> animation(new pr::Animation(1, 1, m_videoTexture.get(), 0, 0,
                                                           static_cast<float>(size.x),
                                                           static_cast<float>(size.y)),
                                         ph::Adopt);
    SetAnimation(animation.get()); // the element's hot spot becomes the picture's centre
    return true;
}

void MovieElement::StopMovie()
{
    if (!m_playing)
        return;
    ReleaseMovie();
    m_playing = false;
}

void MovieElement::ReleaseMovie()
{
    m_videoTexture = nullptr;
    m_clip = nullptr;
    if (m_soundTrack)
    {
        m_soundTrack->Stop();
        m_soundTrack = nullptr;
    }
}

bool MovieElement::Update(float dt)
{
    if (!m_playing)
        return true;
    // A clock made undefined by one bad step would stop the movie for good.
    if (std::isfinite(dt) && dt > 0)
        m_clock += dt;
    if (m_soundTrack)
    {
        m_soundTrack->Update(0, m_volume);
        const float position = m_soundTrack->GetPosition();
        if (position - m_clock > kSoundLead)
            m_clock = position;
    }
    if (m_clip && m_videoTexture)
    {
        ph::Pointer<VideoFrame> frame = m_clip->GetFrame(m_clock);
        if (frame)
            m_videoTexture->UploadVideoFrame(frame.get());
    }
    return true;
}

void MovieElement::RenderSelf()
{
    // Drawn as the sprite it is (the engine's plain and masked quads are one
    // road, and the movie's quad has no mask), once there is a picture.
    if (m_videoTexture)
        SpriteElement::RenderSelf();
}

void MovieElement::Stop()
{
    const bool wasPaused = m_paused;
    SpriteElement::Stop();
    if (!wasPaused && m_soundTrack)
        m_soundTrack->Pause();
}

void MovieElement::Go()
{
    const bool wasPaused = m_paused;
    SpriteElement::Go();
    if (wasPaused && m_soundTrack)
        m_soundTrack->Play();
}

} // namespace wf
