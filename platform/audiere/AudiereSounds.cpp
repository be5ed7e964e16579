// The two kinds of output stream: a sound decoded whole when it is opened, and a
// streamed one that decodes a little ahead of the mixer (music).

#include "platform/audiere/SndfileSource.h"

#include <cstring>

namespace audiere
{

namespace
{

// Also the size of the raw decode buffers, so no single read may ask for more frames than this.
constexpr int kDecodeChunkFrames = 1024;
// A streamed sound's read-ahead: small, so that its position stays close to what
// is heard.
constexpr int kStreamBufferFrames = 2048;
// A source longer than this (about 50 minutes at 44.1 kHz) is not decoded whole.
constexpr int64_t kMaxWholeFrames = int64_t(1) << 27;

// Holds every frame in memory, already narrowed to one or two channels, so a window is only a
// pointer into the vector and seeking touches no decoder.
class WholeStream : public OutputStreamBase
{
public:
    // The count is taken from m_frames, not from the moved-from parameter, and relies on m_frames
    // being declared first. 2000 samples in 2 channels make 1000 frames.
    WholeStream(DeviceBase* device, int channels, int rate, std::vector<int16_t> frames)
        : OutputStreamBase(device, channels, rate), m_frames(std::move(frames)),
          m_count(static_cast<int64_t>(m_frames.size()) / channels)
    {
    }

    bool isSeekable() override { return true; }

protected:
    FrameWindow Window(int64_t position) override
    {
        FrameWindow window;
        // The window reaches to the last frame, so nothing ever follows it. A position at or past
        // the end leaves the count at 0, which MixInto takes as the end of the sound.
        window.atEnd = true;
        if (position < m_count)
        {
            window.frames = m_frames.data() + position * Channels();
            const int64_t left = m_count - position;
            window.count = left > INT32_MAX ? INT32_MAX : static_cast<int>(left);
        }
        return window;
    }

    int64_t SeekTo(int64_t position) override { return position < m_count ? position : m_count; }
    int64_t Length() override { return m_count; }

private:
    const std::vector<int16_t> m_frames;
    const int64_t m_count;
};

// Keeps a sliding buffer of narrowed frames, m_start up to m_start + m_count, that follows the
// mixer through the source. Once built, its buffer state is touched only from Window and SeekTo,
// which run under the device lock.
class StreamedStream : public OutputStreamBase
{
public:
    StreamedStream(DeviceBase* device, SndfileSource* source)
        : OutputStreamBase(device, NarrowedChannels(source->Channels()), source->Rate()), m_source(source),
          m_raw(static_cast<size_t>(kDecodeChunkFrames) * source->Channels()),
          m_buffer(static_cast<size_t>(kStreamBufferFrames) * NarrowedChannels(source->Channels()))
    {
    }

    bool isSeekable() override { return m_source->isSeekable(); }

protected:
    FrameWindow Window(int64_t position) override
    {
        if (position < m_start)
            SeekTo(position);
        Advance(position - m_start);
        // Mixing interpolates between a frame and the next, so a single frame is not enough unless
        // the source has ended. With two or more left, no decoding is done.
        if (m_count < 2 && !m_ended)
            Fill();
        FrameWindow window;
        window.frames = m_buffer.data();
        window.count = m_count;
        window.atEnd = m_ended;
        return window;
    }

    int64_t SeekTo(int64_t position) override
    {
        m_source->setPosition(static_cast<int>(position));
        // Read back rather than assumed, since the source may refuse or clamp the seek. The
        // buffered frames belong to the old place, so they are dropped and the end mark is
        // cleared.
        m_start = m_source->getPosition();
        m_count = 0;
        m_ended = false;
        return m_start;
    }

    int64_t Length() override { return m_source->getLength(); }

private:
    // Drops `frames` frames from the front of the buffer, decoding past any that
    // were never buffered.
    void Advance(int64_t frames)
    {
        if (frames <= 0)
            return;
        if (frames < m_count)
        {
            const int channels = Channels();
            // The two ranges can overlap, hence memmove. Dropping 2047 of 2048 frames moves one
            // frame to the front, and Window then refills the other 2047.
            std::memmove(m_buffer.data(), m_buffer.data() + frames * channels,
                         static_cast<size_t>((m_count - frames) * channels) * sizeof(int16_t));
            m_count -= static_cast<int>(frames);
            m_start += frames;
            return;
        }
        // The mixer's step can carry it past the buffer. With 5 frames buffered and 8 to drop,
        // m_start moves on by 5 and 3 more are decoded and discarded. If the source ends first,
        // the buffer stays empty with m_ended set.
        int64_t skip = frames - m_count;
        m_start += m_count;
        m_count = 0;
        while (skip > 0 && !m_ended)
        {
            const int n = Decode(static_cast<int>(skip < kDecodeChunkFrames ? skip : kDecodeChunkFrames));
            skip -= n;
            m_start += n;
        }
    }

