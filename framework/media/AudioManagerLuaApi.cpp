// Scripts reach the one audio manager; every method ignores the manager it is
// called on in favour of that one.
#include "framework/media/AudioManagerLuaApi.h"

#include "foundation/LuaApi.h"
#include "framework/media/AudioManagerImpl.h"

namespace
{

// Gives the implementation type, because the current music is not part of the AudioManager
// interface.
wf::AudioManagerImpl& Manager()
{
    return *wf::AudioManagerImpl::Instance();
}

wf::AudioManager* GetAudioManager()
{
    return wf::AudioManager::Instance();
}

// One signature fits the three add methods, so Load and Add can take the method as a template
// argument. They are virtual, so calling through the pointer still reaches the implementation's
// override.
typedef wf::AudioTrack* (wf::AudioManager::*AddTrack)(const ph::string&, const ph::string&);

// "LoadSound" and its kin: true when a track came back.
template <AddTrack add> bool Load(const ph::string& name, const ph::string& file)
{
    return (Manager().*add)(name, file) != nullptr;
}

// The track type is not known to scripts, so a script is told only whether the
// track is there (pushing the track itself would raise an error after the load).
template <AddTrack add> bool Add(wf::AudioManager*, const ph::string& name, const ph::string& file)
{
    return Load<add>(name, file);
}

// Each call sets the repeat flag again before starting, so a sound once played looping does not
// loop when next played with loop false. An unknown name does nothing.
void PlaySound(wf::AudioManager*, const ph::string& name, bool loop)
{
    if (wf::AudioTrack* track = Manager().GetSound(name))
    {
        track->SetRepeat(loop);
        track->Play();
    }
}

void StopSound(wf::AudioManager*, const ph::string& name)
{
    if (wf::AudioTrack* track = Manager().GetSound(name))
        track->Stop();
}

void PlayMusic(wf::AudioManager*, const ph::string& name, bool fade)
{
    // The new track is looked up first, so an unknown name leaves the current music playing.
    wf::AudioTrack* track = Manager().GetMusic(name);
    if (!track)
        return;
    if (wf::AudioTrack* current = Manager().GetCurrentMusic().get())
    {
        // The caller's fade choice applies to the old track only if it is playing; a paused one is
        // stopped with the fade flag it already had.
        if (current->IsPlaying())
            current->SetFade(fade);
        current->Stop();
    }
    track->SetFade(fade);
    track->Play();
    // Remembered only after the old track was told to stop. The manager holds a counted reference,
    // so this track survives RemoveMusic and can still be stopped by the next PlayMusic.
    Manager().SetCurrentMusic(track);
}

void StopMusic(wf::AudioManager*, const ph::string& name, bool fade)
{
    if (wf::AudioTrack* track = Manager().GetMusic(name))
    {
        // Stop acts on the fade flag, so the flag is set first. The track remains the current
        // music afterwards.
        track->SetFade(fade);
        track->Stop();
    }
}

void PauseMusic(wf::AudioManager*, const ph::string& name)
{
    if (wf::AudioTrack* track = Manager().GetMusic(name))
        track->Pause();
}

void ResumeMusic(wf::AudioManager*, const ph::string& name)
{
    // Resuming is a plain Play: the fade flag keeps its last value, and the current music is not
    // changed.
    if (wf::AudioTrack* track = Manager().GetMusic(name))
        track->Play();
}

bool IsMusicPlaying(wf::AudioManager*, const ph::string& name)
{
    wf::AudioTrack* track = Manager().GetMusic(name);
    // An unknown name counts as not playing.
    return track && track->IsPlaying();
}

// Taking the getter as a template argument makes a separate plain function for each group, which
// can be registered as a global that needs no manager argument.
template <float (wf::AudioManager::*get)() const> float GetVolume()
{
    return (Manager().*get)();
}

// Clamping happens in the manager's setters, so a script passing 1.5 gets 1.
template <void (wf::AudioManager::*set)(float)> void SetVolume(float volume)
{
    (Manager().*set)(volume);
}

} // namespace

void RegisterAudioManagerLuaApi(lua_State* L)
{
    using namespace luabind;
    using wf::AudioManager;
    // No constructor is registered, so scripts get the manager from GetAudioManager. Several
    // methods are registered under two spellings of the same function, and both must be kept in
    // step. The global PlaySound is the method's own function and so takes the manager as its
    // first argument, unlike the load and volume globals.
    module(
        L)[class_<AudioManager>("AudioManager")
               .property("soundVolume", &AudioManager::GetSoundVolume, &AudioManager::SetSoundVolume)
               .property("musicVolume", &AudioManager::GetMusicVolume, &AudioManager::SetMusicVolume)
               .property("voiceVolume", &AudioManager::GetVoiceVolume, &AudioManager::SetVoiceVolume)
               .def("addSound", &Add<&AudioManager::addSound>)
               .def("addMusic", &Add<&AudioManager::addMusic>)
               .def("addVoice", &Add<&AudioManager::addVoice>)
               .def("playSound", &PlaySound)
               .def("PlaySound", &PlaySound)
               .def("StopSound", &StopSound)
               .def("stopSound", &StopSound)
               .def("PlayMusic", &PlayMusic)
               .def("playMusic", &PlayMusic)
               .def("pauseMusic", &PauseMusic)
               .def("resumeMusic", &ResumeMusic)
               .def("IsMusicPlaying", &IsMusicPlaying)
               .def("isMusicPlaying", &IsMusicPlaying)
               .def("StopMusic", &StopMusic)
               .def("stopMusic", &StopMusic),
           def("GetAudioManager", &GetAudioManager), def("PlaySound", &PlaySound),
           def("LoadVoice", &Load<&AudioManager::addVoice>), def("LoadSound", &Load<&AudioManager::addSound>),
           def("LoadMusic", &Load<&AudioManager::addMusic>),
           def("GetVoiceVolume", &GetVolume<&AudioManager::GetVoiceVolume>),
           def("SetVoiceVolume", &SetVolume<&AudioManager::SetVoiceVolume>),
           def("GetSoundVolume", &GetVolume<&AudioManager::GetSoundVolume>),
           def("SetSoundVolume", &SetVolume<&AudioManager::SetSoundVolume>),
           def("GetMusicVolume", &GetVolume<&AudioManager::GetMusicVolume>),
           def("SetMusicVolume", &SetVolume<&AudioManager::SetMusicVolume>)];
}
