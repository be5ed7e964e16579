// Decoding, frame timing and the packed picture of Theora movies made by the
// tests themselves.
#include "foundation/FileSystem.h"
#include "tests/framework/TheoraTestMovies.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace movie_test;

namespace
{

// Frame number and the frame index its luma shows, or -1, -1 for no frame.
struct Delivered
{
    int number;
    int shows;
};

Delivered Ask(wf::TheoraVideoClip& clip, float t)
{
    ph::Pointer<wf::VideoFrame> f = clip.GetFrame(t);
    if (!f)
        return {-1, -1};
    const ph::Vector<int> size = clip.GetSize();
    return {static_cast<int>(f->frameNumber), FrameOfLuma(LumaAt(*f, size.x, size.x / 2, size.y / 2))};
}

// Frame 0 is never shown, so a picture under test goes in frame 1, after a
// flat grey frame 0 (a changed picture, so the encoder does not drop it).
sample_movie::Painter AfterAGreyFirstFrame(sample_movie::Painter paint)
{
    return [paint](int frame, int x, int y) { return frame == 0 ? Yuv{128, 128, 128} : paint(frame, x, y); };
}

} // namespace

TEST(TheoraVideoClipTest, FramesComeDueByTheClockAndEachOnce)
{
    ph::Pointer<wf::TheoraVideoClip> clip = ClipOf(FlatMovie(30));
    ASSERT_TRUE(clip->IsValid());
    EXPECT_EQ(clip->GetSize(), ph::Vector<int>(64, 48));
    EXPECT_EQ(clip->GetFpsNumerator(), 25u);
    EXPECT_EQ(clip->GetFpsDenominator(), 1u);
    EXPECT_FALSE(clip->IsFinished());

    // Frame 0 is never handed out: the blank texture shows through the first
    // frame period, and frame 0 is dropped unseen when frame 1 comes due.
    EXPECT_EQ(Ask(*clip, 0.0f).number, -1);
    EXPECT_EQ(Ask(*clip, 0.03f).number, -1);
    Delivered d = Ask(*clip, 0.05f);
    EXPECT_EQ(d.number, 1);
    EXPECT_EQ(d.shows, 1);
    EXPECT_EQ(Ask(*clip, 0.06f).number, -1);
    // One step per frame period up to 1 s: every frame in turn, with its own picture.
    for (int i = 2; i <= 25; ++i)
    {
        d = Ask(*clip, i * 0.04f + 0.001f);
        EXPECT_EQ(d.number, i);
        EXPECT_EQ(d.shows, i);
    }
    d = Ask(*clip, 1.0f);
    EXPECT_EQ(d.number, -1); // frame 25 was handed out already
    // Past the end: the last frame once, then nothing, and the clip is finished.
    EXPECT_EQ(Ask(*clip, 5.0f).number, 29);
    EXPECT_EQ(Ask(*clip, 6.0f).number, -1);
    EXPECT_TRUE(clip->IsFinished());
}

TEST(TheoraVideoClipTest, AClockJumpShowsTheNewestQueuedFrameAndRefills)
{
    ph::Pointer<wf::TheoraVideoClip> clip = ClipOf(FlatMovie(40));
    ASSERT_TRUE(clip->IsValid());
    EXPECT_EQ(Ask(*clip, 0.1f).number, 2);
    // Frames 3..12 are queued; the newest of them is shown, older ones are dropped.
    const Delivered d = Ask(*clip, 1.0f);
    EXPECT_EQ(d.number, 12);
    EXPECT_EQ(d.shows, 12);
    // The queue refilled with the next ten: frame 26 is among them.
    EXPECT_EQ(Ask(*clip, 1.05f).number, 22);
    EXPECT_EQ(Ask(*clip, 1.1f).number, 27);
}

