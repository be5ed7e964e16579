#pragma once
// The part of the audiere audio library that the engine's audio uses: a device,
// sample sources decoded by libsndfile, and output streams mixed by our own mixer
// in the SDL audio callback.
//
// Objects are reference counted. An object made by an Adr* function starts with no
// reference; the first RefPtr that holds it takes one, and the last one to let go
// deletes it. The Open* wrappers return such a RefPtr directly.
//
// Threads: every call is made from the engine's one thread. The only other thread is
// SDL's audio callback, which reads nothing but this layer's own objects (files it
// opened or copied, sources it made, streams), always under the device lock.
//
// Failure (no such file, bytes that no decoder reads) returns null and logs nothing:
// the caller decides what to say.

#include <cstddef>

namespace audiere
{

class RefCounted
{
protected:
    virtual ~RefCounted() {}

public:
    virtual void ref() = 0;
    virtual void unref() = 0;
};

// A counted reference to a RefCounted object.
template <typename T> class RefPtr
{
public:
    RefPtr(T* ptr = nullptr) : m_ptr(ptr)
    {
        if (m_ptr)
            m_ptr->ref();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.m_ptr) {}
    ~RefPtr()
    {
        if (m_ptr)
            m_ptr->unref();
    }

    RefPtr& operator=(T* ptr)
    {
        if (ptr != m_ptr)
        {
            T* old = m_ptr;
            m_ptr = ptr;
            if (m_ptr)
                m_ptr->ref();
            if (old)
                old->unref();
        }
        return *this;
    }
    RefPtr& operator=(const RefPtr& other) { return *this = other.m_ptr; }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

    bool operator==(const T* ptr) const { return m_ptr == ptr; }
    bool operator!=(const T* ptr) const { return m_ptr != ptr; }
    bool operator==(std::nullptr_t) const { return m_ptr == nullptr; }
    bool operator!=(std::nullptr_t) const { return m_ptr != nullptr; }

private:
    T* m_ptr;
};

enum SampleFormat
{
    SF_U8,
    SF_S16,
};

// FF_AUTODETECT takes whatever libsndfile recognises; a named format refuses
// data of any other kind.
enum FileFormat
{
    FF_AUTODETECT,
    FF_WAV,
    FF_OGG,
    FF_FLAC,
};

enum SeekMode
{
    BEGIN,
    CURRENT,
    END,
};

// Bytes to decode from: a file on disk, a memory copy, or the caller's own reader.
// A source opened on the caller's own File reads it through at once (on the
// calling thread), so that the audio thread never calls back into the caller.
class File : public RefCounted
{
public:
    // Returns the number of bytes read; 0 at the end or on an error.
    virtual int read(void* buffer, int size) = 0;
    virtual bool seek(int position, SeekMode mode) = 0;
    virtual int tell() = 0;
};
typedef RefPtr<File> FilePtr;

// Decoded frames: read() fills channel_count interleaved samples per frame.
class SampleSource : public RefCounted
{
public:
    virtual void getFormat(int& channel_count, int& sample_rate, SampleFormat& sample_format) = 0;
    // Returns the number of frames read: fewer than asked only at the end.
    virtual int read(int frame_count, void* buffer) = 0;
    // Back to the first frame.
    virtual void reset() = 0;
    virtual bool isSeekable() = 0;
    // Length in frames (0 when unknown).
    virtual int getLength() = 0;
    virtual void setPosition(int position) = 0;
    virtual int getPosition() = 0;
};
typedef RefPtr<SampleSource> SampleSourcePtr;

// A sound on a device. A stream that is not repeating stops at its end and goes back
// to its first frame, so that playing it again starts it over. Positions are in
// frames of the source's own rate.
class OutputStream : public RefCounted
{
public:
    virtual void play() = 0;
    // Halts and keeps the position.
    virtual void stop() = 0;
    virtual bool isPlaying() = 0;
    // Back to the first frame; a playing stream plays on from there.
    virtual void reset() = 0;
    virtual void setRepeat(bool repeat) = 0;
    virtual bool getRepeat() = 0;
    // Linear gain, clamped to [0, 1]; getVolume returns the gain in force.
    virtual void setVolume(float volume) = 0;
    virtual float getVolume() = 0;
    virtual bool isSeekable() = 0;
    // Length in frames (0 when unknown: a streamed file cut short).
    virtual int getLength() = 0;
    // Clamped to the length; ignored when the stream is not seekable.
    virtual void setPosition(int position) = 0;
    virtual int getPosition() = 0;
};
typedef RefPtr<OutputStream> OutputStreamPtr;

class AudioDevice : public RefCounted
{
public:
    // "sdl", or "null" for the silent device.
    virtual const char* getName() = 0;
};
typedef RefPtr<AudioDevice> AudioDevicePtr;

// name: null, "" or "autodetect" open SDL's audio output and fall back to the silent
// "null" device when no driver works; "sdl" opens SDL's output or gives null; "null"
// opens the silent device; any other name gives null. parameters are accepted and
// ignored (the output never depends on the window's focus). The silent device's
// streams never play, but report their length and keep their position, repeat and
// volume.
AudioDevice* AdrOpenDevice(const char* name, const char* parameters);
SampleSource* AdrOpenSampleSource(const char* filename, FileFormat file_format);
SampleSource* AdrOpenSampleSourceFromFile(File* file, FileFormat file_format);
// A file over a copy of size bytes.
File* AdrCreateMemoryFile(const void* buffer, int size);
// streaming: decode while playing (music); otherwise the whole source is decoded
// now and not kept. A streamed sound keeps the source and owns its position from
// then on.
OutputStream* AdrOpenSound(AudioDevice* device, SampleSource* source, bool streaming);

inline AudioDevicePtr OpenDevice(const char* name = nullptr, const char* parameters = nullptr)
{
    return AdrOpenDevice(name, parameters);
}

inline SampleSourcePtr OpenSampleSource(const char* filename, FileFormat file_format = FF_AUTODETECT)
{
    return AdrOpenSampleSource(filename, file_format);
}

inline SampleSourcePtr OpenSampleSource(const FilePtr& file, FileFormat file_format = FF_AUTODETECT)
{
    return AdrOpenSampleSourceFromFile(file.get(), file_format);
}

inline FilePtr CreateMemoryFile(const void* buffer, int size)
{
    return AdrCreateMemoryFile(buffer, size);
}

inline OutputStreamPtr OpenSound(const AudioDevicePtr& device, const SampleSourcePtr& source,
                                 bool streaming = false)
{
    return AdrOpenSound(device.get(), source.get(), streaming);
}

} // namespace audiere
