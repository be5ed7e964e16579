/*
 * Drives one audiere stream as a track, with optional one-second linear fades. Play and Stop only
 * start a fade by setting one of two countdowns, never both; Update has to keep being called to
 * turn the countdown into stream volume and to halt the stream once a fade-out is over. Pauses by
 * the caller and by the manager have separate flags, so ResumeByManager restarts only what
 * PauseByManager held.
 */
#include "framework/media/AudioTrackImpl.h"

namespace wf
{

namespace
{

// Update uses the seconds left directly as the fraction left, which holds only while this is 1.
constexpr float kFadeSeconds = 1.0f;
constexpr float kNoFade = -1.0f;

} // namespace

AudioTrackImpl::AudioTrackImpl(const ph::string& name, const audiere::OutputStreamPtr& stream, int sampleRate,
                               const AudioManager* manager, GroupVolumeGetter groupVolume)
    : AudioTrack(name), m_stream(stream), m_sampleRate(sampleRate > 1 ? sampleRate : 1), m_manager(manager),
      m_groupVolume(groupVolume)
{
}

AudioTrackImpl::~AudioTrackImpl()
{
    // With fade on this only begins a fade-out; releasing the stream then takes it out
    // of the mix at once.
    Stop();
}

void AudioTrackImpl::SetRepeat(bool repeat)
{
    AudioTrack::SetRepeat(repeat);
    m_stream->setRepeat(repeat);
}

void AudioTrackImpl::Play()
{
    if (m_fade)
    {
        m_fadeInLeft = kFadeSeconds;
        m_fadeOutLeft = kNoFade;
        SetStreamVolume(0.0f);
    }
    else
    {
        // A fade that an earlier play or stop left unfinished must not run on into
        // this one (a stale fade-out would stop the track within a second).
        m_fadeInLeft = kNoFade;
        m_fadeOutLeft = kNoFade;
        if (m_manager && m_groupVolume)
            SetStreamVolume(m_volume * (m_manager->*m_groupVolume)());
    }
    m_stream->setRepeat(m_repeat);
    m_stream->play();
    if (m_paused)
    {
        m_paused = false;
        m_stream->setPosition(m_savedPosition);
    }
}

bool AudioTrackImpl::IsPlaying()
{
    return m_stream->isPlaying();
}

void AudioTrackImpl::Pause()
{
    if (m_paused)
        return;
    m_savedPosition = m_stream->getPosition();
    m_stream->stop();
    m_paused = true;
}

void AudioTrackImpl::Stop()
{
    if (!m_stream->isPlaying())
        return;
    m_paused = false;
    if (m_fade)
    {
        // The stream plays on while Update turns it down.
        m_fadeOutLeft = kFadeSeconds;
        m_fadeInLeft = kNoFade;
    }
    else
    {
        Halt();
    }
}

void AudioTrackImpl::Update(float dt, float groupVolume)
{
    if (!m_stream->isPlaying())
        return;
    float volume = groupVolume * m_volume;
    if (m_fadeInLeft > 0.0f)
    {
        // With 0.75 s left the track plays at a quarter of its volume; the step that reaches zero
        // leaves the full volume computed above.
        m_fadeInLeft -= dt;
        if (m_fadeInLeft > 0.0f)
            volume = groupVolume * (m_volume * (1.0f - m_fadeInLeft));
    }
    else if (m_fadeOutLeft > 0.0f)
    {
        m_fadeOutLeft -= dt;
        if (m_fadeOutLeft <= 0.0f)
        {
            Halt();
            return;
        }
        volume = groupVolume * (m_volume * m_fadeOutLeft);
    }
    SetStreamVolume(volume);
}

float AudioTrackImpl::GetPosition()
{
    // The constructor keeps the rate at 1 or more, so this cannot divide by zero; frame 66150 at
    // 44100 gives 1.5 s.
    return static_cast<float>(static_cast<double>(m_stream->getPosition()) / m_sampleRate);
}

void AudioTrackImpl::PauseByManager()
{
    if (!m_stream->isPlaying())
        return;
    m_stream->stop();
    m_pausedByManager = true;
}

void AudioTrackImpl::ResumeByManager()
{
    if (!m_pausedByManager)
        return;
    m_pausedByManager = false;
    m_stream->play();
}

void AudioTrackImpl::EndFade(float groupVolume)
{
    if (m_fadeOutLeft > 0.0f)
    {
        Halt();
    }
    else if (m_fadeInLeft > 0.0f)
    {
        m_fadeInLeft = kNoFade;
        SetStreamVolume(groupVolume * m_volume);
    }
}

void AudioTrackImpl::SetStreamVolume(float volume)
{
    volume = ClampUnitVolume(volume);
    if (volume == m_appliedVolume)
        return;
    m_stream->setVolume(volume);
    // The value read back is kept, so the comparison above is against what the stream really
    // holds.
    m_appliedVolume = m_stream->getVolume();
}

void AudioTrackImpl::Halt()
{
    m_stream->setRepeat(false);
    m_stream->stop();
    m_stream->reset();
    m_fadeInLeft = kNoFade;
    m_fadeOutLeft = kNoFade;
    // Without this, ResumeByManager would start a track again that was halted while held.
    m_pausedByManager = false;
}

} // namespace wf
