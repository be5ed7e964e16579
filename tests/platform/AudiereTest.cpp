// The audio library layer: decoding from files, memory and a caller's reader; output
// streams on SDL's dummy driver and on the silent device; and the mixed samples as
// SDL's disk driver writes them.

#include "platform/audiere/Audiere.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using namespace std::chrono_literals;

using testing_support::TempFolder;

// Reference audio that the tests write to disk and later compare with what comes back. A frame is
// one sample for each channel, so `samples` holds frames times channels values.
struct Clip
{
    int channels;
    int rate;
    std::vector<short> samples; // interleaved
    // Divides by `channels`, which must not be zero. A stereo clip of 8820 samples has 4410
    // frames.
    int Frames() const { return static_cast<int>(samples.size()) / channels; }
};

// A square wave: `period` frames, half at +amplitude, half at -amplitude.
Clip Square(int channels, int rate, int frames, short amplitude, int period = 100)
{
    Clip clip{channels, rate, {}};
    // With the default period of 100 and amplitude 8000, frames 0 to 49 hold 8000 and frames 50 to
    // 99 hold -8000. No sample is 0 unless the amplitude is, so clip frames can be told from
    // silence in a mix.
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            clip.samples.push_back(f % period < period / 2 ? amplitude : static_cast<short>(-amplitude));
    return clip;
}

// Each channel carries the same wave, starting at phase zero. The default 441 Hz gives whole-frame
// cycles at the rates used here: 100 frames at 44100 and 50 at 22050. The cast cuts fractions off
// towards zero.
Clip Sine(int channels, int rate, int frames, short amplitude, double hertz = 441.0)
{
    Clip clip{channels, rate, {}};
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            clip.samples.push_back(static_cast<short>(amplitude * std::sin(2.0 * M_PI * hertz * f / rate)));
    return clip;
}

// A flat level makes the mix tests simple: any frame that holds a sum, a clipped value or a
// resampled value can be recognised by one number.
Clip Constant(int channels, int rate, int frames, short value)
{
    return Clip{channels, rate, std::vector<short>(static_cast<size_t>(frames) * channels, value)};
}

// Returns false when the file can't be opened or when fewer frames are written than the clip
// holds, so callers can assert on the setup before testing anything else.
bool WriteClip(const std::string& path, int format, const Clip& clip)
{
    SF_INFO info{};
    info.channels = clip.channels;
    info.samplerate = clip.rate;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    // This call counts in frames, not samples: 4410 for a stereo clip of 8820 shorts. The result
    // is therefore compared with Frames() and not with samples.size().
    const sf_count_t written = sf_writef_short(file, clip.samples.data(), clip.Frames());
    // Closing completes the file on disk, which has to happen before a test reads it back by path.
    sf_close(file);
    return written == clip.Frames();
}

// A file that can't be opened gives an empty vector, not an error, so callers that need the data
// must check for it.
std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An empty vector still creates a file of zero length, which the malformed input test relies on.
// The stream closes on return, so the path can be opened at once.
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Reads from the source's current position to its end, so a source that has been read before must
// be rewound first. `channels` must match the source, since it sizes the buffer.
std::vector<short> ReadAll(audiere::SampleSource& source, int channels)
{
    std::vector<short> all;
    std::vector<short> chunk(static_cast<size_t>(500) * channels);
    // read() returns frames, possibly fewer than the 500 asked for, so only n * channels samples
    // are kept. A stereo read of 120 frames appends 240 samples. Zero or a negative result ends
    // the loop.
    for (int n; (n = source.read(500, chunk.data())) > 0;)
        all.insert(all.end(), chunk.begin(), chunk.begin() + n * channels);
    return all;
}

