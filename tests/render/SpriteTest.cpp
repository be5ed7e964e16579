/*
 * Checks the quads that sprites and animations submit, their pixel hit tests and the stepping of
 * frames, with a recording engine and fake textures in place of a device. A test draws, then reads
 * position, texture coordinates or colour from the last recorded quad. Corners run clockwise on
 * screen from the top left: 0 top left, 1 top right, 2 bottom right, 3 bottom left. The animation
 * fixture builds on the sprite one and turns texture coordinates back into pixels to tell which
 * frame was shown.
 */
#include "render/Sprite.h"
#include "render/Animation.h"
#include "tests/support/RenderTestSupport.h"

#include <cmath>
#include <limits>

using rendertest::FakeTexture;
using rendertest::RecordingEngine;

namespace
{

class SpriteGeometry : public ::testing::Test
{
protected:
    // Corner i of the last quad submitted.
    std::array<float, 2> Corner(int i) const
    {
        // Something must have been drawn before this is called, since back() on an empty list is
        // undefined.
        const engQuad& q = engine->quads.back();
        return {q.v[i].x, q.v[i].y};
    }
    std::array<float, 2> Uv(int i) const
    {
        const engQuad& q = engine->quads.back();
        return {q.v[i].tx, q.v[i].ty};
    }

