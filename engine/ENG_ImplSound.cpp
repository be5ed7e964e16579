// The sound layer: the sound library is loaded by name when sound is on and
// the window exists. Without it (always so here: the library is not part of
// this system) every sound call answers its "no sound" value: 0, false, or -1
// for lengths and positions.
#include "engine/ENG_Impl.h"

#include "platform/bass/BassLibrary.h"
#include "platform/win32/Win32System.h"

#include <cstdlib>

namespace
{

// The library's functions, looked up once it is loaded.
struct BassApi
{
    // Not among the names in LookupAll: SoundInit looks it up on its own first, to check the
    // version before it asks for the rest.
    BASS_GetVersion_t GetVersion;
    BASS_GetDeviceDescription_t GetDeviceDescription;
    BASS_Init_t Init;
    BASS_Free_t Free;
    BASS_Start_t Start;
    BASS_Pause_t Pause;
    BASS_Stop_t Stop;
    BASS_SetConfig_t SetConfig;
    BASS_SampleLoad_t SampleLoad;
    BASS_SampleGetInfo_t SampleGetInfo;
    BASS_SampleGetChannel_t SampleGetChannel;
    BASS_SampleFree_t SampleFree;
    BASS_MusicLoad_t MusicLoad;
    BASS_MusicFree_t MusicFree;
    BASS_MusicGetOrders_t MusicGetOrders;
    BASS_MusicGetOrderPosition_t MusicGetOrderPosition;
    BASS_MusicSetAttribute_t MusicSetAttribute;
    BASS_MusicGetAttribute_t MusicGetAttribute;
    BASS_StreamCreateFile_t StreamCreateFile;
    BASS_StreamFree_t StreamFree;
    BASS_ChannelGetInfo_t ChannelGetInfo;
    BASS_ChannelGetAttributes_t ChannelGetAttributes;
    BASS_ChannelSetAttributes_t ChannelSetAttributes;
    BASS_ChannelSlideAttributes_t ChannelSlideAttributes;
    BASS_ChannelIsSliding_t ChannelIsSliding;
    BASS_ChannelSetFlags_t ChannelSetFlags;
    BASS_ChannelPlay_t ChannelPlay;
    BASS_ChannelPause_t ChannelPause;
    BASS_ChannelStop_t ChannelStop;
    BASS_ChannelIsActive_t ChannelIsActive;
    BASS_ChannelGetLength_t ChannelGetLength;
    BASS_ChannelGetPosition_t ChannelGetPosition;
    BASS_ChannelSetPosition_t ChannelSetPosition;
    BASS_ChannelSeconds2Bytes_t ChannelSeconds2Bytes;
    BASS_ChannelBytes2Seconds_t ChannelBytes2Seconds;
};

// The pointers are usable only while soundModule is set. SoundDone unloads the library without
// clearing them, so each sound method tests soundModule before it calls through here.
BassApi bass;

// T comes from the slot, so each address is cast to the type of the member it fills. A name that
// is not found leaves null in the slot.
template <class T> bool Lookup(HMODULE module, const char* name, T& slot)
{
    slot = reinterpret_cast<T>(GetProcAddress(module, name));
    return slot != nullptr;
}

// Stops at the first missing function, which leaves the later slots unfilled. SoundInit then
// unloads the library, so a partly filled table is not used. A function added to BassApi needs a
// line here as well.
bool LookupAll(HMODULE m)
{
    return Lookup(m, "BASS_GetDeviceDescription", bass.GetDeviceDescription) &&
           Lookup(m, "BASS_Init", bass.Init) && Lookup(m, "BASS_Free", bass.Free) &&
           Lookup(m, "BASS_Start", bass.Start) && Lookup(m, "BASS_Pause", bass.Pause) &&
           Lookup(m, "BASS_Stop", bass.Stop) && Lookup(m, "BASS_SetConfig", bass.SetConfig) &&
           Lookup(m, "BASS_SampleLoad", bass.SampleLoad) &&
           Lookup(m, "BASS_SampleGetInfo", bass.SampleGetInfo) &&
           Lookup(m, "BASS_SampleGetChannel", bass.SampleGetChannel) &&
           Lookup(m, "BASS_SampleFree", bass.SampleFree) && Lookup(m, "BASS_MusicLoad", bass.MusicLoad) &&
           Lookup(m, "BASS_MusicFree", bass.MusicFree) &&
           Lookup(m, "BASS_MusicGetOrders", bass.MusicGetOrders) &&
           Lookup(m, "BASS_MusicGetOrderPosition", bass.MusicGetOrderPosition) &&
           Lookup(m, "BASS_MusicSetAttribute", bass.MusicSetAttribute) &&
           Lookup(m, "BASS_MusicGetAttribute", bass.MusicGetAttribute) &&
           Lookup(m, "BASS_StreamCreateFile", bass.StreamCreateFile) &&
           Lookup(m, "BASS_StreamFree", bass.StreamFree) &&
           Lookup(m, "BASS_ChannelGetInfo", bass.ChannelGetInfo) &&
           Lookup(m, "BASS_ChannelGetAttributes", bass.ChannelGetAttributes) &&
           Lookup(m, "BASS_ChannelSetAttributes", bass.ChannelSetAttributes) &&
           Lookup(m, "BASS_ChannelSlideAttributes", bass.ChannelSlideAttributes) &&
           Lookup(m, "BASS_ChannelIsSliding", bass.ChannelIsSliding) &&
           Lookup(m, "BASS_ChannelSetFlags", bass.ChannelSetFlags) &&
           Lookup(m, "BASS_ChannelPlay", bass.ChannelPlay) &&
           Lookup(m, "BASS_ChannelPause", bass.ChannelPause) &&
           Lookup(m, "BASS_ChannelStop", bass.ChannelStop) &&
           Lookup(m, "BASS_ChannelIsActive", bass.ChannelIsActive) &&
           Lookup(m, "BASS_ChannelGetLength", bass.ChannelGetLength) &&
           Lookup(m, "BASS_ChannelGetPosition", bass.ChannelGetPosition) &&
           Lookup(m, "BASS_ChannelSetPosition", bass.ChannelSetPosition) &&
           Lookup(m, "BASS_ChannelSeconds2Bytes", bass.ChannelSeconds2Bytes) &&
           Lookup(m, "BASS_ChannelBytes2Seconds", bass.ChannelBytes2Seconds);
}

} // namespace

