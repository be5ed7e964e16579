/*
 * Checks the float geometry behind drawing and hit tests: rectangles, 2D affine matrices and the
 * boxes around transformed quads. A matrix is given as a, b, c, d, tx, ty and maps a point to (a*x
 * + c*y + tx, b*x + d*y + ty). Expected values are worked out by hand, with a tolerance where
 * rotation or inversion rounds and none where the arithmetic must be exact.
 */
#include "foundation/AffineTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

const float Pi = 3.14159265358979f;

// An eps of 0 demands equal fields, and a NaN in either matrix fails because no comparison with it
// holds.
void ExpectNear(const ph::AffineTransform& m, const ph::AffineTransform& n, float eps = 1e-5f)
{
    EXPECT_NEAR(m.a, n.a, eps);
    EXPECT_NEAR(m.b, n.b, eps);
    EXPECT_NEAR(m.c, n.c, eps);
    EXPECT_NEAR(m.d, n.d, eps);
    EXPECT_NEAR(m.tx, n.tx, eps);
    EXPECT_NEAR(m.ty, n.ty, eps);
}

TEST(Rect, ContainsIncludesEdgesAndRejectsNaN)
{
    // The arguments are x, y, width and height, so the far edges lie at 10 + 30 = 40 and 20 + 40 =
    // 60, and points on them count as inside.
    const ph::Rect r(10, 20, 30, 40);
    const ph::Point inside[] = {{10, 20}, {40, 20}, {10, 60}, {40, 60}, {25, 20}, {40, 30}, {25, 45}};
    for (const ph::Point& p : inside)
        EXPECT_TRUE(r.Contains(p)) << p.x << "," << p.y;
    const ph::Point outside[] = {{9.999f, 30}, {40.001f, 30}, {20, 19.999f}, {20, 60.001f}};
    for (const ph::Point& p : outside)
        EXPECT_FALSE(r.Contains(p)) << p.x << "," << p.y;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each comparison with NaN is false, so the test has to be phrased as "inside if all hold";
    // phrased as "outside if any holds" it would accept this point.
    EXPECT_FALSE(r.Contains(ph::Point(nan, 30)));
    // A rectangle of zero width still contains the points on its line.
    EXPECT_TRUE(ph::Rect(5, 5, 0, 10).Contains(ph::Point(5, 7)));
    EXPECT_EQ(r.Center(), ph::Point(25, 40));
    // The sum is rounded to float: 2^24 + 1 is not representable.
    EXPECT_EQ(ph::Rect(16777216.0f, 0, 1, 0).GetMaxX(), 16777216.0f);
    EXPECT_EQ(ph::ZeroRect, ph::Rect());
}

TEST(AffineTransform, ConcatenationAppliesTheLeftMatrixFirst)
{
    ph::AffineTransform m = ph::AffineTransform::Translation(5, 0);
    // The move comes first: (1, 0) goes to (6, 0) and then turns to (0, 6). In the other order it
    // would end at (5, 1).
    ph::RotateTransform(m, Pi / 2);
    ph::Point p;
    ph::TransformPoint(p, ph::Point(1, 0), m);
    EXPECT_NEAR(p.x, 0, 1e-5);
    EXPECT_NEAR(p.y, 6, 1e-5);

    ph::AffineTransform r;
    ph::RotateTransform(r, Pi / 2);
    ph::TransformPoint(p, ph::Point(1, 0), r);
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, 1, 1e-6);

    // Six different values, so that a swapped pair of fields cannot go unnoticed.
    const ph::AffineTransform sample(2, 3, 4, 5, 6, 7);
    ph::AffineTransform left = ph::AffineTransform::Identity();
    ph::ConcatTransform(left, sample);
    ExpectNear(left, sample, 0);
    ph::AffineTransform right = sample;
    ph::ConcatTransform(right, ph::AffineTransform::Identity());
    ExpectNear(right, sample, 0);

    // N may alias M: M*M of a scale by 2 and a move by 1 is a scale by 4 and a move by 3.
    ph::AffineTransform self(2, 0, 0, 2, 1, 1);
    // The product must be complete before it is stored. The new tx is 1*2 + 1 = 3; with a already
    // overwritten by 4 it would come out as 5.
    ph::ConcatTransform(self, self);
    ExpectNear(self, ph::AffineTransform(4, 0, 0, 4, 3, 3), 0);
}

TEST(AffineTransform, InverseTimesMatrixIsIdentityAlsoInPlace)
{
    ph::AffineTransform m = ph::AffineTransform::Scale(2, 3);
    // An uneven scale followed by a turn fills all four linear fields with different values, so an
    // inverse with b and c mixed up would fail.
    ph::RotateTransform(m, 0.7f);
    ph::ConcatTransform(m, ph::AffineTransform::Translation(-12, 40));
    ph::AffineTransform inverse;
    ph::InvertTransform(inverse, m);
    ph::AffineTransform product = inverse;
    ph::ConcatTransform(product, m);
    ExpectNear(product, ph::AffineTransform::Identity(), 1e-4f);

    ph::AffineTransform inPlace = m;
    ph::InvertTransform(inPlace, inPlace);
    ExpectNear(inPlace, inverse, 0);

    // InvertTransform does not report a zero determinant; the result is simply not finite, and a
    // caller has to check for that.
    ph::AffineTransform singular(0, 0, 0, 0, 1, 1), out;
    ph::InvertTransform(out, singular);
    EXPECT_FALSE(std::isfinite(out.a));
}

