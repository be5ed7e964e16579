// Movies that are missing, cut short, damaged or out of range: each gives a
// log line and a clip that decodes nothing or what survives, never a crash or
// a hang. Run under the sanitizers.
#include "foundation/FileSystem.h"
#include "tests/framework/TheoraTestMovies.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

using namespace movie_test;

namespace
{

// Plays the clip through two seconds of clock and the colour conversion;
// returns the number of pictures handed out, checking their order and size.
int Drain(wf::TheoraVideoClip& clip)
{
    const ph::Vector<int> size = clip.GetSize();
    std::vector<unsigned int> pixels(static_cast<size_t>(size.x > 0 ? size.x : 1) *
                                     (size.y > 0 ? size.y : 1));
    int frames = 0;
    long last = -1;
    for (int step = 0; step <= 60; ++step)
    {
        ph::Pointer<wf::VideoFrame> frame = clip.GetFrame(step * 0.035f);
        if (!frame)
            continue;
        ++frames;
        EXPECT_GT(static_cast<long>(frame->frameNumber), last);
        last = frame->frameNumber;
        EXPECT_EQ(frame->count, size.x * size.y);
        wf::TheoraVideoClip::ConvertFrame(*frame, size.x, size.y, pixels.data(), size.x);
    }
    clip.DecodeTo(3.0f, pixels.data(), size.x, pixels.size());
    return frames;
}

// A stream that claims more is to come but never gives another byte.
class StalledStream : public ph::IInputStream
{
public:
    explicit StalledStream(const std::string& start) : m_bytes(start) {}
    unsigned Read(void* buffer, unsigned count) override
    {
        const size_t n = m_at < m_bytes.size() ? std::min<size_t>(count, m_bytes.size() - m_at) : 0;
        std::memcpy(buffer, m_bytes.data() + m_at, n);
        m_at += n;
        return static_cast<unsigned>(n);
    }
    int GetSize() override { return -1; }
    bool Seek(int) override { return false; }
    const void* GetData() override { return nullptr; }
    int Tell() override { return static_cast<int>(m_at); }
    bool IsEOF() override { return false; }

private:
    std::string m_bytes;
    size_t m_at = 0;
};

} // namespace

TEST(TheoraDamagedMovieTest, OpenNamesTheFileThatIsMissingOrHasNoVideo)
{
    testing_support::TestLog log;
    EngineContext::logVerbosity = 1;
    testing_support::TempFolder folder(true);
    folder.Write("good.ogv", FlatMovie(3));
    folder.Write("sound_only.ogg", sample_movie::Multiplex({sample_movie::OtherStream(2, "\x01vorbis", 4)}));
    folder.Write("junk.ogv", std::string(20000, 'x'));
    folder.Write("empty.ogv", "");

    ph::Pointer<wf::VideoClip> good = wf::TheoraVideoClip::Open("good.ogv");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->GetSize(), ph::Vector<int>(64, 48));
    EXPECT_FALSE(wf::TheoraVideoClip::Open("missing.ogv"));
    EXPECT_FALSE(wf::TheoraVideoClip::Open("sound_only.ogg"));
    EXPECT_FALSE(wf::TheoraVideoClip::Open("junk.ogv"));
    EXPECT_FALSE(wf::TheoraVideoClip::Open("empty.ogv"));
    const std::string text = log.Text();
    EXPECT_NE(text.find("WARN : Can't open movie file: missing.ogv"), std::string::npos) << text;
    EXPECT_NE(text.find("ERROR: Theora stream not found in file: sound_only.ogg"), std::string::npos) << text;
    EXPECT_NE(text.find("ERROR: Theora stream not found in file: junk.ogv"), std::string::npos) << text;
    EXPECT_NE(text.find("ERROR: Theora stream not found in file: empty.ogv"), std::string::npos) << text;
    EngineContext::logVerbosity = 0;
}