    RecordingEngine recorder;
    RecordingEngine* engine = &recorder;
    // The image is 100x60 on a 128x64 surface, so dividing by the wrong size gives visibly
    // different texture coordinates. Adopt takes over the reference that comes with creation,
    // leaving the fixture with exactly one.
    ph::Pointer<FakeTexture> texture{new FakeTexture(100, 60, 128, 64), ph::Adopt};
};

using Pt = std::array<float, 2>;

TEST_F(SpriteGeometry, DefaultsAndCornersAroundTheHotSpot)
{
    ph::Pointer<pr::Sprite> s(new pr::Sprite(texture.get(), 0, 0, 100, 60), ph::Adopt);
    // The hot spot is the point of the sprite that lands on the drawing position: drawn at (50,
    // 30) with hot spot (50, 30), the top left corner falls on (0, 0).
    s->SetHotSpot(50, 30);
    s->Render(50, 30);
    ASSERT_EQ(engine->quads.size(), 1u);
    const engQuad& q = engine->quads.back();
    EXPECT_EQ(Corner(0), (Pt{0, 0}));
    EXPECT_EQ(Corner(1), (Pt{100, 0}));
    EXPECT_EQ(Corner(2), (Pt{100, 60}));
    EXPECT_EQ(Corner(3), (Pt{0, 60}));
    EXPECT_EQ(q.blend, 2);
    EXPECT_EQ(q.tex, texture->GetHandle());
    EXPECT_EQ(q.mask, nullptr);
    for (const engVertex& v : q.v)
    {
        EXPECT_EQ(v.z, 0.5f);
        EXPECT_EQ(v.col, 0xFFFFFFFFu);
    }
    // Texture coordinates from the rectangle over the surface, not the image.
    EXPECT_EQ(Uv(0), (Pt{0, 0}));
    EXPECT_EQ(Uv(2), (Pt{100.0f / 128, 60.0f / 64}));
    // One reference belongs to the fixture and one to the sprite.
    EXPECT_EQ(texture->GetRefCount(), 2);
}

TEST_F(SpriteGeometry, RenderExScalesAboutTheHotSpotAndRotates)
{
    ph::Pointer<pr::Sprite> s(new pr::Sprite(texture.get(), 0, 0, 10, 20), ph::Adopt);
    s->SetHotSpot(5, 10);
    // Each corner is the position plus its scaled offset from the hot spot: the top left offset
    // (-5, -10) times 2 gives (100 - 10, 100 - 20) = (90, 80).
    s->RenderEx(100, 100, 0, 2); // vscale 0: both axes by 2
    EXPECT_EQ(Corner(0), (Pt{90, 80}));
    EXPECT_EQ(Corner(2), (Pt{110, 120}));
    // With a vertical scale of its own, the same offset becomes (-10, -5), which puts the top left
    // at (90, 95).
    s->RenderEx(100, 100, 0, 2, 0.5f);
    EXPECT_EQ(Corner(0), (Pt{90, 95}));
    EXPECT_EQ(Corner(2), (Pt{110, 105}));

    // A quarter turn maps the corner right of the hot spot below it.
    s->SetHotSpot(0, 0);
    s->SetTextureRect(0, 0, 1, 1);
    // The y axis points down, so a positive angle turns clockwise on screen: offset (1, 0) becomes
    // (0, 1) and (0, 1) becomes (-1, 0). The cosine of this rounded angle is not exactly 0, so the
    // results are compared with a tolerance.
    s->RenderEx(10, 10, static_cast<float>(M_PI / 2), 1);
    EXPECT_NEAR(Corner(1)[0], 10, 1e-5);
    EXPECT_NEAR(Corner(1)[1], 11, 1e-5);
    EXPECT_NEAR(Corner(3)[0], 9, 1e-5);
    EXPECT_NEAR(Corner(3)[1], 10, 1e-5);
}

TEST_F(SpriteGeometry, AlphaFactorsApplyForOneCallAndClamp)
{
    ph::Pointer<pr::Sprite> s(new pr::Sprite(texture.get(), 0, 0, 4, 4), ph::Adopt);
    s->SetColor(0x80112233);
    // The factor scales the alpha byte alone: 0x80 is 128, so 0.5 gives 64 = 0x40, while 3.0 would
    // give 384 and is held at 255. Negative and NaN factors end at 0; NaN needs its own care, as
    // it fails every ordered comparison and has no defined conversion to an integer.
    const struct
    {
        float factor;
        uint32_t colour;
    } cases[] = {{0.5f, 0x40112233},
                 {1.0f, 0x80112233},
                 {3.0f, 0xFF112233},
                 {-1.0f, 0x00112233},
                 {std::numeric_limits<float>::quiet_NaN(), 0x00112233}};
    for (const auto& c : cases)
    {
        s->RenderWithAlpha(0, 0, c.factor);
        for (const engVertex& v : engine->quads.back().v)
            EXPECT_EQ(v.col, c.colour) << c.factor;
        // The factor must not stick to the sprite, or repeated draws would fade it further each
        // time.
        EXPECT_EQ(s->GetColor(), 0x80112233u);
    }
    // The four numbers are two corners, not a position and a size: corner 2 lands on (3, 4), where
    // a size would give (4, 6).
    s->RenderStretchWithAlpha(1, 2, 3, 4, 0.5f);
    EXPECT_EQ(engine->quads.back().v[2].col, 0x40112233u);
    EXPECT_EQ(Corner(2), (Pt{3, 4}));
}

TEST_F(SpriteGeometry, LocalQuadSpansTheRectangleSize)
{
    ph::Pointer<pr::Sprite> s(new pr::Sprite(texture.get(), 8, 8, 30, 20), ph::Adopt);
    engQuad q;
    // Positions start at 0 whatever the rectangle's origin; the origin of 8 shows only in the
    // texture coordinates, as 8 / 128.
    s->GetLocalQuad(&q);
    EXPECT_EQ(q.v[0].x, 0);
    EXPECT_EQ(q.v[1].x, 30);
    EXPECT_EQ(q.v[2].x, 30);
    EXPECT_EQ(q.v[2].y, 20);
    EXPECT_EQ(q.v[3].y, 20);
    EXPECT_EQ(q.v[0].tx, 8.0f / 128);
}

TEST_F(SpriteGeometry, FillRectIsUntexturedAdditiveColourAtDepthZero)
{
    // The rectangle is position and size, so its far corner is (10 + 30, 20 + 40) = (40, 60).
    pr::FillRect(ph::Rect(10, 20, 30, 40), 0x80FF0000);
    ASSERT_EQ(engine->quads.size(), 1u);
    const engQuad& q = engine->quads.back();
    EXPECT_EQ(q.tex, nullptr);
    EXPECT_EQ(q.blend, 3);
    EXPECT_EQ(Corner(0), (Pt{10, 20}));
    EXPECT_EQ(Corner(2), (Pt{40, 60}));
    for (const engVertex& v : q.v)
    {
        EXPECT_EQ(v.col, 0x80FF0000u);
        EXPECT_EQ(v.z, 0.0f);
    }
}

TEST_F(SpriteGeometry, SetTextureKeepsThePixelMeaningOfTheRectangle)
{
    ph::Pointer<pr::Sprite> s(new pr::Sprite(texture.get(), 64, 32, 32, 16), ph::Adopt);
    ph::Pointer<FakeTexture> bigger(new FakeTexture(200, 100, 256, 128), ph::Adopt);
    // Texture coordinates are fractions of the surface, so they must be recomputed for a surface
    // of another size. Pixel 64 was 64 / 128 = 0.5 before and is 64 / 256 = 0.25 now.
    s->SetTexture(bigger.get());
    s->Render(0, 0);
    EXPECT_EQ(Uv(0), (Pt{64.0f / 256, 32.0f / 128}));
    EXPECT_EQ(Uv(2), (Pt{96.0f / 256, 48.0f / 128}));
    EXPECT_EQ(engine->quads.back().tex, bigger->GetHandle());
    // The sprite has let go of its former texture, leaving only the fixture's reference.
    EXPECT_EQ(texture->GetRefCount(), 1);

    // Neither a null texture nor an empty one has a surface to rescale to.
    ph::Pointer<FakeTexture> empty(new FakeTexture(0, 0, 0, 0), ph::Adopt);
    s->SetTexture(empty.get());
    s->SetTexture(nullptr);
    s->Render(0, 0);
    EXPECT_EQ(engine->quads.back().tex, nullptr);
    EXPECT_EQ(Uv(0), (Pt{64.0f / 256, 32.0f / 128}));
    // The pixel rectangle has survived the two textures without a size: pixel 64 is 64 / 128
    // again.
    s->SetTexture(texture.get());
    s->Render(0, 0);
    EXPECT_EQ(Uv(0), (Pt{64.0f / 128, 32.0f / 64}));
}

TEST_F(SpriteGeometry, HitTestFollowsTheTexelsAlphaAndRejectsOutsidePoints)
{
    // The point is relative to the rectangle's origin, so (2, 1) in a rectangle at (8, 4) reads
    // texel (10, 5). An alpha of 1 is already enough for a hit.
    texture->SetAlpha(10, 5, 1);
    texture->SetAlpha(11, 5, 255);
    ph::Pointer<pr::Sprite> s(new pr::Sprite(texture.get(), 8, 4, 8, 8), ph::Adopt);
    EXPECT_TRUE(s->HitTestPixel(2, 1));
    // Fractions are cut off, not rounded: 8 + 3.9 = 11.9 reads texel 11.
    EXPECT_TRUE(s->HitTestPixel(3.9f, 1.5f));
    EXPECT_FALSE(s->HitTestPixel(0, 0)); // alpha 0
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The area includes its left and top edges but not its right and bottom ones, so 8 is outside
    // a width of 8. NaN must be turned away as well, before it is converted to a texel index.
    for (auto [x, y] : {std::pair<float, float>{-1, 1}, {2, -0.5f}, {8, 1}, {2, 8}, {nan, 1}, {2, nan}})
        EXPECT_FALSE(s->HitTestPixel(x, y)) << x << "," << y;

    ph::Pointer<pr::Sprite> bare(new pr::Sprite(nullptr, 0, 0, 8, 8), ph::Adopt);
    EXPECT_FALSE(bare->HitTestPixel(1, 1));
}

TEST_F(SpriteGeometry, HitTestWrapsTexelsWithAModulo)
{
    texture->SetAlpha(3, 2, 255);
    // A rectangle far outside the surface, as wrapped addressing allows:
    // texel (128*1000 + 3, 64*1000 + 2) wraps onto (3, 2) at once.
    ph::Pointer<pr::Sprite> s(new pr::Sprite(texture.get(), 128.0f * 1000, 64.0f * 1000, 8, 8), ph::Adopt);
    EXPECT_TRUE(s->HitTestPixel(3, 2));
    EXPECT_FALSE(s->HitTestPixel(4, 2));
    // So far out that the point's own offset is lost in single precision: the
    // texel wraps at once onto (0, 0), and the answer is that texel's alpha.
    ph::Pointer<pr::Sprite> huge(new pr::Sprite(texture.get(), 1e30f, 1e30f, 8, 8), ph::Adopt);
    // 1e30 does not fit an integer, so it has to be wrapped before the conversion. As a float it
    // is a multiple of a power of two far above 128, so its remainder is exactly 0 on both axes.
    // Changing the alpha of texel (0, 0) alone then flips the answer.
    EXPECT_FALSE(huge->HitTestPixel(1, 1));
    texture->SetAlpha(0, 0, 255);
    EXPECT_TRUE(huge->HitTestPixel(1, 1));
}

TEST_F(SpriteGeometry, UntexturedSpriteDrawsItsColourWithoutTexture)
{
    ph::Pointer<pr::Sprite> s(new pr::Sprite(nullptr, 0, 0, 1, 1), ph::Adopt);
    s->SetColor(0xFF00FF00);
    s->Render(5, 5);
    EXPECT_EQ(engine->quads.back().tex, nullptr);
    // Without a texture the rectangle still sets the drawn size: 1x1 at (5, 5) ends at (6, 6).
    EXPECT_EQ(Corner(2), (Pt{6, 6}));
    EXPECT_EQ(engine->quads.back().v[0].col, 0xFF00FF00u);
}

// Animations: frames as cells of a 64-pixel-wide strip of 32x32 frames.
class AnimationFrames : public SpriteGeometry
{
protected:
    // Two frames of 32 fit in a row. Image and surface have the same size here, so a coordinate
    // times 64 is a pixel position.
    ph::Pointer<FakeTexture> strip{new FakeTexture(64, 64, 64, 64), ph::Adopt};