TEST(TheoraVideoClipTest, FrameNumberFollowsTheHeaderFraction)
{
    struct Case
    {
        unsigned num, den;
        float t;
        unsigned expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {25, 1, 0.03f, 0},
        {25, 1, 0.05f, 1},
        {25, 1, 1.0f, 25},
        {30000, 1001, 1.0f, 29},
        {30000, 1001, 0.034f, 1},
        {25, 1, -3.0f, 0},
        {25, 1, std::nanf(""), 0},
        {25, 1, inf, 0xFFFFFFFEu},
        {25, 2, 1.0f, 12},
        // On the boundaries, in single precision: 25 * 0.04f rounds to 1.
        {25, 1, 0.04f, 1},
        {25, 1, 0.08f, 2},
        {25, 1, 0.12f, 3},
    };
    for (const Case& c : cases)
    {
        ph::Pointer<wf::TheoraVideoClip> clip = ClipOf(FlatMovie(2, c.num, c.den));
        ASSERT_TRUE(clip->IsValid()) << c.num << "/" << c.den;
        EXPECT_EQ(clip->FrameNumberAt(c.t), c.expected) << c.num << "/" << c.den << " at " << c.t;
    }
}

TEST(TheoraVideoClipTest, DroppedFramesKeepTheirTimeSlot)
{
    // Source frame 3 is followed by two dropped (empty) packets: the frames
    // after them keep their own times.
    MovieFormat f = Format(8);
    f.duplicateAfter = 3;
    f.duplicates = 2;
    ph::Pointer<wf::TheoraVideoClip> clip = ClipOf(sample_movie::EncodeMovie(f, FlatFrames()));
    ASSERT_TRUE(clip->IsValid());
    const int expectedShows[] = {-1, 1, 2, 3, -1, -1, 4, 5, 6, 7};
    for (int n = 0; n < 10; ++n)
    {
        const Delivered d = Ask(*clip, n * 0.04f + 0.001f);
        EXPECT_EQ(d.shows, expectedShows[n]) << "at frame time " << n;
        if (d.number >= 0)
        {
            EXPECT_EQ(d.number, n);
        }
    }
}

TEST(TheoraVideoClipTest, AnOddPictureInsideTheFrameIsCutAtItsOffset)
{
    MovieFormat f = Format(2);
    f.picWidth = 50;
    f.picHeight = 37;
    f.picX = 6;
    f.picY = 5;
    // Luma in bands of 10 columns, Cb split between rows, Cr between columns.
    const sample_movie::Painter paint = [](int, int x, int y)
    {
        return Yuv{static_cast<unsigned char>(40 + 40 * (x / 10)),
                   static_cast<unsigned char>(y < 18 ? 60 : 190),
                   static_cast<unsigned char>(x < 25 ? 70 : 180)};
    };
    ph::Pointer<wf::TheoraVideoClip> clip = ClipOf(sample_movie::EncodeMovie(f, AfterAGreyFirstFrame(paint)));
    ASSERT_TRUE(clip->IsValid());
    ASSERT_EQ(clip->GetSize(), ph::Vector<int>(50, 37));
    ph::Pointer<wf::VideoFrame> frame = clip->GetFrame(0.05f); // frame 1
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->count, 50 * 37);
    const int probes[][2] = {{4, 4}, {15, 10}, {34, 30}, {49, 36}, {0, 36}, {49, 0}, {22, 8}};
    for (const auto& p : probes)
    {
        const Yuv want = paint(0, p[0], p[1]);
        EXPECT_NEAR(LumaAt(*frame, 50, p[0], p[1]), want.y, 8) << p[0] << "," << p[1];
        EXPECT_NEAR(CbAt(*frame, 50, p[0], p[1]), want.cb, 8) << p[0] << "," << p[1];
        EXPECT_NEAR(CrAt(*frame, 50, p[0], p[1]), want.cr, 8) << p[0] << "," << p[1];
    }
}