// Works in int because the magnitude of -32768 doesn't fit in a short. An empty vector gives 0.
int Peak(const std::vector<short>& samples)
{
    int peak = 0;
    for (short s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// Waits for a stream to stop by itself; false when it still plays after `limit`.
bool WaitUntilStopped(audiere::OutputStream& stream, std::chrono::milliseconds limit = 3000ms)
{
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    const auto until = std::chrono::steady_clock::now() + limit;
    while (stream.isPlaying())
    {
        // The deadline is looked at only while the stream still plays, so one that has already
        // stopped gives true whatever the limit.
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The mixer runs on the audio thread, which a busy machine may not schedule
// for a while: wait for the stream to have moved instead of a fixed time.
bool WaitUntilPastTheStart(audiere::OutputStream& stream, std::chrono::milliseconds limit = 3000ms)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    // A stream that has played out is back at position 0 and looks as if it had not begun. The
    // clip must therefore last well beyond the 5 ms between polls.
    while (stream.getPosition() == 0)
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Waits for a playing stream to come round from its end to its start `times`
// times; false when it has not after `limit`.
bool WaitUntilComeRound(audiere::OutputStream& stream, int times, std::chrono::milliseconds limit = 3000ms)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    int last = stream.getPosition();
    while (times > 0)
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(5ms);
        const int now = stream.getPosition();
        // A position lower than the last one means the stream wrapped: 4300 followed by 250 counts
        // as one round. Two wraps between polls would count once at most, so the clip must be much
        // longer than the polling step.
        if (now < last)
            --times;
        // Updated on every poll, not just after a wrap, so each drop is measured from the most
        // recent position.
        last = now;
    }
    return true;
}

using testing_support::ScopedEnv;

// Each constant joins a container with an encoding. 16-bit PCM and FLAC give back the exact
// samples, while Vorbis is lossy and can only be compared approximately.
constexpr int kWav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kFlac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
constexpr int kOgg = SF_FORMAT_OGG | SF_FORMAT_VORBIS;

// `name` serves as both the file name and the trace label. `lossless` selects between comparing
// every sample and comparing only the peak.
struct DecodeCase
{
    const char* name;
    int format;
    int channels;
    int rate;
    bool lossless;
};

TEST(AudiereSource, DecodesEachFormatFromFileAndFromMemory)
{
    const DecodeCase cases[] = {
        {"mono.wav", kWav, 1, 22050, true},     {"stereo.wav", kWav, 2, 44100, true},
        {"stereo.flac", kFlac, 2, 44100, true}, {"mono.ogg", kOgg, 1, 44100, false},
        {"stereo.ogg", kOgg, 2, 22050, false},
    };
    TempFolder dir;
    for (const DecodeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fifth of a second at either rate: 4410 frames at 22050 and 8820 at 44100.
        const Clip clip = Sine(c.channels, c.rate, c.rate / 5, 16000);
        const std::string path = dir.File(c.name);
        ASSERT_TRUE(WriteClip(path, c.format, clip));
        const std::vector<unsigned char> bytes = ReadBytes(path);
        // The same bytes are opened by path and from memory, and both sources must pass identical
        // checks.
        const audiere::SampleSourcePtr sources[] = {
            audiere::OpenSampleSource(path.c_str()),
            audiere::OpenSampleSource(
                audiere::CreateMemoryFile(bytes.data(), static_cast<int>(bytes.size()))),
        };
        for (const audiere::SampleSourcePtr& source : sources)
        {
            ASSERT_TRUE(source);
            int channels = 0, rate = 0;
            // Starts as a format other than the expected one, and the counts start at zero, so the
            // checks pass only if getFormat() really fills them in.
            audiere::SampleFormat format = audiere::SF_U8;
            source->getFormat(channels, rate, format);
            EXPECT_EQ(c.channels, channels);
            EXPECT_EQ(c.rate, rate);
            EXPECT_EQ(audiere::SF_S16, format);
            EXPECT_EQ(clip.Frames(), source->getLength());
            EXPECT_TRUE(source->isSeekable());
            const std::vector<short> decoded = ReadAll(*source, channels);
            ASSERT_EQ(clip.samples.size(), decoded.size());
            if (c.lossless)
            {
                EXPECT_EQ(clip.samples, decoded);
                // The source stands at its end after ReadAll(), so this also shows that seeking
                // back works once everything has been read.
                source->setPosition(75);
                EXPECT_EQ(75, source->getPosition());
                std::vector<short> frame(static_cast<size_t>(channels));
                ASSERT_EQ(1, source->read(1, frame.data()));
                // Positions are in frames, the clip is indexed in samples: frame 75 starts at
                // sample 75 in mono and at 150 in stereo.
                EXPECT_EQ(clip.samples[75 * channels], frame[0]);
            }
            else
            {
                // Lossy decoding shifts single samples, so only the loudest one is checked, within
                // ten percent: 14400 to 17600.
                EXPECT_NEAR(16000, Peak(decoded), 1600);
            }
            source->reset();
            EXPECT_EQ(0, source->getPosition());
        }
    }
}

TEST(AudiereSource, MalformedOrMissingInputGivesNull)
{
    TempFolder dir;
    const std::string wav = dir.File("good.wav");
    ASSERT_TRUE(WriteClip(wav, kWav, Square(2, 44100, 4410, 8000)));
    const std::vector<unsigned char> good = ReadBytes(wav);
    const std::vector<unsigned char> junk = {'R', 'I', 'F', 'F', 0x10, 0,   0,   0,
                                             'W', 'A', 'V', 'E', 'j',  'u', 'n', 'k'};
    // A plain WAV header takes 44 bytes, so 20 bytes break off inside it, before any audio.
    const std::vector<unsigned char> headerCut(good.begin(), good.begin() + 20);
    const std::vector<unsigned char> text = {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd', '\n'};
    const std::vector<unsigned char> empty;
    for (const auto* bytes : {&junk, &headerCut, &text, &empty})
    {
        // The size makes each name unique because the four inputs differ in length: 16, 20, 12 and
        // 0 bytes. A new input of an equal length would reuse a name.
        const std::string path = dir.File("bad" + std::to_string(bytes->size()));
        WriteBytes(path, *bytes);
        EXPECT_FALSE(audiere::OpenSampleSource(path.c_str())) << bytes->size() << " bytes";
        EXPECT_FALSE(audiere::OpenSampleSource(
            audiere::CreateMemoryFile(bytes->data(), static_cast<int>(bytes->size()))))
            << bytes->size() << " bytes";
    }
    EXPECT_FALSE(audiere::OpenSampleSource((dir.File("missing.wav")).c_str()));
    // The cast selects the overload that takes a path, as another one takes a FilePtr.
    EXPECT_FALSE(audiere::OpenSampleSource(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(audiere::OpenSampleSource(""));
    EXPECT_FALSE(audiere::CreateMemoryFile(nullptr, 10));
    EXPECT_FALSE(audiere::OpenSampleSource(audiere::FilePtr()));
    // A named format refuses data of another kind.
    EXPECT_FALSE(audiere::OpenSampleSource(wav.c_str(), audiere::FF_OGG));
    // Opening the same file under its proper format shows that the refusal above came from the
    // format asked for, not from the file.
    EXPECT_TRUE(audiere::OpenSampleSource(wav.c_str(), audiere::FF_WAV));
}

// Files cut short decode what they hold, whole or streamed, and play out.
TEST(AudiereSource, TruncatedFilesPlayWhatTheyHold)
{
    TempFolder dir;
    const audiere::AudioDevicePtr device = audiere::OpenDevice("sdl");
    ASSERT_TRUE(device);
    const Clip clip = Square(2, 44100, 8820, 12000);
    for (int format : {kWav, kOgg})
    {
        const std::string path = dir.File(format == kWav ? "whole.wav" : "whole.ogg");
        ASSERT_TRUE(WriteClip(path, format, clip));
        std::vector<unsigned char> bytes = ReadBytes(path);
        // Keeps the first two thirds, so the header survives but may announce more audio than
        // follows.
        bytes.resize(bytes.size() * 2 / 3);
        for (bool streaming : {false, true})
        {
            SCOPED_TRACE(std::string(format == kWav ? "wav" : "ogg") + (streaming ? " streamed" : " whole"));
            const audiere::SampleSourcePtr source = audiere::OpenSampleSource(
                audiere::CreateMemoryFile(bytes.data(), static_cast<int>(bytes.size())));
            if (!source)
                continue; // refusing a cut file is as good as playing what is there
            const audiere::OutputStreamPtr stream = audiere::OpenSound(device, source, streaming);
            ASSERT_TRUE(stream);
            // The length may be shorter than the clip's, depending on what the decoder finds, but
            // must not exceed it.
            EXPECT_LE(stream->getLength(), clip.Frames());
            // Starting 2000 frames before the end, about 45 ms, keeps the test short while still
            // crossing the cut. A shorter stream gives a negative position, which setPosition()
            // clamps to 0.
            stream->setPosition(stream->getLength() - 2000);
            stream->play();
            EXPECT_TRUE(WaitUntilStopped(*stream));
            EXPECT_EQ(0, stream->getPosition());
        }
    }
}

// A reader of the caller's own, counting the threads that call it.
class CallerFile : public audiere::File
{
public:
    explicit CallerFile(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) {}
    // The count starts at zero, so the first FilePtr raises it to one and the last release deletes
    // the object. It must therefore be created with new.
    void ref() override { ++m_refs; }
    void unref() override
    {
        if (--m_refs == 0)
            delete this;
    }
    int read(void* buffer, int size) override
    {
        if (std::this_thread::get_id() != m_owner)
            ++foreignCalls;
        // Limits the read to the bytes left, so a read at the end copies nothing and returns 0.
        const int n = std::min<int>(size, static_cast<int>(m_bytes.size()) - m_at);
        std::copy(m_bytes.begin() + m_at, m_bytes.begin() + m_at + n, static_cast<unsigned char*>(buffer));
        m_at += n;
        return n;
    }
    bool seek(int position, audiere::SeekMode mode) override
    {
        // Turns the three modes into an absolute offset. In a file of 1000 bytes, -100 from the
        // end gives 900.
        const int to = position + (mode == audiere::BEGIN     ? 0
                                   : mode == audiere::CURRENT ? m_at
                                                              : static_cast<int>(m_bytes.size()));
        // The offset just past the last byte is allowed, and a read there returns 0. A refused
        // seek leaves the position as it was.
        if (to < 0 || to > static_cast<int>(m_bytes.size()))
            return false;
        m_at = to;
        return true;
    }
    int tell() override { return m_at; }

    // Static because the reader belongs to its FilePtr and may be gone when the test looks at the
    // count.
    static int foreignCalls;

private:
    std::vector<unsigned char> m_bytes;
    int m_at = 0;
    int m_refs = 0;
    // Set at construction, so the thread that creates the reader is the one allowed to read from
    // it.
    std::thread::id m_owner = std::this_thread::get_id();
};
int CallerFile::foreignCalls = 0;

TEST(AudiereSource, CallersOwnReaderIsNeverReadFromTheAudioThread)
{
    TempFolder dir;
    const std::string path = dir.File("music.ogg");
    const Clip clip = Square(2, 44100, 4410, 12000);
    ASSERT_TRUE(WriteClip(path, kOgg, clip));
    const audiere::AudioDevicePtr device = audiere::OpenDevice("sdl");
    ASSERT_TRUE(device);
    const audiere::SampleSourcePtr source =
        audiere::OpenSampleSource(audiere::FilePtr(new CallerFile(ReadBytes(path))));
    ASSERT_TRUE(source);
    // Opened as streamed, the mode in which reading during playback would be a concern.
    const audiere::OutputStreamPtr stream = audiere::OpenSound(device, source, true);
    ASSERT_TRUE(stream);
    EXPECT_EQ(clip.Frames(), stream->getLength());
    stream->play();
    EXPECT_TRUE(WaitUntilStopped(*stream));
    // Checked after the stream has stopped, so reads made during playback are included.
    EXPECT_EQ(0, CallerFile::foreignCalls);
}

// The parameter is the `streaming` flag of OpenSound(), so each test below runs once with the
// sound loaded whole and once streamed.
class AudiereStream : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteClip(m_path, kWav, m_clip));
        m_device = audiere::OpenDevice("sdl");
        ASSERT_TRUE(m_device);
        EXPECT_STREQ("sdl", m_device->getName());
        m_stream = OpenAnother();
        ASSERT_TRUE(m_stream);
    }

    // Opens a new source on each call, so two streams of the clip don't share a read position.
    audiere::OutputStreamPtr OpenAnother()
    {
        return audiere::OpenSound(m_device, audiere::OpenSampleSource(m_path.c_str()), GetParam());
    }

    // Returns once the device's mixer has run after the call: a stream of
    // the same clip, started now, has moved.
    void WaitForAMix()
    {
        const audiere::OutputStreamPtr witness = OpenAnother();
        ASSERT_TRUE(witness);
        witness->play();
        ASSERT_TRUE(WaitUntilPastTheStart(*witness));
        witness->stop();
    }

    // Declaration order matters: `m_path` is built from `m_dir`. Members are destroyed in reverse,
    // so the stream and device go before the folder.
    TempFolder m_dir;
    const std::string m_path = m_dir.File("tone.wav");
    const Clip m_clip = Square(2, 44100, 4410, 8000); // 0.1 s
    audiere::AudioDevicePtr m_device;
    audiere::OutputStreamPtr m_stream;
};

TEST_P(AudiereStream, PlaysToItsEndThenStopsAtTheStart)
{
    EXPECT_EQ(m_clip.Frames(), m_stream->getLength());
    EXPECT_TRUE(m_stream->isSeekable());
    EXPECT_FALSE(m_stream->isPlaying());
    m_stream->play();
    EXPECT_TRUE(m_stream->isPlaying());
    ASSERT_TRUE(WaitUntilStopped(*m_stream));
    EXPECT_EQ(0, m_stream->getPosition());
    // Played again, it starts over and ends again.
    m_stream->play();
    EXPECT_TRUE(m_stream->isPlaying());
    EXPECT_TRUE(WaitUntilStopped(*m_stream));
}

TEST_P(AudiereStream, RepeatPlaysOnPastTheEnd)
{
    m_stream->setRepeat(true);
    EXPECT_TRUE(m_stream->getRepeat());
    m_stream->play();
    // Three rounds of a 0.1 s clip need about 0.3 s, well within the default limit.
    EXPECT_TRUE(WaitUntilComeRound(*m_stream, 3));
    EXPECT_TRUE(m_stream->isPlaying());
    EXPECT_LT(m_stream->getPosition(), m_clip.Frames());
    // With repeat off, the pass in progress becomes the last one, and the stream then stops at the
    // clip's end.
    m_stream->setRepeat(false);
    EXPECT_TRUE(WaitUntilStopped(*m_stream, 1000ms));
}

TEST_P(AudiereStream, StopKeepsThePositionAndResetRewinds)
{
    m_stream->play();
    EXPECT_TRUE(WaitUntilPastTheStart(*m_stream));
    m_stream->stop();
    EXPECT_FALSE(m_stream->isPlaying());
    const int stoppedAt = m_stream->getPosition();
    EXPECT_GT(stoppedAt, 0);
    EXPECT_LT(stoppedAt, m_clip.Frames());
    // Without a mix in between, the position would be unchanged even if stop() had left the stream
    // in the mixer.
    WaitForAMix();
    EXPECT_EQ(stoppedAt, m_stream->getPosition());
    m_stream->reset();
    EXPECT_EQ(0, m_stream->getPosition());

    m_stream->setPosition(1000);
    EXPECT_EQ(1000, m_stream->getPosition());
    m_stream->setPosition(-5);
    EXPECT_EQ(0, m_stream->getPosition());
    // Positions beyond either end are clamped: -5 becomes 0, and this one becomes 4410, the clip's
    // length.
    m_stream->setPosition(1 << 30);
    EXPECT_EQ(m_clip.Frames(), m_stream->getPosition());
    // Played from its end, it stops at once and rewinds.
    m_stream->play();
    EXPECT_TRUE(WaitUntilStopped(*m_stream, 500ms));
    EXPECT_EQ(0, m_stream->getPosition());
}

TEST_P(AudiereStream, VolumeIsClampedToTheUnitRange)
{
    EXPECT_FLOAT_EQ(1.0f, m_stream->getVolume());
    const struct
    {
        float set, got;
    } cases[] = {{0.25f, 0.25f}, {1.5f, 1.0f}, {-1.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
    for (const auto& c : cases)
    {
        m_stream->setVolume(c.set);
        EXPECT_FLOAT_EQ(c.got, m_stream->getVolume()) << c.set;
    }
}

INSTANTIATE_TEST_SUITE_P(WholeAndStreamed, AudiereStream, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "Streamed" : "Whole"; });

TEST(AudiereDevice, NullDeviceStreamsReportButNeverPlay)
{
    TempFolder dir;
    const std::string path = dir.File("tone.ogg");
    ASSERT_TRUE(WriteClip(path, kOgg, Square(1, 22050, 2205, 8000)));
    const audiere::AudioDevicePtr device = audiere::OpenDevice("null");
    ASSERT_TRUE(device);
    EXPECT_STREQ("null", device->getName());
    for (bool streaming : {false, true})
    {
        const audiere::OutputStreamPtr stream =
            audiere::OpenSound(device, audiere::OpenSampleSource(path.c_str()), streaming);
        ASSERT_TRUE(stream);
        stream->play();
        // The silent device accepts play() but doesn't report the stream as playing. Length,
        // position, volume and repeat still answer as set.
        EXPECT_FALSE(stream->isPlaying());
        EXPECT_EQ(2205, stream->getLength());
        stream->setPosition(300);
        EXPECT_EQ(300, stream->getPosition());
        stream->setVolume(0.5f);
        EXPECT_FLOAT_EQ(0.5f, stream->getVolume());
        stream->setRepeat(true);
        EXPECT_TRUE(stream->getRepeat());
    }
}

TEST(AudiereDevice, NoWorkingDriverGivesTheNullDevice)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    const audiere::AudioDevicePtr device = audiere::OpenDevice(nullptr, "global=false");
    ASSERT_TRUE(device);
    EXPECT_STREQ("null", device->getName());
    // Only a request that names no device falls back to the silent one. Asking for "sdl" by name
    // gives null when its driver can't start.
    EXPECT_FALSE(audiere::OpenDevice("sdl"));
    EXPECT_FALSE(audiere::OpenDevice("no-such-device"));
    EXPECT_FALSE(audiere::OpenSound(nullptr, audiere::SampleSourcePtr(), false));
}

// A stream keeps its device; a stream released while it plays leaves the mix.
TEST(AudiereDevice, StreamsOutliveTheDeviceReferenceAndCanBeDroppedWhilePlaying)
{
    TempFolder dir;
    const std::string path = dir.File("tone.wav");
    ASSERT_TRUE(WriteClip(path, kWav, Square(2, 44100, 4410, 8000)));
    audiere::AudioDevicePtr device = audiere::OpenDevice(nullptr, "global=false");
    ASSERT_TRUE(device);
    ASSERT_STREQ("sdl", device->getName());
    const audiere::OutputStreamPtr kept =
        audiere::OpenSound(device, audiere::OpenSampleSource(path.c_str()), true);
    audiere::OutputStreamPtr dropped =
        audiere::OpenSound(device, audiere::OpenSampleSource(path.c_str()), false);
    ASSERT_TRUE(kept && dropped);
    // Gives up the test's own reference before playback begins, so from here the streams alone
    // keep the device alive.
    device = nullptr;
    kept->play();
    dropped->play();
    // Makes sure the mixer has already taken up this stream, so that the release below happens in
    // the middle of playback.
    EXPECT_TRUE(WaitUntilPastTheStart(*dropped));
    dropped = nullptr;
    EXPECT_TRUE(WaitUntilStopped(*kept));
}

// What SDL's disk driver wrote while `body` played through a fresh device:
// interleaved stereo 16-bit frames at 44.1 kHz.
template <typename Body> std::vector<short> MixedOnDisk(TempFolder& dir, Body body)
{
    const std::string out = dir.File("mix.raw");
    {
        // Both variables must be set before the device is opened, since SDL picks its driver and
        // output file then. The block ends before the file is read: the device is released first,
        // then the variables. A `body` that kept a stream would keep the device open too.
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", out);
        const audiere::AudioDevicePtr device = audiere::OpenDevice("sdl");
        if (!device)
            return {};
        body(device);
    }
    const std::vector<unsigned char> bytes = ReadBytes(out);
    // The division drops an incomplete last sample: 7 bytes give 3 samples, and only 6 bytes are
    // copied.
    std::vector<short> samples(bytes.size() / sizeof(short));
    std::copy(bytes.begin(), bytes.begin() + samples.size() * sizeof(short),
              reinterpret_cast<unsigned char*>(samples.data()));
    return samples;
}

// The assertion returns from this function only, so a caller goes on after a null stream, with the
// failure recorded.
void PlayOut(const audiere::OutputStreamPtr& stream)
{
    ASSERT_TRUE(stream);
    stream->play();
    EXPECT_TRUE(WaitUntilStopped(*stream));
}

// Frames whose both channels hold `value`.
int FramesAt(const std::vector<short>& mix, short value)
{
    int n = 0;
    // Steps over one stereo pair at a time; the bound skips a lone sample at the end.
    for (size_t i = 0; i + 1 < mix.size(); i += 2)
        n += mix[i] == value && mix[i + 1] == value;
    return n;
}

TEST(AudiereMix, HalfVolumeGivesHalfTheAmplitude)
{
    TempFolder dir;
    const std::string path = dir.File("square.wav");
    const Clip clip = Square(2, 44100, 6615, 20000); // 0.15 s
    ASSERT_TRUE(WriteClip(path, kWav, clip));
    for (bool streaming : {false, true})
    {
        SCOPED_TRACE(streaming ? "streamed" : "whole");
        const std::vector<short> mix =
            MixedOnDisk(dir,
                        [&](const audiere::AudioDevicePtr& device)
                        {
                            const audiere::OutputStreamPtr stream = audiere::OpenSound(
                                device, audiere::OpenSampleSource(path.c_str()), streaming);
                            ASSERT_TRUE(stream);
                            stream->setVolume(0.5f);
                            PlayOut(stream);
                        });
        ASSERT_FALSE(mix.empty());
        // Zeros are the silence around the clip. Any other level would mean the volume was applied
        // unevenly or the samples were altered.
        for (short s : mix)
            ASSERT_TRUE(s == 0 || s == 10000 || s == -10000) << s;
        // Each clip frame must appear exactly once. Of the 6615 frames, 3315 are at 10000 and 3300
        // at -10000, because the last 15 begin a new period.
        EXPECT_EQ(clip.Frames(), FramesAt(mix, 10000) + FramesAt(mix, -10000));
    }
}

TEST(AudiereMix, SoundsAddUpAndClipAtFullScale)
{
    TempFolder dir;
    const std::string path = dir.File("loud.wav");
    ASSERT_TRUE(WriteClip(path, kWav, Constant(2, 44100, 8820, 20000)));
    const std::vector<short> mix =
        MixedOnDisk(dir,
                    [&](const audiere::AudioDevicePtr& device)
                    {
                        const audiere::OutputStreamPtr a =
                            audiere::OpenSound(device, audiere::OpenSampleSource(path.c_str()), false);
                        const audiere::OutputStreamPtr b =
                            audiere::OpenSound(device, audiere::OpenSampleSource(path.c_str()), true);
                        ASSERT_TRUE(a && b);
                        a->play();
                        b->play();
                        EXPECT_TRUE(WaitUntilStopped(*a));
                        EXPECT_TRUE(WaitUntilStopped(*b));
                    });
    ASSERT_FALSE(mix.empty());
    // Both streams at once sum to 40000, which is held at 32767. They may start in different
    // mixes, so some frames carry one stream alone at 20000, and fewer than half of the 8820
    // frames need to overlap.
    EXPECT_GT(FramesAt(mix, 32767), 4000);
    for (short s : mix)
        ASSERT_TRUE(s == 0 || s == 20000 || s == 32767) << s; // clipped, never wrapped round
}

TEST(AudiereMix, MonoAtHalfRateFillsBothChannelsForItsDuration)
{
    TempFolder dir;
    const std::string path = dir.File("low.flac");
    ASSERT_TRUE(WriteClip(path, kFlac, Constant(1, 22050, 2205, 12000))); // 0.1 s
    for (bool streaming : {false, true})
    {
        SCOPED_TRACE(streaming ? "streamed" : "whole");
        const std::vector<short> mix = MixedOnDisk(
            dir, [&](const audiere::AudioDevicePtr& device)
            { PlayOut(audiere::OpenSound(device, audiere::OpenSampleSource(path.c_str()), streaming)); });
        // 2205 frames at 22050 become 4410 at 44100. FramesAt() needs the value in both channels,
        // so this also proves that mono reaches left and right. The margin of 2 allows for the
        // resampler's edges.
        EXPECT_NEAR(4410, FramesAt(mix, 12000), 2);
    }
}

} // namespace
