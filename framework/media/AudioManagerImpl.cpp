/*
 * Keeps loaded tracks in three maps by name and plays them through one audiere device. Init opens
 * the device; after that an add reads the file, opens a stream on the device and stores the new
 * track in its group's map. Update hands each mapped track the frame time and its group's current
 * volume, which is how fades and volume changes reach it. The maps hold the references, so a raw
 * pointer given out stays valid only while its entry or another holder remains.
 */
#include "framework/media/AudioManagerImpl.h"

#include "foundation/FileSystem.h"
#include "foundation/Log.h"

#include <climits>
#include <cstring>
#include <vector>

namespace wf
{

namespace
{

// The whole of an input stream, read from its block when it has one.
std::vector<char> ReadWhole(ph::IInputStream& in)
{
    const int size = in.GetSize();
    if (size <= 0)
        return {};
    std::vector<char> bytes(static_cast<size_t>(size));
    if (const void* data = in.GetData())
    {
        std::memcpy(bytes.data(), data, bytes.size());
        return bytes;
    }
    // Without a block the stream is read from its start, and the buffer then shrinks to what
    // arrived: 600 bytes read out of 1000 leave a vector of 600.
    in.Seek(0);
    bytes.resize(in.Read(bytes.data(), static_cast<unsigned>(size)));
    return bytes;
}

// Sound files go through the file system: from the mounted archive when there is
// one, else from the base folder, with names matched as on Windows.
audiere::SampleSourcePtr OpenSampleSource(const ph::string& file)
{
    ph::FileSystem* fs = ph::FileSystem::Instance();
    audiere::SampleSourcePtr source;
    if (fs->IsArchiveMounted())
    {
        ph::IInputStream* in = fs->OpenInput(file);
        if (!in)
        {
            LOG(1) << "sound file not found " << file;
            return nullptr;
        }
        // The content is copied before the stream is released, so nothing below depends on the
        // stream's own block.
        const std::vector<char> bytes = ReadWhole(*in);
        in->Release();
        // CreateMemoryFile takes the size as an int, hence the upper bound. An empty file leaves
        // the source null and ends up logged below as undecodable.
        if (!bytes.empty() && bytes.size() <= static_cast<size_t>(INT_MAX))
            source = audiere::OpenSampleSource(
                audiere::CreateMemoryFile(bytes.data(), static_cast<int>(bytes.size())));
    }
    else
    {
        if (!fs->Exists(file))
        {
            LOG(1) << "sound file not found " << file;
            return nullptr;
        }
        source = audiere::OpenSampleSource(fs->ResolvePath(file).c_str());
    }
    if (!source)
        LOG(1) << "sound file cannot be decoded " << file;
    return source;
}

} // namespace

AudioManager* AudioManager::Instance()
{
    return AudioManagerImpl::Instance();
}

AudioManagerImpl* AudioManagerImpl::Instance()
{
    static AudioManagerImpl instance;
    return &instance;
}

AudioManagerImpl::~AudioManagerImpl()
{
    // Drops the device reference before the tracks, whereas the implicit member destruction would
    // release the maps first.
    m_device = nullptr;
    m_voices.clear();
    m_music.clear();
    m_sounds.clear();
    m_currentMusic = nullptr;
}

bool AudioManagerImpl::Init()
{
    // A repeated call keeps the open device, because the streams of tracks already loaded were
    // opened on it.
    if (m_device)
        return true;
    audiere::AudioDevicePtr device = audiere::OpenDevice(nullptr, "global=false");
    // The library falls back to its silent device when no driver works; for the game
    // that is no sound card, which the player is told about.
    if (!device || std::strcmp(device->getName(), "null") == 0)
    {
        LOG(3) << "no audio output: the game runs silent";
        return false;
    }
    m_device = device;
    return true;
}

void AudioManagerImpl::Shutdown()
{
    // Loaded tracks stay in their maps and are still found by name; new names get null until Init
    // succeeds again.
    m_device = nullptr;
}

void AudioManagerImpl::Update(float dt)
{
    // Group volumes are read afresh on each call, so changing one needs no walk over the tracks:
    // with a group at 0.5, a track at 0.8 plays at 0.4 from the next update.
    for (auto& entry : m_sounds)
        entry.second->Update(dt, GetSoundVolume());
    for (auto& entry : m_music)
        entry.second->Update(dt, GetMusicVolume());
    for (auto& entry : m_voices)
        entry.second->Update(dt, GetVoiceVolume());
}

AudioTrack* AudioManagerImpl::CreateTrack(TrackMap& group, const ph::string& name, const ph::string& file,
                                          AudioTrackImpl::GroupVolumeGetter groupVolume, bool streaming)
{
    // The lookup comes before the device check, so a loaded name is returned even after Shutdown,
    // and adding it again never replaces a track that others may hold.
    const auto found = group.find(name);
    if (found != group.end())
        return found->second.get();
    if (!m_device)
        return nullptr;
    const audiere::SampleSourcePtr source = OpenSampleSource(file);
    if (!source)
        return nullptr;
    const audiere::OutputStreamPtr stream = audiere::OpenSound(m_device, source, streaming);
    if (!stream)
    {
        LOG(1) << "sound cannot be opened on the audio device " << file;
        return nullptr;
    }
    // getFormat fills all three values, though only the rate is passed to the track.
    int channels = 0;
    int rate = 0;
    audiere::SampleFormat format = audiere::SF_S16;
    source->getFormat(channels, rate, format);
    // Adopt takes over the creation reference instead of adding one, so once this local pointer
    // goes, the map entry is what keeps the track alive.
    ph::Pointer<AudioTrackImpl> track(new AudioTrackImpl(name, stream, rate, this, groupVolume), ph::Adopt);
    group[name] = track;
    return track.get();
}

AudioTrack* AudioManagerImpl::FindTrack(const TrackMap& group, const ph::string& name)
{
    const auto found = group.find(name);
    return found == group.end() ? nullptr : found->second.get();
}

int AudioManagerImpl::RemoveTrack(TrackMap& group, const ph::string& name, float groupVolume)
{
    const auto found = group.find(name);
    if (found == group.end())
        return 0;
    // Another holder (the current music, a movie, a button) may keep the track alive,
    // but nothing updates its fade any more.
    found->second->EndFade(groupVolume);
    // Erasing drops the map's reference and may destroy the track, so it has to follow the EndFade
    // call.
    group.erase(found);
    return 1;
}

AudioTrack* AudioManagerImpl::addSound(const ph::string& name, const ph::string& file)
{
    return CreateTrack(m_sounds, name, file, &AudioManager::GetSoundVolume, false);
}

AudioTrack* AudioManagerImpl::GetSound(const ph::string& name)
{
    return FindTrack(m_sounds, name);
}

int AudioManagerImpl::RemoveSound(const ph::string& name)
{
    return RemoveTrack(m_sounds, name, GetSoundVolume());
}

AudioTrack* AudioManagerImpl::addMusic(const ph::string& name, const ph::string& file)
{
    // Repeat is switched on even when the track was loaded before, so adding a name again undoes
    // an earlier SetRepeat(false).
    AudioTrack* track = CreateTrack(m_music, name, file, &AudioManager::GetMusicVolume, true);
    if (track)
        track->SetRepeat(true);
    return track;
}

AudioTrack* AudioManagerImpl::GetMusic(const ph::string& name)
{
    return FindTrack(m_music, name);
}

int AudioManagerImpl::RemoveMusic(const ph::string& name)
{
    return RemoveTrack(m_music, name, GetMusicVolume());
}

AudioTrack* AudioManagerImpl::addVoice(const ph::string& name, const ph::string& file)
{
    return CreateTrack(m_voices, name, file, &AudioManager::GetVoiceVolume, false);
}

AudioTrack* AudioManagerImpl::GetVoice(const ph::string& name)
{
    return FindTrack(m_voices, name);
}

int AudioManagerImpl::RemoveVoice(const ph::string& name)
{
    return RemoveTrack(m_voices, name, GetVoiceVolume());
}

void AudioManagerImpl::Clear()
{
    // Fades are settled while the tracks are still in their maps, since a track that outlives the
    // clearing gets no further Update from here.
    for (auto& entry : m_sounds)
        entry.second->EndFade(GetSoundVolume());
    for (auto& entry : m_music)
        entry.second->EndFade(GetMusicVolume());
    for (auto& entry : m_voices)
        entry.second->EndFade(GetVoiceVolume());
    m_sounds.clear();
    m_music.clear();
    m_voices.clear();
}

void AudioManagerImpl::PauseAll()
{
    for (TrackMap* group : {&m_music, &m_sounds, &m_voices})
        for (auto& entry : *group)
            entry.second->PauseByManager();
}

void AudioManagerImpl::ResumeAll()
{
    for (TrackMap* group : {&m_music, &m_sounds, &m_voices})
        for (auto& entry : *group)
            entry.second->ResumeByManager();
}

} // namespace wf