TEST(TheoraVideoClipTest, ChromaIsSampledAtEachPixelFormatsOwnResolution)
{
    for (th_pixel_fmt format : {TH_PF_420, TH_PF_422, TH_PF_444})
    {
        MovieFormat f = Format(2);
        f.pixelFormat = format;
        const sample_movie::Painter paint = [](int, int x, int y)
        {
            return Yuv{128, static_cast<unsigned char>(y < 24 ? 60 : 200),
                       static_cast<unsigned char>(x < 32 ? 60 : 200)};
        };
        ph::Pointer<wf::TheoraVideoClip> clip =
            ClipOf(sample_movie::EncodeMovie(f, AfterAGreyFirstFrame(paint)));
        ASSERT_TRUE(clip->IsValid()) << format;
        ph::Pointer<wf::VideoFrame> frame = clip->GetFrame(0.05f); // frame 1
        ASSERT_TRUE(frame);
        for (const auto& p :
             {std::make_pair(12, 10), std::make_pair(52, 10), std::make_pair(12, 40), std::make_pair(52, 40)})
        {
            const Yuv want = paint(0, p.first, p.second);
            EXPECT_NEAR(CbAt(*frame, 64, p.first, p.second), want.cb, 8)
                << format << " " << p.first << "," << p.second;
            EXPECT_NEAR(CrAt(*frame, 64, p.first, p.second), want.cr, 8)
                << format << " " << p.first << "," << p.second;
        }
    }
}

TEST(TheoraVideoClipTest, OnlyTheFirstTheoraStreamPlays)
{
    MovieFormat f = Format(12);
    // A changing picture: the encoder codes an unchanged one as a dropped frame.
    const auto flat = [](int y) {
        return [y](int frame, int, int) { return Yuv{static_cast<unsigned char>(y + 4 * frame), 128, 128}; };
    };
    struct Case
    {
        const char* name;
        std::vector<sample_movie::StreamPages> streams;
    };
    MovieFormat shorter = Format(5);
    const Case cases[] = {
        {"another stream first",
         {sample_movie::OtherStream(7, "\x01vorbis", 20), sample_movie::EncodeTheora(f, 9, flat(60))}},
        {"two Theora streams",
         {sample_movie::EncodeTheora(f, 3, flat(60)), sample_movie::EncodeTheora(shorter, 4, flat(200))}},
        {"a late second Theora stream",
         {sample_movie::EncodeTheora(f, 4, flat(60)), sample_movie::OtherStream(5, "\x80theora", 30)}},
    };
    for (const Case& c : cases)
    {
        ph::Pointer<wf::TheoraVideoClip> clip = ClipOf(sample_movie::Multiplex(c.streams));
        ASSERT_TRUE(clip->IsValid()) << c.name;
        int frames = 0;
        for (int n = 0; n < 20; ++n)
        {
            ph::Pointer<wf::VideoFrame> frame = clip->GetFrame(n * 0.04f + 0.001f);
            if (!frame)
                continue;
            ++frames;
            EXPECT_EQ(frame->frameNumber, static_cast<uint32_t>(n)) << c.name;
            EXPECT_NEAR(LumaAt(*frame, 64, 30, 20), 60 + 4 * n, 3) << c.name;
        }
        EXPECT_EQ(frames, 11) << c.name; // frames 1 to 11: frame 0 is never shown
        EXPECT_TRUE(clip->IsFinished()) << c.name;
    }
}

TEST(TheoraVideoClipTest, PackingStepsRowsByEachPlanesStrideEvenWhenNegative)
{
    // A 4x4 picture at (1, 1) of a 6x6 frame, 4:2:0, stored bottom-up.
    unsigned char y[36], cb[9], cr[9];
    for (int i = 0; i < 36; ++i)
        y[i] = static_cast<unsigned char>(i);
    for (int i = 0; i < 9; ++i)
    {
        cb[i] = static_cast<unsigned char>(100 + i);
        cr[i] = static_cast<unsigned char>(200 + i);
    }
    th_ycbcr_buffer planes;
    // Top row last in memory: data points at the top row, stride steps backwards.
    planes[0] = {6, 6, -6, y + 30};
    planes[1] = {3, 3, -3, cb + 6};
    planes[2] = {3, 3, -3, cr + 6};
    wf::VideoFrame frame(16, 0);
    ASSERT_TRUE(wf::TheoraVideoClip::PackFrame(planes, 1, 1, 4, 4, 1, 1, &frame));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            const int fy = r + 1, fx = c + 1;
            const unsigned wantY = y[30 - fy * 6 + fx];
            const unsigned wantCb = cb[6 - (fy / 2) * 3 + fx / 2], wantCr = cr[6 - (fy / 2) * 3 + fx / 2];
            EXPECT_EQ(frame.buffer[r * 4 + c], wantY << 16 | wantCb << 8 | wantCr) << r << "," << c;
        }
}

