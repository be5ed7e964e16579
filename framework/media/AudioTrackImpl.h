#pragma once
// The audio track over an audiere output stream.
#include "framework/media/AudioTrack.h"
#include "platform/audiere/Audiere.h"

namespace wf
{

class AudioManager;

class AudioTrackImpl : public AudioTrack
{
public:
    // Reads the volume of the track's group from its manager when the track starts.
    typedef float (AudioManager::*GroupVolumeGetter)() const;

    // sampleRate: frames per second of the source; anything below 1 counts as 1.
    AudioTrackImpl(const ph::string& name, const audiere::OutputStreamPtr& stream, int sampleRate,
                   const AudioManager* manager, GroupVolumeGetter groupVolume);
    ~AudioTrackImpl() override;

    void SetRepeat(bool repeat) override;
    void Play() override;
    bool IsPlaying() override;
    void Pause() override;
    void Stop() override;
    void Update(float dt, float groupVolume) override;
    float GetPosition() override;

    // Window focus: a playing stream is held in place, and later played on from there.
    void PauseByManager();
    void ResumeByManager();
    // For a track that its manager no longer updates: a fade-out ends at once (stopped,
    // at the start) and a fade-in jumps to its full volume, so that no fade is left
    // hanging half-way for ever.
    void EndFade(float groupVolume);

    // The volume last set on the stream.
    float GetAppliedVolume() const { return m_appliedVolume; }
    int GetSampleRate() const { return m_sampleRate; }
    bool IsPaused() const { return m_paused; }
    bool IsPausedByManager() const { return m_pausedByManager; }
    bool IsFadingIn() const { return m_fadeInLeft > 0.0f; }
    bool IsFadingOut() const { return m_fadeOutLeft > 0.0f; }

private:
    void SetStreamVolume(float volume);
    // Halted, not looping, back at the first frame; no fade left.
    void Halt();

    audiere::OutputStreamPtr m_stream;
    int m_sampleRate = 1;
    float m_appliedVolume = 1.0f;
    float m_fadeInLeft = -1.0f;
    float m_fadeOutLeft = -1.0f;
    const AudioManager* m_manager;
    GroupVolumeGetter m_groupVolume;
    bool m_pausedByManager = false;
    bool m_paused = false;
    int m_savedPosition = 0;
};

} // namespace wf
