/*
 * Exercises clipping as plain data, with no device or engine. One test passes a rectangle and its
 * on/off state between two clipper objects; the other runs a table of layout rectangles through
 * the scaling function and compares all four resulting fields in whole pixels.
 */
#include "render/ClipRect.h"
#include "render/RenderClipper.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace
{

TEST(RenderClipper, SetResetAndAssign)
{
    pr::RenderClipper a, b;
    EXPECT_FALSE(a.IsClipping());
    a.SetClippingRect(1, 2, 3, 4);
    EXPECT_TRUE(a.IsClipping());
    a.ResetClippingRect();
    EXPECT_FALSE(a.IsClipping());
    EXPECT_EQ(a.GetClipWidth(), 3); // the rectangle is kept

    b.SetClippingRect(9, 9, 9, 9);
    b.AssignClippingRect(a); // from a disabled clipper: off, rectangle copied
    EXPECT_FALSE(b.IsClipping());
    EXPECT_EQ(b.GetClipX(), 1);
    EXPECT_EQ(b.GetClipY(), 2);
    EXPECT_EQ(b.GetClipWidth(), 3);
    EXPECT_EQ(b.GetClipHeight(), 4);

    // Being switched off by the assignment above does not stick: copying from a clipper that is on
    // turns b on again.
    a.SetClippingRect(5, 6, 7, 8);
    b.AssignClippingRect(a);
    EXPECT_TRUE(b.IsClipping());
    EXPECT_EQ(b.GetClipHeight(), 8);
}

TEST(ClipRect, ScaledAndNormalised)
{
    // Fractions are cut, so y 10 at 0.75 is 7.5 and gives 7. A negative extent turns positive and
    // moves the origin by its size: x 10 with width -20 at half scale gives x 15 and width 10.
    // Results outside int stop at its limit: INT_MAX moved by 1 stays INT_MAX. A NaN scale yields
    // 0 for both x and width.
    const struct
    {
        int x, y, w, h;
        float sx, sy;
        pr::ClipRect expected;
    } cases[] = {
        {10, 10, 100, 100, 1.0f, 1.0f, {10, 10, 100, 100}},
        {10, 10, 100, 100, 0.5f, 0.75f, {5, 7, 50, 75}},
        {100, 50, -40, 20, 1.0f, 1.0f, {140, 50, 40, 20}},
        {100, 50, 40, -20, 1.0f, 1.0f, {100, 70, 40, 20}},
        {10, 10, -20, -4, 0.5f, 0.5f, {15, 7, 10, 2}},
        {-5, -5, 10, 10, 2.0f, 2.0f, {-10, -10, 20, 20}},
        {INT_MAX, 0, -1, 1, 1.0f, 1.0f, {INT_MAX, 0, 1, 1}},
        {INT_MIN, 0, INT_MIN, 1, 1.0f, 1.0f, {0, 0, INT_MAX, 1}},
        {INT_MAX, 0, 10, 10, 4.0f, 1.0f, {INT_MAX, 0, 40, 10}},
        {1, 1, 1, 1, NAN, 1.0f, {0, 1, 0, 1}},
        // A 1366 x 768 window over the 1920 x 1080 layout: products in single
        // precision, so the whole layout covers the whole window.
        {0, 0, 1920, 1080, 1366.0f / 1920, 768.0f / 1080, {0, 0, 1366, 768}},
        {960, 540, 960, 540, 1366.0f / 1920, 768.0f / 1080, {683, 384, 683, 384}},
    };
    for (const auto& c : cases)
    {
        const pr::ClipRect r = pr::ScaleClipRect(c.x, c.y, c.w, c.h, c.sx, c.sy);
        EXPECT_EQ(r.x, c.expected.x) << c.x << "," << c.y << "," << c.w << "," << c.h;
        EXPECT_EQ(r.y, c.expected.y) << c.x << "," << c.y << "," << c.w << "," << c.h;
        EXPECT_EQ(r.width, c.expected.width) << c.x << "," << c.y << "," << c.w << "," << c.h;
        EXPECT_EQ(r.height, c.expected.height) << c.x << "," << c.y << "," << c.w << "," << c.h;
    }
}

} // namespace