TEST(TheoraVideoClipTest, PackingRefusesPlanesOrFramesSmallerThanThePicture)
{
    testing_support::TestLog log;
    EngineContext::logVerbosity = 1;
    unsigned char y[64] = {}, c[16] = {};
    th_ycbcr_buffer planes;
    planes[0] = {8, 8, 8, y};
    planes[1] = {4, 4, 4, c};
    planes[2] = {4, 4, 4, c};
    wf::VideoFrame small(63, 0), fits(64, 0);
    EXPECT_FALSE(wf::TheoraVideoClip::PackFrame(planes, 0, 0, 8, 8, 1, 1, &small));
    EXPECT_FALSE(wf::TheoraVideoClip::PackFrame(planes, 1, 0, 8, 8, 1, 1, &fits)); // runs off the right edge
    EXPECT_FALSE(
        wf::TheoraVideoClip::PackFrame(planes, 0, 0, 8, 8, 0, 0, &fits)); // chroma too small for 4:4:4
    planes[2].data = nullptr;
    EXPECT_FALSE(wf::TheoraVideoClip::PackFrame(planes, 0, 0, 8, 8, 1, 1, &fits));
    const std::string text = log.Text();
    EXPECT_NE(text.find("WARN : Movie picture 8x8 does not fit its frame buffer of 63 words; skipped"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("WARN : Movie picture 8x8 at (1, 0) does not fit the decoded planes; skipped"),
              std::string::npos)
        << text;
    EngineContext::logVerbosity = 0;
}

TEST(TheoraVideoClipTest, ConvertFrameUsesFullRangeTablesAndKeepsTheFourthByte)
{
    // Words Y << 16 | Cb << 8 | Cr; expected bytes B, G, R from the tables
    // TR[255] = 11395, TR[0] = -11484, TB[0] = -14515, TGb[0] = 2819,
    // TGr[255] = -5804, TGr[0] = 5850 (each >> 6, arithmetic).
    wf::VideoFrame frame(4, 0);
    frame.buffer[0] = 0u << 16 | 0u << 8 | 255u;     // R 178
    frame.buffer[1] = 230u << 16 | 0u << 8 | 255u;   // B 3, G 183
    frame.buffer[2] = 200u << 16 | 128u << 8 | 0u;   // R 20, G 291 -> 255, B 200
    frame.buffer[3] = 100u << 16 | 128u << 8 | 128u; // grey stays grey
    unsigned int buffer[2 * 3];
    for (unsigned int& p : buffer)
        p = 0xAA000000u | 0x123456u;
    wf::TheoraVideoClip::ConvertFrame(frame, 2, 2, buffer, 3);
    const unsigned int expected[] = {0xAA000000u | 178u << 16,
                                     0xAA000000u | 255u << 16 | 183u << 8 | 3u,
                                     0xAA123456u, // beyond the picture: untouched
                                     0xAA000000u | 20u << 16 | 255u << 8 | 200u,
                                     0xAA000000u | 100u << 16 | 100u << 8 | 100u,
                                     0xAA123456u};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(buffer[i], expected[i]) << i;
}

TEST(TheoraVideoClipTest, DecodeToWritesTheDuePictureOnlyIntoABufferThatHoldsIt)
{
    testing_support::TestLog log;
    EngineContext::logVerbosity = 1;
    ph::Pointer<wf::TheoraVideoClip> clip = ClipOf(FlatMovie(5));
    ASSERT_TRUE(clip->IsValid());
    std::vector<unsigned int> buffer(70 * 48, 0xFF000000u);
    // Too short by one pixel, and rows narrower than the picture: left alone, nothing consumed.
    clip->DecodeTo(0.05f, buffer.data(), 70, 69 * 47 + 63);
    clip->DecodeTo(0.05f, buffer.data(), 63, buffer.size());
    clip->DecodeTo(0.05f, nullptr, 70, buffer.size());
    // Frame 0's time: nothing is written into a buffer that holds it either.
    clip->DecodeTo(0.0f, buffer.data(), 70, buffer.size());
    for (unsigned int p : buffer)
        ASSERT_EQ(p, 0xFF000000u);
    EXPECT_NE(log.Text().find("WARN : Movie picture 64x48 does not fit a buffer of"), std::string::npos);

    clip->DecodeTo(0.05f, buffer.data(), 70, 70 * 47 + 64);
    const int grey = LumaOf(1);
    EXPECT_NEAR(static_cast<int>(buffer[70 * 47 + 63] & 0xFF), grey, 3);
    EXPECT_EQ(buffer[70 * 47 + 63] >> 24, 0xFFu);
    EXPECT_EQ(buffer[64], 0xFF000000u); // the row's tail beyond the picture
    // Nothing new at the same frame time: the buffer keeps what it has.
    buffer[0] = 0;
    clip->DecodeTo(0.06f, buffer.data(), 70, buffer.size());
    EXPECT_EQ(buffer[0], 0u);
    clip->DecodeTo(0.09f, buffer.data(), 70, buffer.size());
    EXPECT_NEAR(static_cast<int>(buffer[0] & 0xFF), LumaOf(2), 3);
    EngineContext::logVerbosity = 0;
}

TEST(TheoraVideoClipTest, TheSampleMovieDecodesWholeFromAReaderThatReadsAllOrNothing)
{
    // The committed movie is a little over one read chunk: an archive
    // entry's reader would give nothing for a full chunk at its tail.
    ph::FileSystem::Instance()->SetBasePath(std::string(MORVEX_SOURCE_DIR) + "/");
    ph::IInputStream* raw = ph::FileSystem::Instance()->OpenInput("data/movies/colour_bars.ogv");
    ph::FileSystem::Instance()->SetBasePath("");
    ASSERT_NE(raw, nullptr);
    ph::Pointer<ph::IInputStream> file(raw, ph::Adopt);
    std::string bytes(static_cast<size_t>(file->GetSize()), '\0');
    ASSERT_EQ(file->Read(&bytes[0], static_cast<unsigned>(bytes.size())), bytes.size());
    ASSERT_GT(bytes.size(), static_cast<size_t>(wf::TheoraVideoClip::kReadChunk));
    ASSERT_NE(bytes.size() % wf::TheoraVideoClip::kReadChunk, 0u);

    ph::Pointer<wf::TheoraVideoClip> clip = ClipOf(bytes);
    ASSERT_TRUE(clip->IsValid());
    EXPECT_EQ(clip->GetSize(), ph::Vector<int>(160, 96));
    int frames = 0;
    int lastNumber = -1;
    int firstBarLuma[2] = {0, 0};
    for (int n = 0; n < 30; ++n)
    {
        ph::Pointer<wf::VideoFrame> frame = clip->GetFrame(n * 0.04f + 0.001f);
        if (!frame)
            continue;
        ++frames;
        lastNumber = static_cast<int>(frame->frameNumber);
        if (n == 1 || n == 6)
            firstBarLuma[n == 6] = LumaAt(*frame, 160, 10, 48);
    }
    EXPECT_EQ(frames, 24); // frames 1 to 24: frame 0 is never shown
    EXPECT_EQ(lastNumber, 24);
    // 20-pixel bars moving 4 pixels a frame: at frame 1 the first bar is still at
    // the probe, five frames later the second one is.
    EXPECT_NEAR(firstBarLuma[0], 180, 6);
    EXPECT_NEAR(firstBarLuma[1], 168, 6);
}
