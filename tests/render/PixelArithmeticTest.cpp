/*
 * Checks video frame conversion and alpha merging on small buffers in memory. Each test fills a
 * destination with a known byte, runs one routine and compares the result with values worked out
 * beforehand. At picks one pixel out of a destination. CodedAlpha builds sources whose values tell
 * which pixel they came from, so a wrong mapping shows as a wrong number.
 */
#include "render/AlphaMerge.h"
#include "render/VideoFrame.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct Bgra
{
    int b, g, r, a;
};

// The width is the row length of the buffer, padding included, not that of the image in it. Pixel
// (3, 1) at width 4 starts at byte (1 * 4 + 3) * 4 = 28.
Bgra At(const std::vector<unsigned char>& p, int width, int x, int y)
{
    const unsigned char* q = &p[(y * width + x) * 4];
    return Bgra{q[0], q[1], q[2], q[3]};
}

TEST(VideoFrame, StudioRangeWordsConvertAndAlphaStays)
{
    // Each word: byte 0 Cr, byte 1 Cb, byte 2 Y.
    const struct
    {
        // 0x00515AF0 splits into Cr 0xF0 = 240, Cb 0x5A = 90 and Y 0x51 = 81, which is pure red.
        // With both colour bytes at 128, Y 16 gives black and Y 235 gives white.
        uint32_t word;
        int r, g, b;
    } cases[] = {
        {0x00108080, 0, 0, 0},   {0x00EB8080, 255, 255, 255},
        {0x00515AF0, 255, 0, 0}, {0x00FFFFFF, 255, 125, 255}, // clamped
        {0x00000000, 0, 135, 0},
    };
    for (const auto& c : cases)
    {
        std::vector<unsigned char> px(4, 0xFF);
        ASSERT_TRUE(pr::ConvertVideoFrame(&c.word, 1, 1, 1, px.data(), 1));
        const Bgra p = At(px, 1, 0, 0);
        EXPECT_EQ(p.r, c.r) << std::hex << c.word;
        EXPECT_EQ(p.g, c.g) << std::hex << c.word;
        EXPECT_EQ(p.b, c.b) << std::hex << c.word;
        EXPECT_EQ(p.a, 0xFF);
    }
}

TEST(VideoFrame, RowsSkipTheSurfacePaddingAndShortFramesAreRefused)
{
    const std::vector<uint32_t> frame(6, 0x00EB8080); // 3x2 white
    // The surface is 4 pixels wide for a 3 pixel image, so column 3 of both rows is padding and
    // must keep 0x11.
    std::vector<unsigned char> px(4 * 2 * 4, 0x11);
    ASSERT_TRUE(pr::ConvertVideoFrame(frame.data(), frame.size(), 3, 2, px.data(), 4));
    for (int y = 0; y < 2; ++y)
    {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(At(px, 4, x, y).r, 255) << x << "," << y;
        EXPECT_EQ(At(px, 4, 3, y).r, 0x11) << "padding column touched in row " << y;
        EXPECT_EQ(At(px, 4, 3, y).a, 0x11);
    }

    std::vector<unsigned char> untouched(4 * 2 * 4, 0x22);
    // One word short of 3 * 2 = 6, a surface narrower than the image (2 < 3), no source and a zero
    // width are each refused with the 0x22 fill left whole.
    EXPECT_FALSE(pr::ConvertVideoFrame(frame.data(), 5, 3, 2, untouched.data(), 4));
    EXPECT_FALSE(pr::ConvertVideoFrame(frame.data(), 6, 3, 2, untouched.data(), 2));
    EXPECT_FALSE(pr::ConvertVideoFrame(nullptr, 6, 3, 2, untouched.data(), 4));
    EXPECT_FALSE(pr::ConvertVideoFrame(frame.data(), 6, 0, 2, untouched.data(), 4));
    EXPECT_EQ(untouched, std::vector<unsigned char>(4 * 2 * 4, 0x22));
}

// An alpha image whose red byte encodes its own column and row.
std::vector<unsigned char> CodedAlpha(int w, int h)
{
    // The code y * 16 + x is unique while both sides are at most 16. The other bytes stay 0, so
    // reading the wrong one would give alpha 0.
    std::vector<unsigned char> p(w * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[(y * w + x) * 4 + 2] = static_cast<unsigned char>(y * 16 + x);
    return p;
}

TEST(AlphaMerge, AlphaComesFromTheRedByteOfTheScaledSource)
{
    // A 4x4 colour with a 2x2 alpha maps in 2x2 blocks.
    std::vector<unsigned char> colour(4 * 4 * 4, 0x33);
    const std::vector<unsigned char> alpha = CodedAlpha(2, 2);
    pr::MergeAlphaPixels(colour.data(), 4, 4, alpha.data(), 2, 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const Bgra p = At(colour, 4, x, y);
            // Pixel (3, 2) takes source pixel (1, 1), coded 1 * 16 + 1 = 17.
            EXPECT_EQ(p.a, (y / 2) * 16 + x / 2) << x << "," << y;
            EXPECT_EQ(p.b, 0x33);
            EXPECT_EQ(p.g, 0x33);
            EXPECT_EQ(p.r, 0x33);
        }
}

TEST(AlphaMerge, SidesThatAreNotPowersOfTwoKeepAlphaOnTheRightPixel)
{
    // With equal sizes every pixel takes its own alpha; float stepping by 1/W
    // drifts off by one on sides like 3, 5, 6, 7, 10, 100.
    for (int w : {3, 5, 6, 7, 10, 100})
        for (int h : {3, 7, 100})
        {
            std::vector<unsigned char> colour(w * h * 4, 0);
            std::vector<unsigned char> alpha(w * h * 4, 0);
            // The code repeats every 251 pixels, which is more than the widest row, so a slip by
            // one column or one row still changes it.
            for (int i = 0; i < w * h; ++i)
                alpha[i * 4 + 2] = static_cast<unsigned char>(i % 251);
            pr::MergeAlphaPixels(colour.data(), w, h, alpha.data(), w, h);
            int wrong = 0;
            for (int i = 0; i < w * h; ++i)
                wrong += colour[i * 4 + 3] != static_cast<unsigned char>(i % 251);
            EXPECT_EQ(wrong, 0) << w << "x" << h;
        }
    // Shrinking 6 -> 3 columns takes every second source column.
    std::vector<unsigned char> colour(3 * 1 * 4, 0);
    const std::vector<unsigned char> alpha = CodedAlpha(6, 1);
    pr::MergeAlphaPixels(colour.data(), 3, 1, alpha.data(), 6, 1);
    EXPECT_EQ(At(colour, 3, 0, 0).a, 0);
    EXPECT_EQ(At(colour, 3, 1, 0).a, 2);
    EXPECT_EQ(At(colour, 3, 2, 0).a, 4);
}

} // namespace