TEST(TheoraDamagedMovieTest, HeadersCutShortGiveAnInvalidClipWithALogLine)
{
    testing_support::TestLog log;
    EngineContext::logVerbosity = 1;
    const std::string movie = FlatMovie(4);
    const std::vector<size_t> pages = PageOffsets(movie);
    ASSERT_GE(pages.size(), 4u); // three header pages, then video
    // Every cut inside the three header pages.
    for (size_t cut = 0; cut < pages[3]; ++cut)
    {
        ph::Pointer<wf::TheoraVideoClip> clip = ClipOf(movie.substr(0, cut));
        EXPECT_FALSE(clip->IsValid()) << cut;
        EXPECT_TRUE(clip->IsFinished());
        EXPECT_FALSE(clip->GetFrame(1.0f));
        EXPECT_EQ(clip->GetSize(), ph::Vector<int>(0, 0));
    }
    EXPECT_NE(log.Text().find("WARN : Movie headers are damaged or incomplete"), std::string::npos);
    // Headers whole, no video: valid, finished, nothing to show.
    ph::Pointer<wf::TheoraVideoClip> clip = ClipOf(movie.substr(0, pages[3]));
    EXPECT_TRUE(clip->IsValid());
    EXPECT_TRUE(clip->IsFinished());
    EXPECT_EQ(Drain(*clip), 0);
    EngineContext::logVerbosity = 0;
}

TEST(TheoraDamagedMovieTest, AMovieCutAnywhereInItsVideoPlaysWhatItHolds)
{
    const std::string movie = FlatMovie(12);
    const std::vector<size_t> pages = PageOffsets(movie);
    int previous = 0;
    for (size_t cut = pages[3]; cut <= movie.size(); cut += 7)
    {
        ph::Pointer<wf::TheoraVideoClip> clip = ClipOf(movie.substr(0, cut));
        ASSERT_TRUE(clip->IsValid()) << cut;
        const int frames = Drain(*clip);
        EXPECT_GE(frames, previous) << cut; // a longer file never plays fewer frames
        EXPECT_LE(frames, 11);
        previous = frames;
    }
    EXPECT_EQ(Drain(*ClipOf(movie)), 11); // frames 1 to 11: frame 0 is never shown
}