// The sound's bytes: the caller's memory when a size is given, else the named
// resource, loaded into `loaded` for the caller to free.
const void* ENG_Impl::SoundData(const char* filename, uint32_t size, void*& loaded, uint32_t& length)
{
    // With a size, filename is not a name at all but the address of the sound in memory. `loaded`
    // stays null, which makes the caller's later free harmless, and length keeps the size the
    // caller put in it.
    if (size)
        return filename;
    loaded = Resource_Load(filename, &length);
    return loaded;
}

// Leaves one of three states: no module, where calls give their "no sound" values; a working
// device; or the library running with soundSilent set. False is returned only when the library
// can't be loaded or does not fit.
bool ENG_Impl::SoundInit()
{
    // Sound switched off is not an error, and a second call does not load the library again.
    if (!useSound || soundModule)
        return true;
    soundModule = LoadLibraryA("bass.dll");
    if (!soundModule)
    {
        PostError("Can't load BASS.DLL");
        return false;
    }
    // The high word holds the major and minor version, so 0x0203 accepts 2.3 alone. The || order
    // matters: GetVersion must be found before it is called.
    if (!Lookup(soundModule, "BASS_GetVersion", bass.GetVersion) || (bass.GetVersion() >> 16) != 0x0203 ||
        !LookupAll(soundModule))
    {
        PostError("Incorrect BASS.DLL version");
        FreeLibrary(soundModule);
        // Must go back to null after the unload, since the other methods take a non-null module as
        // leave to call into it.
        soundModule = nullptr;
        return false;
    }
    // Device -1 asks for the default output.
    if (bass.Init(-1, static_cast<DWORD>(sampleRate), 0, window, nullptr))
    {
        soundSilent = false;
        LogInfo("Sound Device: %s", bass.GetDeviceDescription(1));
        LogInfo("Sample rate: %ld\n", static_cast<long>(sampleRate));
    }
    else
    {
        System_Log("BASS Init failed, using no sound");
        // Device 0 is the library's "no sound" device. It keeps the library initialised, so calls
        // into it still work, while soundSilent makes the load methods skip the real loading.
        bass.Init(0, static_cast<DWORD>(sampleRate), 0, window, nullptr);
        soundSilent = true;
    }
    // Needed here because volumes set before the library was loaded could not be passed on.
    SoundApplyVolumes();
    return true;
}

void ENG_Impl::SoundDone()
{
    if (soundModule)
    {
        // Playback stops and the library lets go of its streams before the buffers below are
        // freed, because a playing stream still reads from them.
        bass.Stop();
        bass.Free();
        FreeLibrary(soundModule);
        soundModule = nullptr;
    }
    for (engSoundStream& s : soundStreams)
        std::free(s.data);
    soundStreams.clear();
}