    void Fill()
    {
        while (m_count < kStreamBufferFrames && !m_ended)
        {
            const int want = kStreamBufferFrames - m_count;
            const int n = Decode(want < kDecodeChunkFrames ? want : kDecodeChunkFrames);
            // Appended behind the frames still buffered; want keeps the total within
            // kStreamBufferFrames.
            NarrowChannels(m_raw.data(), m_source->Channels(), n, m_buffer.data() + m_count * Channels());
            m_count += n;
        }
    }

    // Decodes up to `frames` frames into m_raw; 0 marks the end.
    int Decode(int frames)
    {
        const int n = m_source->read(frames, m_raw.data());
        // A count above the request is treated as the end too, as callers use it to advance
        // through their buffers. m_ended then stays set until SeekTo clears it.
        if (n <= 0 || n > frames)
        {
            m_ended = true;
            return 0;
        }
        return n;
    }

    RefPtr<SndfileSource> m_source;
    std::vector<int16_t> m_raw;    // one chunk as decoded, all channels
    std::vector<int16_t> m_buffer; // frames m_start onward, narrowed
    int64_t m_start = 0;
    int m_count = 0;
    bool m_ended = false;
};

bool ReadSourceFormat(SampleSource* source, int& channels, int& rate, SampleFormat& format)
{
    // Preset so that a source which fills in nothing is rejected for having 0 channels.
    channels = 0;
    rate = 0;
    format = SF_S16;
    source->getFormat(channels, rate, format);
    return channels >= 1 && channels <= kMaxSourceChannels && rate >= kMinSourceRate &&
           rate <= kMaxSourceRate && (format == SF_S16 || format == SF_U8);
}

// Works in place, with out the same buffer as raw: going from the last sample down, each two-byte
// write lands at or above the byte just read, so unread bytes survive. 0 becomes -32768, 128
// becomes 0 and 255 becomes 32512.
void WidenU8(const int16_t* raw, int samples, int16_t* out)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(raw);
    for (int i = samples - 1; i >= 0; --i)
        out[i] = static_cast<int16_t>((bytes[i] - 128) * 256);
}

} // namespace

OutputStream* OpenWholeStream(DeviceBase* device, SampleSource* source)
{
    int channels, rate;
    SampleFormat format;
    if (!ReadSourceFormat(source, channels, rate, format))
        return nullptr;
    // The caller may have read from the source already; the sound is to start at its first frame.
    source->reset();
    const int kept = NarrowedChannels(channels);
    std::vector<int16_t> raw(static_cast<size_t>(kDecodeChunkFrames) * channels);
    std::vector<int16_t> frames;
    for (;;)
    {
        const int n = source->read(kDecodeChunkFrames, raw.data());
        if (n <= 0 || n > kDecodeChunkFrames)
            break;
        if (format == SF_U8)
            WidenU8(raw.data(), n * channels, raw.data());
        // Tested before the vector grows, so a source that never ends cannot fill the memory.
        if (static_cast<int64_t>(frames.size() / kept) + n > kMaxWholeFrames)
            return nullptr;
        // Counted in samples, not frames: the place where this chunk's narrowed frames go.
        const size_t at = frames.size();
        frames.resize(at + static_cast<size_t>(n) * kept);
        NarrowChannels(raw.data(), channels, n, frames.data() + at);
    }
    return new WholeStream(device, kept, rate, std::move(frames));
}

OutputStream* OpenStreamedStream(DeviceBase* device, SndfileSource* source)
{
    // A new stream counts from frame 0 in both m_start and m_position, so the source is sent back
    // there to agree with them.
    source->reset();
    return new StreamedStream(device, source);
}

OutputStream* AdrOpenSound(AudioDevice* device, SampleSource* source, bool streaming)
{
    // A stream needs the lock and mixer calls of DeviceBase, so a device of another kind is
    // refused.
    DeviceBase* own = dynamic_cast<DeviceBase*>(device);
    if (!own || !source)
        return nullptr;
    // Only this layer's own decoders are read on the audio thread; any other source
    // is decoded whole here.
    SndfileSource* decoder = streaming ? AsSndfileSource(source) : nullptr;
    return decoder ? OpenStreamedStream(own, decoder) : OpenWholeStream(own, source);
}

} // namespace audiere
