#pragma once
// A sound loaded under a name, played, paused, stopped and faded by that name.
// The track's own volume multiplies with the volume of its group.
#include "foundation/RefCounter.h"
#include "foundation/String.h"

namespace wf
{

class AudioTrack : public ph::RefCounter
{
public:
    explicit AudioTrack(const ph::string& name) : m_name(name) {}

    // Kept in [0, 1]; anything that is not a number counts as silence.
    virtual void SetVolume(float volume);
    virtual void SetRepeat(bool repeat) { m_repeat = repeat; }
    // With fade on, Play fades in and Stop fades out, over one second each.
    virtual void SetFade(bool fade) { m_fade = fade; }
    virtual void Play() = 0;
    virtual bool IsPlaying() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // Runs the fades and applies track volume times groupVolume.
    virtual void Update(float dt, float groupVolume) = 0;
    // Seconds from the start of the sound.
    virtual float GetPosition() = 0;

    const ph::string& GetName() const { return m_name; }
    float GetVolume() const { return m_volume; }
    bool GetRepeat() const { return m_repeat; }
    bool GetFade() const { return m_fade; }

protected:
    ph::string m_name;
    float m_volume = 1.0f;
    bool m_repeat = false;
    bool m_fade = false;
};

// Clamps to [0, 1], written so that NaN lands on 0.
inline float ClampUnitVolume(float volume)
{
    return volume > 0.0f ? (volume < 1.0f ? volume : 1.0f) : 0.0f;
}

} // namespace wf