// Passes the three stored volumes on as global levels per kind of sound. Without the library it
// does nothing, and SoundInit applies them later.
void ENG_Impl::SoundApplyVolumes()
{
    if (!soundModule)
        return;
    bass.SetConfig(BASS_CONFIG_GVOL_SAMPLE, static_cast<DWORD>(fxVolume));
    bass.SetConfig(BASS_CONFIG_GVOL_MUSIC, static_cast<DWORD>(musicVolume));
    bass.SetConfig(BASS_CONFIG_GVOL_STREAM, static_cast<DWORD>(streamVolume));
}

engEffect ENG_Impl::Effect_Load(const char* filename, uint32_t size)
{
    if (!soundModule)
        return 0;
    if (soundSilent)
        return 1;
    void* loaded = nullptr;
    uint32_t length = size;
    const void* data = SoundData(filename, size, loaded, length);
    if (!data)
        return 0;
    // At most 4 playbacks of the sample run at once; past that, BASS_SAMPLE_OVER_VOL lets a new
    // one replace the quietest.
    const HSAMPLE sample = bass.SampleLoad(TRUE, data, 0, length, 4, BASS_SAMPLE_OVER_VOL);
    if (!sample)
        PostError("Can't create sound effect");
    // The library holds its own copy of a sample, so the file's block can go at once, whether or
    // not the load worked. For caller memory this frees null.
    std::free(loaded);
    return sample;
}

void ENG_Impl::Effect_Free(engEffect effect)
{
    if (soundModule)
        bass.SampleFree(effect);
}

engChannel ENG_Impl::Effect_Play(engEffect effect)
{
    if (!soundModule)
        return 0;
    // Each playback gets a channel of its own, so what is returned controls this playback and not
    // the effect as a whole. FALSE allows a channel in use to be recycled.
    const HCHANNEL channel = bass.SampleGetChannel(effect, FALSE);
    bass.ChannelPlay(channel, TRUE);
    return channel;
}

engChannel ENG_Impl::Effect_PlayEx(engEffect effect, int volume, int pan, float pitch, bool loop)
{
    if (!soundModule)
        return 0;
    BASS_SAMPLE info = {};
    bass.SampleGetInfo(effect, &info);
    const HCHANNEL channel = bass.SampleGetChannel(effect, FALSE);
    // Pitch is a factor on the sample's own rate: 1.5 on 44100 Hz plays at 66150 Hz.
    bass.ChannelSetAttributes(channel, static_cast<int>(pitch * static_cast<float>(info.freq)), volume, pan);
    // The loop bit is taken out and put back only on request, so the sample's other flags survive
    // and a loop setting stored in the sample does not leak through.
    const DWORD flags = info.flags & ~static_cast<DWORD>(BASS_SAMPLE_LOOP);
    bass.ChannelSetFlags(channel, loop ? (flags | BASS_SAMPLE_LOOP) : flags);
    bass.ChannelPlay(channel, TRUE);
    return channel;
}

// Follows the same steps and the same 0 and 1 results as Effect_Load. The block is freed after
// loading, since the library does not play music from it.
engMusic ENG_Impl::Music_Load(const char* filename, uint32_t size)
{
    if (!soundModule)
        return 0;
    if (soundSilent)
        return 1;
    void* loaded = nullptr;
    uint32_t length = size;
    const void* data = SoundData(filename, size, loaded, length);
    if (!data)
        return 0;
    const HMUSIC music = bass.MusicLoad(TRUE, data, 0, length, BASS_MUSIC_FLAGS_DEFAULT, 0);
    if (!music)
        PostError("Can't load music");
    std::free(loaded);
    return music;
}

void ENG_Impl::Music_Free(engMusic music)
{
    if (soundModule)
        bass.MusicFree(music);
}

// An order and row of -1 continue from the current position; if just one is -1, Music_SetPos keeps
// that part. The music handle is itself the channel, so it is what comes back.
engChannel ENG_Impl::Music_Play(engMusic music, bool loop, int order, int row)
{
    if (!soundModule)
        return 0;
    if (order != -1 || row != -1)
        Music_SetPos(music, order, row);
    bass.ChannelSetFlags(music, loop ? BASS_SAMPLE_LOOP : 0);
    // FALSE resumes rather than restarts, which is what keeps the position set above.
    bass.ChannelPlay(music, FALSE);
    return music;
}

void ENG_Impl::Music_SetAmplification(engMusic music, int amplification)
{
    if (soundModule)
        bass.MusicSetAttribute(music, BASS_MUSIC_ATTRIB_AMPLIFY, static_cast<DWORD>(amplification));
}