    Pt ShownCell(pr::Animation& a)
    {
        // The cell is read from the submitted quad, so the animation has to be drawn first; this
        // shows the cell really used, not just the frame number.
        a.Render(0, 0);
        return {engine->quads.back().v[0].tx * 64, engine->quads.back().v[0].ty * 64};
    }
};

TEST_F(AnimationFrames, FramesRunAcrossThenDownAndWrap)
{
    ph::Pointer<pr::Animation> a(new pr::Animation(4, 4, strip.get(), 0, 0, 32, 32), ph::Adopt);
    EXPECT_EQ(a->GetFrame(), 0);
    EXPECT_EQ(a->GetHotX(), 16);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_FLOAT_EQ(a->GetSpeed(), 4);
    // With two columns, frame 3 is column 3 % 2 = 1 and row 3 / 2 = 1, at pixel (32, 32).
    a->SetFrame(3);
    EXPECT_EQ(ShownCell(*a), (Pt{32, 32}));
    EXPECT_EQ(engine->quads.back().v[2].tx, 1.0f);
    // Going below zero wraps to the end, so -1 is frame 3, where a plain C++ remainder would stay
    // at -1.
    a->SetFrame(-1);
    EXPECT_EQ(a->GetFrame(), 3);
    a->SetFrame(9);
    EXPECT_EQ(a->GetFrame(), 1);
    EXPECT_EQ(ShownCell(*a), (Pt{32, 0}));
    a->Rewind(true);
    EXPECT_EQ(a->GetFrame(), 3);
    a->Rewind(false);
    EXPECT_EQ(a->GetFrame(), 0);
}

TEST_F(AnimationFrames, ModesPlayTheirSequencesThroughUpdate)
{
    // The sequences follow the bits of the mode number: 1 starts from the last frame, 2 runs there
    // and back, 4 repeats. Mode 6 is therefore there and back, repeating. The turning frame is
    // shown once, not twice.
    const struct
    {
        int mode;
        std::vector<int> shown;
    } cases[] = {
        {0, {0, 1, 2, 2, 2, 2}}, {1, {2, 1, 0, 0, 0, 0}}, {2, {0, 1, 2, 1, 0, 0}}, {3, {2, 1, 0, 1, 2, 2}},
        {4, {0, 1, 2, 0, 1, 2}}, {5, {2, 1, 0, 2, 1, 0}}, {6, {0, 1, 2, 1, 0, 1}}, {7, {2, 1, 0, 1, 2, 1}},
    };
    for (const auto& c : cases)
    {
        ph::Pointer<pr::Animation> a(new pr::Animation(3, 10, strip.get(), 0, 0, 16, 16), ph::Adopt);
        a->SetMode(c.mode);
        a->Play();
        // The first entry is taken before any update, so Play itself must move the odd modes to
        // their last frame.
        std::vector<int> shown{a->GetFrame()};
        for (int i = 0; i < 5; ++i)
        {
            // At 10 frames a second, 0.1 s is exactly one step.
            a->Update(0.1f);
            shown.push_back(a->GetFrame());
        }
        EXPECT_EQ(shown, c.shown) << "mode " << c.mode;
        // Five steps are enough for the modes below 4 to run out and stop by themselves; the
        // others go on.
        EXPECT_EQ(a->IsPlaying(), c.mode >= 4) << "mode " << c.mode;
    }
}

TEST_F(AnimationFrames, StopAndResumeKeepTheFrame)
{
    ph::Pointer<pr::Animation> a(new pr::Animation(4, 10, strip.get(), 0, 0, 32, 32), ph::Adopt);
    a->Play();
    a->Update(0.1f);
    a->Stop();
    // A full second would be ten steps if the animation were running. Time spent stopped is not
    // made up either: the first update after Resume moves on by one frame only.
    a->Update(1.0f);
    EXPECT_EQ(a->GetFrame(), 1);
    a->Resume();
    a->Update(0.1f);
    EXPECT_EQ(a->GetFrame(), 2);
}

TEST_F(AnimationFrames, DegenerateAnimationsShowTheFirstFrameAndNeverHang)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        // These values break simple arithmetic: an infinite speed makes a step last no time, so a
        // loop that uses up the elapsed time would not end, and widths of 0 or 100 leave no usable
        // column count on a 64-pixel strip.
        const char* what;
        int frames;
        float fps, width;
    } cases[] = {
        {"speed 0", 4, 0, 32},          {"negative speed", 4, -5, 32},
        {"infinite speed", 4, inf, 32}, {"frame width 0.5", 4, 10, 0.5f},
        {"frame width 0", 4, 10, 0},    {"wider than the image", 4, 10, 100},
        {"no frames", 0, 10, 32},       {"negative frames", -3, 10, 32},
    };
    for (const auto& c : cases)
    {
        ph::Pointer<pr::Animation> a(new pr::Animation(c.frames, 10, strip.get(), 0, 0, c.width, 32),
                                     ph::Adopt);
        // The speed is set after construction because the constructor treats 0 differently: it
        // turns it into 1, as the slow animation below shows.
        a->SetSpeed(c.fps);
        a->Play();
        for (int i = 0; i < 5; ++i)
            a->Update(0.25f);
        a->Render(0, 0);
        EXPECT_EQ(engine->quads.back().v[0].tx, 0.0f) << c.what;
        EXPECT_EQ(engine->quads.back().v[0].ty, 0.0f) << c.what;
    }
    // Made with speed 0, an animation steps once a second.
    ph::Pointer<pr::Animation> slow(new pr::Animation(4, 0, strip.get(), 0, 0, 32, 32), ph::Adopt);
    EXPECT_EQ(slow->GetSpeed(), 1);

    ph::Pointer<pr::Animation> a(new pr::Animation(4, 10, strip.get(), 0, 0, 32, 32), ph::Adopt);
    // A count of 0 is raised to 1, and with a single frame each index wraps to 0, as 5 does below.
    a->SetFrames(0);
    EXPECT_EQ(a->GetFrames(), 1);
    a->SetFrame(5);
    EXPECT_EQ(a->GetFrame(), 0);
    a->SetSpeed(0);
    a->Play();
    a->Update(100);
    EXPECT_EQ(a->GetFrame(), 0);
}

TEST_F(AnimationFrames, SetTextureRectMovesTheCellsWithTheOrigin)
{
    ph::Pointer<pr::Animation> a(new pr::Animation(2, 10, strip.get(), 0, 0, 16, 16), ph::Adopt);
    a->SetFrame(1);
    // The frame number stays at 1 and its cell is counted from the new origin: (0 + 16, 32).
    a->SetTextureRect(0, 32, 16, 16);
    EXPECT_EQ(ShownCell(*a), (Pt{16, 32}));
}

} // namespace
