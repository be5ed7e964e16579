// Audio devices: SDL's output with our mixer in its callback, and the silent device
// taken when no audio driver works.

#include "platform/audiere/AudiereInternal.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace audiere
{

namespace
{

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;
// About 12 ms at 44.1 kHz: short enough that what a stream reports as its position
// is close to what is heard, and that closing the device, where SDL lets the
// last two buffers play out before its thread ends, keeps the program's exit
// waiting no longer than that.
constexpr int kOutputBufferFrames = 512;

class SdlDevice : public DeviceBase
{
public:
    // Null when SDL has no working audio driver or device; SDL says why in
    // SDL_GetError, and the caller goes silent.
    static SdlDevice* Open()
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return nullptr;
        SdlDevice* device = new SdlDevice;
        SDL_AudioSpec want{};
        want.freq = kOutputRate;
        want.format = AUDIO_S16SYS;
        want.channels = kOutputChannels;
        want.samples = kOutputBufferFrames;
        want.callback = &SdlDevice::Callback;
        want.userdata = device;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the hardware takes.
        device->m_id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device->m_id == 0)
        {
            delete device;
            return nullptr;
        }
        SDL_PauseAudioDevice(device->m_id, 0);
        return device;
    }

    ~SdlDevice() override
    {
        // Waits for a running callback; no stream is attached any more, since each
        // holds a reference to this device.
        if (m_id != 0)
            SDL_CloseAudioDevice(m_id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const char* getName() override { return "sdl"; }
    bool CanPlay() const override { return true; }
    int OutputRate() const override { return kOutputRate; }
    void Lock() override { SDL_LockAudioDevice(m_id); }
    void Unlock() override { SDL_UnlockAudioDevice(m_id); }
    void Attach(OutputStreamBase* stream) override { m_streams.push_back(stream); }
    void Detach(OutputStreamBase* stream) override
    {
        m_streams.erase(std::remove(m_streams.begin(), m_streams.end(), stream), m_streams.end());
    }

private:
    SdlDevice() : m_mix(static_cast<size_t>(kOutputBufferFrames) * kOutputChannels) {}

    // The audio thread, with the device lock held by SDL.
    static void SDLCALL Callback(void* userdata, Uint8* stream, int length)
    {
        SdlDevice& device = *static_cast<SdlDevice*>(userdata);
        int16_t* out = reinterpret_cast<int16_t*>(stream);
        int frames = length / static_cast<int>(kOutputChannels * sizeof(int16_t));
        while (frames > 0)
        {
            const int n = std::min(frames, kOutputBufferFrames);
            device.Mix(out, n);
            out += n * kOutputChannels;
            frames -= n;
        }
    }

    void Mix(int16_t* out, int frames)
    {
        float* mix = m_mix.data();
        std::fill(mix, mix + frames * kOutputChannels, 0.0f);
        for (OutputStreamBase* stream : m_streams)
            stream->MixInto(mix, frames);
        for (int i = 0; i < frames * kOutputChannels; ++i)
        {
            const float v = std::nearbyint(mix[i]);
            out[i] = static_cast<int16_t>(v > 32767.0f ? 32767.0f : v < -32768.0f ? -32768.0f : v);
        }
    }

    SDL_AudioDeviceID m_id = 0;
    std::vector<OutputStreamBase*> m_streams;
    std::vector<float> m_mix;
};

class NullDevice : public DeviceBase
{
public:
    const char* getName() override { return "null"; }
    bool CanPlay() const override { return false; }
    int OutputRate() const override { return kOutputRate; }
    void Lock() override {}
    void Unlock() override {}
    void Attach(OutputStreamBase*) override {}
    void Detach(OutputStreamBase*) override {}
};

bool Named(const char* name, const char* wanted)
{
    return std::strcmp(name, wanted) == 0;
}

} // namespace

AudioDevice* AdrOpenDevice(const char* name, const char* /*parameters*/)
{
    if (!name || !*name || Named(name, "autodetect"))
    {
        if (SdlDevice* device = SdlDevice::Open())
            return device;
        return new NullDevice;
    }
    if (Named(name, "sdl"))
        return SdlDevice::Open();
    if (Named(name, "null"))
        return new NullDevice;
    return nullptr;
}

} // namespace audiere
