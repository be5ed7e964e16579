#include "framework/scene/SpriteElement.h"
#include "render/Animation.h"
#include "tests/support/RenderTestSupport.h"

#include "foundation/AutoreleasePool.h"

#include <cmath>
#include <limits>

using rendertest::FakeTexture;
using rendertest::RecordingEngine;

namespace
{

using Pt = std::array<float, 2>;

class SpriteElementTest : public ::testing::Test
{
protected:
    // A 20x10 frame at the texture's top-left corner; the frame's left half
    // is opaque, the right half fully transparent.
    void SetUp() override
    {
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                texture->SetAlpha(x, y, 255);
        animation =
            ph::Pointer<pr::Animation>(new pr::Animation(1, 1, texture.get(), 0, 0, 20, 10), ph::Adopt);
        sprite = ph::Pointer<wf::SpriteElement>(new wf::SpriteElement(), ph::Adopt);
        sprite->SetAnimation(animation.get());
    }

    // Draws the sprite for one frame; the quads it submitted, recorded.
    const std::vector<engQuad>& Draw(wf::Object* node = nullptr)
    {
        engine.quads.clear();
        (node ? node : sprite.get())->Render(++stamp);
        return engine.quads;
    }

    static Pt Corner(const engQuad& q, int i) { return {q.v[i].x, q.v[i].y}; }