TEST(TheoraDamagedMovieTest, RandomlyDamagedMoviesNeverCrashOrHang)
{
    testing_support::TestLog log;
    EngineContext::logVerbosity = 1;
    MovieFormat f = Format(16);
    f.picWidth = 45;
    f.picHeight = 31;
    f.picX = 3;
    f.picY = 9;
    const std::string movie = sample_movie::EncodeMovie(
        f,
        [](int frame, int x, int y)
        {
            return sample_movie::Yuv{static_cast<unsigned char>((x * 5 + frame * 9) & 0xFF),
                                     static_cast<unsigned char>(y * 7),
                                     static_cast<unsigned char>(x * 3 + y)};
        });
    const std::vector<size_t> pages = PageOffsets(movie);
    std::mt19937 random(1234);
    for (int trial = 0; trial < 300; ++trial)
    {
        std::string damaged = movie;
        const int hits = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < hits; ++i)
            damaged[random() % damaged.size()] = static_cast<char>(random());
        // Half the trials stamp the pages' checksums again, so that the damage
        // gets past the page layer into the headers and pictures.
        if (trial % 2)
            for (size_t offset : PageOffsets(damaged))
                RestampPage(damaged, offset);
        ph::Pointer<wf::TheoraVideoClip> clip = ClipOf(damaged.substr(0, damaged.size() - random() % 64));
        if (clip->IsValid())
        {
            EXPECT_LE(clip->GetSize().x, static_cast<int>(wf::TheoraVideoClip::kMaxFrameSide));
            Drain(*clip);
        }
    }
    // A video packet marked as a header cannot be decoded: it is reported
    // and skipped, and the pictures after it keep their times.
    std::string bad = movie;
    bad[BodyOf(bad, pages[4])] = static_cast<char>(0xFF);
    RestampPage(bad, pages[4]);
    ph::Pointer<wf::TheoraVideoClip> clip = ClipOf(bad);
    ASSERT_TRUE(clip->IsValid());
    std::vector<uint32_t> numbers;
    for (int n = 0; n < 20; ++n)
        if (ph::Pointer<wf::VideoFrame> frame = clip->GetFrame(n * 0.04f + 0.001f))
            numbers.push_back(frame->frameNumber);
    // Frame 0 comes with frame 1's time, as the newest picture due then.
    EXPECT_EQ(numbers, (std::vector<uint32_t>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_NE(log.Text().find("WARN : Movie picture 1 could not be decoded ("), std::string::npos);
    EngineContext::logVerbosity = 0;
}

TEST(TheoraDamagedMovieTest, AStreamThatStopsGivingBytesEndsTheMovie)
{
    const std::string movie = FlatMovie(6);
    const std::vector<size_t> pages = PageOffsets(movie);
    ph::Pointer<ph::IInputStream> stalled(new StalledStream(movie.substr(0, pages.back())), ph::Adopt);
    ph::Pointer<wf::TheoraVideoClip> clip(new wf::TheoraVideoClip(stalled.get()), ph::Adopt);
    ASSERT_TRUE(clip->IsValid());
    EXPECT_TRUE(clip->IsFinished());
    EXPECT_EQ(Drain(*clip), 4); // frames 1 to 4 of the pages it gave
    ph::Pointer<wf::TheoraVideoClip> none(new wf::TheoraVideoClip(nullptr), ph::Adopt);
    EXPECT_FALSE(none->IsValid());
}

TEST(TheoraDamagedMovieTest, HeaderValuesOutOfRangeAreRefused)
{
    // Fields of the first header packet: "\x80theora", version (3 bytes),
    // width and height in macroblocks (16 bits each), picture width and
    // height (24 bits each), picture offsets (8 bits each), frame rate
    // numerator and denominator (32 bits each).
    struct Patch
    {
        const char* name;
        size_t at;
        std::vector<unsigned char> bytes;
        const char* logged;
    };
    const Patch patches[] = {
        {"huge frame", 10, {0x0F, 0xA0, 0x0F, 0xA0, 0x00, 0xFA, 0x00, 0x00, 0xFA, 0x00}, "frame 64000x64000"},
        {"wide frame", 10, {0x01, 0x01, 0x00, 0x03, 0x00, 0x10, 0x10, 0x00, 0x00, 0x30}, "frame 4112x48"},
        {"empty picture", 14, {0, 0, 0, 0, 0, 0}, "frame 64x48, picture 0x0"},
        // The decoder library itself refuses these as not Theora.
        {"no frame rate numerator", 22, {0, 0, 0, 0}, nullptr},
        {"no frame rate denominator", 26, {0, 0, 0, 0}, nullptr},
    };
    const std::string movie = FlatMovie(3);
    testing_support::TestLog log; // one log file a process
    EngineContext::logVerbosity = 1;
    for (const Patch& p : patches)
    {
        std::string patched = movie;
        const size_t body = BodyOf(patched, 0);
        for (size_t i = 0; i < p.bytes.size(); ++i)
            patched[body + p.at + i] = static_cast<char>(p.bytes[i]);
        RestampPage(patched, 0);
        ph::Pointer<wf::TheoraVideoClip> clip = ClipOf(patched);
        EXPECT_FALSE(clip->IsValid()) << p.name;
        EXPECT_EQ(clip->GetSize(), ph::Vector<int>(0, 0)) << p.name;
        EXPECT_FALSE(clip->GetFrame(1.0f)) << p.name;
        if (p.logged)
        {
            EXPECT_NE(log.Text().find(std::string("WARN : Movie header out of range: ") + p.logged),
                      std::string::npos)
                << p.name << "\n"
                << log.Text();
        }
    }
    EngineContext::logVerbosity = 0;
}