int ENG_Impl::Music_GetAmplification(engMusic music)
{
    return soundModule ? static_cast<int>(bass.MusicGetAttribute(music, BASS_MUSIC_ATTRIB_AMPLIFY)) : 0;
}

int ENG_Impl::Music_GetLength(engMusic music)
{
    // The length is counted in orders, not in seconds as in Channel_GetLength.
    return soundModule ? static_cast<int>(bass.MusicGetOrders(music)) : -1;
}

void ENG_Impl::Music_SetPos(engMusic music, int order, int row)
{
    if (!soundModule)
        return;
    // The position packs the order in the low 16 bits and the row in the high 16. At order 5, row
    // 16 it is 0x00100005; a call with order -1 and row 0 keeps the 5 and sets 0x00000005.
    const DWORD pos = bass.MusicGetOrderPosition(music);
    const DWORD o = order == -1 ? (pos & 0xFFFF) : static_cast<DWORD>(order);
    const DWORD r = row == -1 ? (pos >> 16) : static_cast<DWORD>(row);
    bass.ChannelSetPosition(music, static_cast<uint64_t>(o | (r << 16)));
}

bool ENG_Impl::Music_GetPos(engMusic music, int* order, int* row)
{
    if (!soundModule)
        return false;
    const DWORD pos = bass.MusicGetOrderPosition(music);
    // All bits set is the library's error value. The outputs are left untouched then, so check the
    // result before using them.
    if (pos == 0xFFFFFFFFu)
        return false;
    if (order)
        *order = static_cast<int>(pos & 0xFFFF);
    if (row)
        *row = static_cast<int>(pos >> 16);
    return true;
}

// Each instrument has its own attribute, numbered upwards from BASS_MUSIC_ATTRIB_VOL_INST, so
// instrument 0 is the base itself. The channel volumes below are addressed the same way from their
// own base.
void ENG_Impl::Music_SetInstrVolume(engMusic music, int instrument, int volume)
{
    if (soundModule)
        bass.MusicSetAttribute(music, BASS_MUSIC_ATTRIB_VOL_INST + static_cast<DWORD>(instrument),
                               static_cast<DWORD>(volume));
}

int ENG_Impl::Music_GetInstrVolume(engMusic music, int instrument)
{
    return soundModule ? static_cast<int>(bass.MusicGetAttribute(music, BASS_MUSIC_ATTRIB_VOL_INST +
                                                                            static_cast<DWORD>(instrument)))
                       : 0;
}

void ENG_Impl::Music_SetChannelVolume(engMusic music, int channel, int volume)
{
    if (soundModule)
        bass.MusicSetAttribute(music, BASS_MUSIC_ATTRIB_VOL_CHAN + static_cast<DWORD>(channel),
                               static_cast<DWORD>(volume));
}

int ENG_Impl::Music_GetChannelVolume(engMusic music, int channel)
{
    return soundModule ? static_cast<int>(bass.MusicGetAttribute(music, BASS_MUSIC_ATTRIB_VOL_CHAN +
                                                                            static_cast<DWORD>(channel)))
                       : 0;
}

// With a size given, the stream plays straight from the caller's memory, which must stay valid
// until Stream_Free. With a name, the loaded block is recorded in soundStreams and released
// together with the stream.
engStream ENG_Impl::Stream_Load(const char* filename, uint32_t size)
{
    if (!soundModule)
        return 0;
    if (soundSilent)
        return 1;
    void* loaded = nullptr;
    uint32_t length = size;
    const void* data = SoundData(filename, size, loaded, length);
    if (!data)
        return 0;
    const HSTREAM stream = bass.StreamCreateFile(TRUE, data, 0, length, 0);
    if (!stream)
    {
        PostError("Can't load stream");
        // No stream will ever own the block, so it is freed here instead of being recorded.
        std::free(loaded);
        return 0;
    }
    // A stream reads its buffer while it plays: it is kept until the stream goes.
    if (loaded)
        soundStreams.push_back(engSoundStream{stream, loaded});
    return stream;
}

void ENG_Impl::Stream_Free(engStream stream)
{
    if (!soundModule)
        return;
    // The stream goes before its buffer. A stream made from caller memory has no record, so the
    // loop finds nothing and that memory is left alone.
    bass.StreamFree(stream);
    for (auto it = soundStreams.begin(); it != soundStreams.end(); ++it)
        if (it->stream == stream)
        {
            std::free(it->data);
            soundStreams.erase(it);
            break;
        }
}