    RecordingEngine engine;
    ph::AutoreleasePool pool;
    ph::Pointer<FakeTexture> texture{new FakeTexture(32, 32, 32, 32), ph::Adopt};
    ph::Pointer<pr::Animation> animation;
    ph::Pointer<wf::SpriteElement> sprite;
    unsigned stamp = 0;
};

TEST_F(SpriteElementTest, DrawsTheFrameWithTheElementTransformAlone)
{
    // The animation's hot spot (its frame centre) became the element's.
    EXPECT_EQ(sprite->GetCenter(), ph::Vector<float>(10, 5));
    sprite->SetXY(100, 50);
    ASSERT_EQ(Draw().size(), 1u);
    const engQuad& q = engine.quads[0];
    EXPECT_EQ(Corner(q, 0), (Pt{90, 45}));
    EXPECT_EQ(Corner(q, 1), (Pt{110, 45}));
    EXPECT_EQ(Corner(q, 2), (Pt{110, 55}));
    EXPECT_EQ(Corner(q, 3), (Pt{90, 55}));
    EXPECT_EQ(q.tex, texture->GetHandle());
    EXPECT_EQ(q.blend, animation->GetBlendMode());
    for (const engVertex& v : q.v)
        EXPECT_EQ(v.col, 0xFFFFFFFFu);
    EXPECT_EQ(sprite->GetWorldBounds(), ph::Rect(90, 45, 20, 10));
    EXPECT_EQ(sprite->GetBounds(), ph::Rect(0, 0, 20, 10));

    // Rotated a quarter turn about the hot spot.
    sprite->SetAngle(static_cast<float>(M_PI / 2));
    const engQuad& r = Draw()[0];
    EXPECT_NEAR(r.v[0].x, 105, 1e-4);
    EXPECT_NEAR(r.v[0].y, 40, 1e-4);
    EXPECT_NEAR(r.v[2].x, 95, 1e-4);
    EXPECT_NEAR(r.v[2].y, 60, 1e-4);

    // Without an animation nothing is drawn.
    sprite->SetAnimation(nullptr);
    EXPECT_TRUE(Draw().empty());
}

TEST_F(SpriteElementTest, AlphaIsScaledByTheEffectiveOpacity)
{
    ph::Pointer<wf::Element> parent(new wf::Element(), ph::Adopt);
    parent->Add(sprite.get());
    animation->SetColor(0xC0102030);

    struct Case
    {
        float parentOpacity, opacity;
        bool ignoresParent;
        bool drawn;
        uint32_t colour;
    };
    const Case cases[] = {
        {1, 1, false, true, 0xC0102030},
        {0.5f, 1, false, true, 0x60102030},
        {1, 0.5f, false, true, 0x60102030},
        {0.5f, 1, true, true, 0xC0102030}, // ignores the parent
        {1, 0.0099999f, false, false, 0},
        {0.1f, 0.09f, false, false, 0}, // 0.009 in all
        {1, 0.01f, false, true, 0x01102030},
        {0, 1, true, true, 0xC0102030},
        // A script's 0/0 or 1/0 is clamped like any other value out of range.
        {1, NAN, false, false, 0},
        {NAN, 1, false, false, 0},
        {1, INFINITY, false, true, 0xC0102030},
        {1, -INFINITY, false, false, 0},
    };
    for (const Case& c : cases)
    {
        parent->SetOpacity(c.parentOpacity);
        sprite->SetOpacity(c.opacity);
        sprite->SetIgnoresParentOpacity(c.ignoresParent);
        const std::vector<engQuad>& quads = Draw(parent.get());
        ASSERT_EQ(quads.size(), c.drawn ? 1u : 0u) << c.parentOpacity << " " << c.opacity;
        if (!c.drawn)
            continue;
        for (const engVertex& v : quads[0].v)
            EXPECT_EQ(v.col, c.colour) << c.parentOpacity << " " << c.opacity;
    }

    // 255 at half opacity truncates to 127.
    animation->SetColor(0xFFFFFFFF);
    parent->SetOpacity(1);
    sprite->SetIgnoresParentOpacity(false);
    sprite->SetOpacity(0.5f);
    EXPECT_EQ(Draw(parent.get())[0].v[0].col, 0x7FFFFFFFu);
}

TEST_F(SpriteElementTest, BlendColourOverridesTheAnimationColourForGood)
{
    animation->SetColor(0xFF00FF00);
    EXPECT_EQ(sprite->GetBlendColor(), 0xFFFFFFFFu);
    EXPECT_EQ(Draw()[0].v[3].col, 0xFF00FF00u);
    sprite->SetBlendColor(0x80FF0000);
    EXPECT_EQ(sprite->GetBlendColor(), 0x80FF0000u);
    sprite->SetOpacity(0.5f);
    EXPECT_EQ(Draw()[0].v[3].col, 0x40FF0000u);
    EXPECT_EQ(animation->GetColor(), 0xFF00FF00u); // the animation keeps its own
}

TEST_F(SpriteElementTest, BlendModeBelongsToTheAnimation)
{
    ph::Pointer<wf::SpriteElement> other(new wf::SpriteElement(), ph::Adopt);
    EXPECT_EQ(other->GetBlendMode(), -1);
    other->SetBlendMode(5); // no animation: nothing
    other->SetAnimation(animation.get());
    sprite->SetBlendMode(3);
    EXPECT_EQ(other->GetBlendMode(), 3);
    EXPECT_EQ(Draw()[0].blend, 3);
}

TEST_F(SpriteElementTest, HotSpotIsSharedWithTheAnimation)
{
    sprite->SetHotSpot(2, 3);
    EXPECT_EQ(animation->GetHotX(), 2);
    EXPECT_EQ(animation->GetHotY(), 3);
    animation->SetHotSpot(7, 8);
    ph::Pointer<wf::SpriteElement> other(new wf::SpriteElement(), ph::Adopt);
    other->SetAnimation(animation.get());
    EXPECT_EQ(other->GetCenter(), ph::Vector<float>(7, 8));
    EXPECT_EQ(animation->GetRefCount(), 3);
}

TEST_F(SpriteElementTest, ANewAnimationOfAnotherSizeMovesTheCorners)
{
    sprite->SetHotSpot(0, 0);
    Draw();
    ph::Pointer<pr::Animation> bigger(new pr::Animation(1, 1, texture.get(), 0, 0, 30, 30), ph::Adopt);
    bigger->SetHotSpot(0, 0); // same hot spot: only the size differs
    sprite->SetAnimation(bigger.get());
    EXPECT_EQ(Corner(Draw()[0], 2), (Pt{30, 30}));
    EXPECT_EQ(sprite->GetWorldBounds(), ph::Rect(0, 0, 30, 30));
    EXPECT_EQ(sprite->GetBounds(), ph::Rect(0, 0, 30, 30));
}

TEST_F(SpriteElementTest, OnlyAVisibleSpriteAdvancesItsAnimation)
{
    pr::Animation* frames = new pr::Animation(4, 10, texture.get(), 0, 0, 8, 8);
    sprite->SetAnimation(frames);
    frames->Release();
    frames->Play();
    sprite->Hide();
    EXPECT_TRUE(sprite->Update(0.25f));
    EXPECT_EQ(frames->GetFrame(), 0);
    sprite->Show();
    EXPECT_TRUE(sprite->Update(0.25f));
    EXPECT_EQ(frames->GetFrame(), 2);
    sprite->Destroy();
    EXPECT_FALSE(sprite->Update(0.1f));
    EXPECT_EQ(frames->GetFrame(), 3); // advanced before the dead test
}

TEST_F(SpriteElementTest, HitTestByBoundsThenByAlpha)
{
    sprite->SetHotSpot(0, 0);
    sprite->SetXY(100, 100);
    Draw();
    struct Case
    {
        float x, y;
        bool hit, boundsOnlyHit;
    };
    const Case cases[] = {
        {100, 100, true, true},    // top-left corner, opaque
        {109.5f, 109, true, true}, // last opaque column
        {115, 105, false, true},   // transparent half, inside the frame
        {120, 110, false, true},   // bottom-right corner: on the edge of the bounds
        {120.5f, 105, false, false},
        {99.9f, 105, false, false},
        {105, 110.01f, false, false},
        {std::nanf(""), 105, false, false},
        {std::numeric_limits<float>::infinity(), 105, false, false},
    };
    for (const Case& c : cases)
    {
        sprite->SetHitTestBoundsOnly(false);
        EXPECT_EQ(sprite->HitTest(ph::Vector<float>(c.x, c.y)), c.hit) << c.x << "," << c.y;
        sprite->SetHitTestBoundsOnly(true);
        EXPECT_EQ(sprite->HitTest(ph::Vector<float>(c.x, c.y)), c.boundsOnlyHit) << c.x << "," << c.y;
    }
    EXPECT_TRUE(sprite->GetHitTestBoundsOnly());

    // Turned a quarter about its top-left corner: the opaque half now lies
    // below that corner, the transparent half further down.
    sprite->SetHitTestBoundsOnly(false);
    sprite->SetAngle(static_cast<float>(M_PI / 2));
    Draw();
    EXPECT_TRUE(sprite->HitTest(ph::Vector<float>(95, 105)));
    EXPECT_FALSE(sprite->HitTest(ph::Vector<float>(95, 115)));
    EXPECT_FALSE(sprite->HitTest(ph::Vector<float>(105, 105)));
    sprite->SetAngle(0);

    // An untextured animation is hit anywhere inside its frame.
    ph::Pointer<pr::Animation> plain(new pr::Animation(1, 1, nullptr, 0, 0, 20, 10), ph::Adopt);
    sprite->SetHitTestBoundsOnly(false);
    sprite->SetAnimation(plain.get());
    sprite->SetHotSpot(0, 0);
    Draw();
    EXPECT_TRUE(sprite->HitTest(ph::Vector<float>(115, 105)));
}

TEST_F(SpriteElementTest, AFrameLargerThanItsTextureIsNotHitOffTheTexture)
{
    ph::Pointer<FakeTexture> small(new FakeTexture(4, 4, 4, 4), ph::Adopt);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            small->SetAlpha(x, y, 255);
    ph::Pointer<pr::Animation> wide(new pr::Animation(1, 1, small.get(), 0, 0, 64, 64), ph::Adopt);
    sprite->SetAnimation(wide.get());
    sprite->SetHotSpot(0, 0);
    Draw();
    EXPECT_TRUE(sprite->HitTest(ph::Vector<float>(1, 1)));
    // Far outside the texture's own pixels: the texel is found on the texture
    // (it repeats, or its edge stretches, over the rest of the frame), never
    // read from past its end.
    EXPECT_TRUE(sprite->HitTest(ph::Vector<float>(63, 63)));
    EXPECT_FALSE(sprite->HitTest(ph::Vector<float>(64.5f, 63)));
}

TEST_F(SpriteElementTest, AFlattenedSpriteIsNeverHit)
{
    sprite->SetHotSpot(0, 0);
    sprite->SetXY(10, 10);
    sprite->SetScaleXY(0, 1); // the world matrix has no inverse
    Draw();
    EXPECT_FALSE(sprite->HitTest(ph::Vector<float>(10, 12)));
    sprite->SetHitTestBoundsOnly(true);
    EXPECT_FALSE(sprite->HitTest(ph::Vector<float>(10, 12)));
}

} // namespace
