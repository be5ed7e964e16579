#pragma once
// Shared pieces of the audiere stand-in: the reference count, this layer's own files
// and sources, and the device seam the output streams are mixed through.

#include "platform/audiere/Audiere.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace audiere
{

template <typename Interface> class RefImplementation : public Interface
{
public:
    void ref() override { ++m_count; }
    void unref() override
    {
        if (--m_count == 0)
            delete this;
    }

private:
    std::atomic<int> m_count{0};
};

// A file this layer opened itself: safe to read from the audio thread.
class OwnFile : public RefImplementation<File>
{
};

File* OpenDiskFile(const char* filename);
// A memory copy of a caller's reader, read through from its start; null when it is
// unreadable or too large.
File* CopyToMemory(File* file);

class SndfileSource;

// Formats outside these bounds are taken for a damaged header.
constexpr int kMinSourceRate = 1000;
constexpr int kMaxSourceRate = 384000;
constexpr int kMaxSourceChannels = 64;

class OutputStreamBase;

// What a stream needs of its device. The null device has no mixer: its streams
// never start.
class DeviceBase : public RefImplementation<AudioDevice>
{
public:
    virtual bool CanPlay() const = 0;
    virtual int OutputRate() const = 0;
    // The lock the mixer runs under; held around every change a stream makes.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // Called with the lock held.
    virtual void Attach(OutputStreamBase* stream) = 0;
    virtual void Detach(OutputStreamBase* stream) = 0;
};

class DeviceLock
{
public:
    explicit DeviceLock(DeviceBase& device) : m_device(device) { m_device.Lock(); }
    ~DeviceLock() { m_device.Unlock(); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    DeviceBase& m_device;
};

// Frames of a stream, at most two channels, as the mixer sees them.
struct FrameWindow
{
    const int16_t* frames = nullptr; // the frame asked for, onward
    int count = 0;                   // frames available from there
    bool atEnd = false;              // nothing follows the window
};

// An output stream mixed by the device. Subclasses supply the frames: all decoded in
// memory, or decoded a little at a time from a source.
class OutputStreamBase : public OutputStream
{
public:
    // channels: 1 or 2 (see NarrowChannels).
    OutputStreamBase(DeviceBase* device, int channels, int rate);

    void ref() override { ++m_count; }
    // The last reference takes the stream out of the mixer before any of it is torn
    // down, so the audio thread never sees a half-destroyed stream.
    void unref() override;

    void play() override;
    void stop() override;
    bool isPlaying() override;
    void reset() override;
    void setRepeat(bool repeat) override;
    bool getRepeat() override;
    void setVolume(float volume) override;
    float getVolume() override;
    int getLength() override;
    void setPosition(int position) override;
    int getPosition() override;

    // Adds this stream's next frames into `mix` (interleaved stereo floats at the
    // device's rate). Runs on the audio thread with the device lock held.
    void MixInto(float* mix, int frames);

protected:
    ~OutputStreamBase() override {}

    // Makes sure that the frames from `position` on are in the window, with at least
    // two of them unless the end comes first. Lock held.
    virtual FrameWindow Window(int64_t position) = 0;
    // Moves the decoding to `position` (only asked of a seekable stream); returns
    // where it really is. Lock held.
    virtual int64_t SeekTo(int64_t position) = 0;
    virtual int64_t Length() = 0;

    int Channels() const { return m_channels; }

private:
    void ChangePosition(int64_t position);
    // Mixes from one window; returns false when it could take nothing from it.
    bool MixFromWindow(const FrameWindow& window, float* mix, int frames, int& done);

    std::atomic<int> m_count{0};
    RefPtr<DeviceBase> m_device;
    const int m_channels;
    const uint64_t m_step; // source frames per output frame, 32.32 fixed point
    bool m_playing = false;
    bool m_repeat = false;
    float m_volume = 1.0f;
    int64_t m_position = 0; // the next source frame to mix
    uint32_t m_fraction = 0;
};

// Keeps at most two channels of `channels`-channel frames (the first two).
void NarrowChannels(const int16_t* in, int channels, int frames, int16_t* out);
inline int NarrowedChannels(int channels)
{
    return channels < 2 ? 1 : 2;
}

OutputStream* OpenWholeStream(DeviceBase* device, SampleSource* source);
OutputStream* OpenStreamedStream(DeviceBase* device, SndfileSource* source);

} // namespace audiere
