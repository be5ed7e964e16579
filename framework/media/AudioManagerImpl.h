#pragma once
// The audio manager over the audiere library.
#include "foundation/Pointer.h"
#include "framework/media/AudioManager.h"
#include "framework/media/AudioTrackImpl.h"
#include "platform/audiere/Audiere.h"

#include <map>

namespace wf
{

class AudioManagerImpl : public AudioManager
{
public:
    AudioManagerImpl() {}
    ~AudioManagerImpl();

    // The object behind AudioManager::Instance.
    static AudioManagerImpl* Instance();

    AudioManagerImpl(const AudioManagerImpl&) = delete;
    AudioManagerImpl& operator=(const AudioManagerImpl&) = delete;

    bool Init() override;
    void Shutdown() override;
    void Update(float dt) override;
    AudioTrack* addSound(const ph::string& name, const ph::string& file) override;
    AudioTrack* GetSound(const ph::string& name) override;
    int RemoveSound(const ph::string& name) override;
    AudioTrack* addMusic(const ph::string& name, const ph::string& file) override;
    AudioTrack* GetMusic(const ph::string& name) override;
    int RemoveMusic(const ph::string& name) override;
    AudioTrack* addVoice(const ph::string& name, const ph::string& file) override;
    AudioTrack* GetVoice(const ph::string& name) override;
    int RemoveVoice(const ph::string& name) override;
    void Clear() override;
    void PauseAll() override;
    void ResumeAll() override;

    // The track that the script-level PlayMusic started last.
    const ph::Pointer<AudioTrack>& GetCurrentMusic() const { return m_currentMusic; }
    void SetCurrentMusic(AudioTrack* track) { m_currentMusic = track; }
    bool HasDevice() const { return static_cast<bool>(m_device); }

private:
    // Ordered by byte-wise name comparison: every pass over a group runs in that order.
    typedef std::map<ph::string, ph::Pointer<AudioTrackImpl>> TrackMap;

    AudioTrack* CreateTrack(TrackMap& group, const ph::string& name, const ph::string& file,
                            AudioTrackImpl::GroupVolumeGetter groupVolume, bool streaming);
    // Takes the track out of the group's updates; see AudioTrackImpl::EndFade.
    int RemoveTrack(TrackMap& group, const ph::string& name, float groupVolume);
    static AudioTrack* FindTrack(const TrackMap& group, const ph::string& name);

    ph::Pointer<AudioTrack> m_currentMusic;
    audiere::AudioDevicePtr m_device;
    TrackMap m_sounds;
    TrackMap m_music;
    TrackMap m_voices;
};

} // namespace wf