// The hit tests' road from a world point to the element's own pixels. The
// world point (30, 50) is tested against an element placed at (10, 20).
TEST(AffineTransform, MapToLocalUndoesTheWorldMatrixOrFindsNoPlace)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        ph::AffineTransform m;
        bool mapped;
        float x, y;
    };
    // Expected values undo the matrix: for "scaled", (30 - 10) / 2 = 10 and (50 - 20) / 4 = 7.5.
    // For "too thin" the determinant is about 1e-43, not zero, but its reciprocal exceeds the
    // largest float, about 3.4e38, so comparing with zero alone would not catch it.
    const Case cases[] = {
        {"moved", ph::AffineTransform(1, 0, 0, 1, 10, 20), true, 20, 30},
        {"scaled", ph::AffineTransform(2, 0, 0, 4, 10, 20), true, 10, 7.5f},
        {"mirrored", ph::AffineTransform(-1, 0, 0, 1, 10, 20), true, -20, 30},
        {"flipped both ways", ph::AffineTransform(-2, 0, 0, -2, 10, 20), true, -10, -15},
        // A quarter turn: local x runs down the screen, local y to the left.
        {"rotated", ph::AffineTransform(0, 1, -1, 0, 10, 20), true, 30, -20},
        {"squashed in x", ph::AffineTransform(0, 0, 0, 1, 10, 20), false, 0, 0},
        {"squashed in y", ph::AffineTransform(1, 0, 0, 0, 10, 20), false, 0, 0},
        {"squashed to a point", ph::AffineTransform(0, 0, 0, 0, 10, 20), false, 0, 0},
        {"squashed onto a slant", ph::AffineTransform(1, 1, 1, 1, 10, 20), false, 0, 0},
        {"too thin to divide by", ph::AffineTransform(1e-38f, 0, 0, 1e-5f, 10, 20), false, 0, 0},
        {"not a number", ph::AffineTransform(nan, 0, 0, 1, 10, 20), false, 0, 0},
        {"infinite", ph::AffineTransform(inf, 0, 0, 1, 10, 20), false, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The -7 values are markers: when there is no local place, the output must be left as it
        // was.
        ph::Vector<float> local(-7, -7);
        ASSERT_EQ(ph::MapToLocal(local, ph::Vector<float>(30, 50), c.m), c.mapped) << c.name;
        if (!c.mapped)
        {
            EXPECT_EQ(local, ph::Vector<float>(-7, -7)) << c.name;
            continue;
        }
        EXPECT_NEAR(local.x, c.x, 1e-5f) << c.name;
        EXPECT_NEAR(local.y, c.y, 1e-5f) << c.name;
        // Mapping the result forward again must return to (30, 50), which checks it independently
        // of the table.
        ph::Vector<float> back;
        ph::TransformPoint(back, local, c.m);
        EXPECT_NEAR(back.x, 30, 1e-4f) << c.name;
        EXPECT_NEAR(back.y, 50, 1e-4f) << c.name;
    }
}

TEST(AffineTransform, QuadAndBoundingRect)
{
    ph::Point quad[4] = {{0, 0}, {10, 0}, {10, 20}, {0, 20}};
    ph::TransformQuad(quad, ph::AffineTransform::Translation(-100, -50));
    const ph::Rect box = ph::BoundingRect(quad);
    EXPECT_EQ(box, ph::Rect(-100, -50, 10, 20));
    // The box lies wholly at negative x, with its right edge at -90; a maximum that started from 0
    // would be wrong here.
    EXPECT_LT(box.GetMaxX(), 0);

    // Turned by 45 degrees, the corners fall at x = 0, sqrt(2), 0 and -sqrt(2), which gives the
    // left edge and the width of 2*sqrt(2).
    ph::Point rotated[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    ph::AffineTransform r;
    ph::RotateTransform(r, Pi / 4);
    ph::TransformQuad(rotated, r);
    const ph::Rect diamond = ph::BoundingRect(rotated);
    EXPECT_NEAR(diamond.GetX(), -std::sqrt(2.0f), 1e-5);
    EXPECT_NEAR(diamond.GetWidth(), 2 * std::sqrt(2.0f), 1e-5);

    const ph::Point same[4] = {{3, 4}, {3, 4}, {3, 4}, {3, 4}};
    EXPECT_EQ(ph::BoundingRect(same), ph::Rect(3, 4, 0, 0));
}

} // namespace