engChannel ENG_Impl::Stream_Play(engStream stream, bool loop, int volume)
{
    if (!soundModule)
        return 0;
    BASS_CHANNELINFO info = {};
    bass.ChannelGetInfo(stream, &info);
    // Puts the rate back to the stream's own, undoing an earlier Channel_SetPitch. A pan of -101
    // lies outside the -100 to 100 range and means "leave as it is".
    bass.ChannelSetAttributes(stream, static_cast<int>(info.freq), volume, -101);
    bass.ChannelSetFlags(stream, loop ? BASS_SAMPLE_LOOP : 0);
    // TRUE starts again from the beginning, unlike Music_Play and Channel_Resume.
    bass.ChannelPlay(stream, TRUE);
    return stream;
}

void ENG_Impl::Channel_SetPanning(engChannel channel, int pan)
{
    if (soundModule)
        bass.ChannelSetAttributes(channel, -1, -1, pan);
}

void ENG_Impl::Channel_SetVolume(engChannel channel, int volume)
{
    if (soundModule)
        bass.ChannelSetAttributes(channel, -1, volume, -101);
}

void ENG_Impl::Channel_SetPitch(engChannel channel, float pitch)
{
    if (!soundModule)
        return;
    BASS_CHANNELINFO info = {};
    // The rate is the channel's default, not its current one, so pitches don't build up: setting 2
    // twice still plays at double speed.
    bass.ChannelGetInfo(channel, &info);
    bass.ChannelSetAttributes(channel, static_cast<int>(pitch * static_cast<float>(info.freq)), -1, -101);
}

void ENG_Impl::Channel_Pause(engChannel channel)
{
    if (soundModule)
        bass.ChannelPause(channel);
}

void ENG_Impl::Channel_Resume(engChannel channel)
{
    if (soundModule)
        bass.ChannelPlay(channel, FALSE);
}

void ENG_Impl::Channel_Stop(engChannel channel)
{
    if (soundModule)
        bass.ChannelStop(channel);
}

// Halts the whole output at once, without touching the state of single channels, so
// Channel_ResumeAll carries on with what was playing.
void ENG_Impl::Channel_PauseAll()
{
    if (soundModule)
        bass.Pause();
}

void ENG_Impl::Channel_ResumeAll()
{
    if (soundModule)
        bass.Start();
}

void ENG_Impl::Channel_StopAll()
{
    if (!soundModule)
        return;
    bass.Stop();
    // Stop shuts the output down as well, so it is started again to let later sounds be heard.
    bass.Start();
}

bool ENG_Impl::Channel_IsPlaying(engChannel channel)
{
    // Paused and stalled channels count as not playing.
    return soundModule && bass.ChannelIsActive(channel) == BASS_ACTIVE_PLAYING;
}

float ENG_Impl::Channel_GetLength(engChannel channel)
{
    // The library measures in bytes of decoded sound, and the channel's format is needed to turn
    // them into seconds.
    return soundModule ? bass.ChannelBytes2Seconds(channel, bass.ChannelGetLength(channel)) : -1.0f;
}

float ENG_Impl::Channel_GetPos(engChannel channel)
{
    return soundModule ? bass.ChannelBytes2Seconds(channel, bass.ChannelGetPosition(channel)) : -1.0f;
}

void ENG_Impl::Channel_SetPos(engChannel channel, float seconds)
{
    if (soundModule)
        bass.ChannelSetPosition(channel, bass.ChannelSeconds2Bytes(channel, seconds));
}

// Starts the slide and returns at once; Channel_IsSliding tells when it is over. Time is in
// seconds and becomes milliseconds, so 1.5 gives 1500. A volume of -1, a pan of -101 or a pitch of
// -1 leaves that attribute out of the slide.
void ENG_Impl::Channel_SlideTo(engChannel channel, float time, int volume, int pan, float pitch)
{
    if (!soundModule)
        return;
    BASS_CHANNELINFO info = {};
    bass.ChannelGetInfo(channel, &info);
    // -1 has to pass through unscaled, since a product with the rate would no longer mean
    // "unchanged".
    const int freq = pitch == -1 ? -1 : static_cast<int>(pitch * static_cast<float>(info.freq));
    bass.ChannelSlideAttributes(channel, freq, volume, pan, static_cast<DWORD>(time * 1000));
}

bool ENG_Impl::Channel_IsSliding(engChannel channel)
{
    // The library answers with a bit for each sliding attribute, so non-zero means at least one is
    // still moving.
    return soundModule && bass.ChannelIsSliding(channel) != 0;
}
