#pragma once
// Scene nodes that play a track the audio manager has already loaded, by the
// name it was loaded under: a sound element borrows from the sound group, a
// voice element from the voice group. They load nothing themselves and do
// nothing per frame. Tracks are shared by name, so two elements on one name
// play, stop and set the volume of the same track.
#include "foundation/Pointer.h"
#include "foundation/String.h"
#include "framework/media/AudioManager.h"
#include "framework/scene/Object.h"

namespace wf
{

// The code common to both elements; only the group they borrow from differs.
class TrackElement : public Object
{
public:
    // Stops the track: a fading track fades out in its group's updates, any
    // other stops at once.
    ~TrackElement() override;

    // Plays the track from where it was left, looping when `loop` is set.
    void Play(bool loop);
    void StopSound();
    bool IsPlaying() const;
    // The shared track's volume; 0 without a track.
    float GetVolume() const;
    // Clamped to [0, 1] by the track; a value that is not a number is refused
    // with a log line and the volume stays as it was.
    void SetVolume(float volume);

    // The track borrowed at construction; null when none was loaded under the name.
    AudioTrack* GetTrack() const { return m_track.get(); }

protected:
    typedef AudioTrack* (AudioManager::*TrackLookup)(const ph::string& name);

    // Takes the track of that name from the group that `lookup` searches and
    // resets its volume to full. An empty name gives a silent element; a name
    // with no track gives a log line and a silent element. `kind` names the
    // element in log lines.
    TrackElement(const char* kind, const ph::string& name, TrackLookup lookup);

private:
    const char* m_kind;
    float m_volume = 1.0f;
    ph::string m_trackName;
    ph::Pointer<AudioTrack> m_track;
};

// Plays a track of the sound group.
class SoundElement : public TrackElement
{
public:
    explicit SoundElement(const ph::string& name);
};

} // namespace wf
