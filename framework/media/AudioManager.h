#pragma once
// All sound of the game: three groups of named tracks (sounds loaded whole, music
// streamed and repeating, voices loaded whole), each with a volume that multiplies
// the volumes of its tracks.
#include "foundation/String.h"
#include "framework/media/AudioTrack.h"

namespace wf
{

class AudioManager
{
public:
    // The one manager, built on first use and destroyed at exit.
    static AudioManager* Instance();

    // Opens the output device. False when no sound card works: the game then runs
    // silent, every add gives null and every operation by name does nothing.
    virtual bool Init() = 0;
    virtual void Shutdown() = 0;
    // Fades and group volumes of every track, once a frame.
    virtual void Update(float dt) = 0;

    // A track already loaded under the name is returned as it is (the file is not
    // looked at); a missing or undecodable file gives null.
    virtual AudioTrack* addSound(const ph::string& name, const ph::string& file) = 0;
    virtual AudioTrack* GetSound(const ph::string& name) = 0;
    // The number of tracks removed: 0 or 1.
    virtual int RemoveSound(const ph::string& name) = 0;
    virtual AudioTrack* addMusic(const ph::string& name, const ph::string& file) = 0;
    virtual AudioTrack* GetMusic(const ph::string& name) = 0;
    virtual int RemoveMusic(const ph::string& name) = 0;
    virtual AudioTrack* addVoice(const ph::string& name, const ph::string& file) = 0;
    virtual AudioTrack* GetVoice(const ph::string& name) = 0;
    virtual int RemoveVoice(const ph::string& name) = 0;
    // Drops every loaded track; the current music stays referenced.
    virtual void Clear() = 0;
    // While the window is inactive: every playing track is held in place, and then
    // exactly those play on.
    virtual void PauseAll() = 0;
    virtual void ResumeAll() = 0;

    // Group volumes in [0, 1]; they reach playing tracks at the next Update.
    float GetSoundVolume() const { return m_soundVolume; }
    float GetMusicVolume() const { return m_musicVolume; }
    float GetVoiceVolume() const { return m_voiceVolume; }
    void SetSoundVolume(float volume) { m_soundVolume = ClampUnitVolume(volume); }
    void SetMusicVolume(float volume) { m_musicVolume = ClampUnitVolume(volume); }
    void SetVoiceVolume(float volume) { m_voiceVolume = ClampUnitVolume(volume); }

protected:
    AudioManager() {}
    ~AudioManager() {}

private:
    float m_soundVolume = 1.0f;
    float m_musicVolume = 1.0f;
    float m_voiceVolume = 1.0f;
};

} // namespace wf
