/*
 * Exercises wf::Cursor directly, without scripts: its defaults, the modes that draw, the corners
 * of the quad, the refusal of angles that are not finite, and its hold on the animation. Draw is
 * static and takes the mode, the cursor and the pointer position; what it draws lands in the
 * fixture's recording engine, where the tests read the quads back.
 */
#include "framework/ui/Cursor.h"
#include "platform/win32/Win32Input.h"
#include "tests/support/RenderTestSupport.h"

#include <cmath>
#include <limits>

using rendertest::FakeTexture;
using rendertest::RecordingEngine;

namespace
{

using Pt = std::array<float, 2>;

// A cursor over a 40x20 image, hot spot at its centre (20, 10).
class CursorDraw : public ::testing::Test
{
protected:
    // The local pointer gives up its reference when SetUp returns, which leaves the cursor as the
    // animation's one holder; the last test counts on that. No hot spot is set here, so the
    // expected corners rest on the default being the centre of the frame.
    void SetUp() override
    {
        EngineContext::logVerbosity = 2;
        ph::Pointer<pr::Animation> animation(new pr::Animation(1, 1.0f, texture.get(), 0, 0, 40, 20),
                                             ph::Adopt);
        cursor->SetAnimation(animation.get());
    }

    // The corners of the only quad drawn, top-left then clockwise.
    std::array<Pt, 4> Corners() const
    {
        // With no quad, or more than one, the corners stay zero; ExpectCorners checks the count
        // before it compares them.
        std::array<Pt, 4> corners{};
        if (engine.quads.size() == 1)
            for (int i = 0; i < 4; ++i)
                corners[i] = {engine.quads[0].v[i].x, engine.quads[0].v[i].y};
        return corners;
    }

    void ExpectCorners(const std::array<Pt, 4>& expected) const
    {
        ASSERT_EQ(engine.quads.size(), 1u);
        const std::array<Pt, 4> got = Corners();
        for (int i = 0; i < 4; ++i)
        {
            // The tolerance absorbs the rounding that a float angle brings into the rotated
            // corners.
            EXPECT_NEAR(got[i][0], expected[i][0], 1e-4) << "corner " << i;
            EXPECT_NEAR(got[i][1], expected[i][1], 1e-4) << "corner " << i;
        }
    }

    testing_support::TestLog log;
    RecordingEngine engine;
    ph::Pointer<FakeTexture> texture{new FakeTexture(40, 20, 64, 32), ph::Adopt};
    // Declared last and so destroyed first: the cursor lets go of its animation while the texture,
    // the engine and the log still exist.
    ph::Pointer<wf::Cursor> cursor{new wf::Cursor(), ph::Adopt};
};

TEST(Cursor, StartsNamelessUnrotatedWithTheBadgeAndTheSystemArrow)
{
    ph::Pointer<wf::Cursor> cursor(new wf::Cursor(), ph::Adopt);
    EXPECT_EQ(cursor->GetName(), "");
    EXPECT_EQ(cursor->GetAnimation(), nullptr);
    EXPECT_EQ(cursor->GetAngle(), 0.0f);
    EXPECT_EQ(cursor->GetFlags(), static_cast<uint32_t>(wf::Cursor::FlagBadge));
    ASSERT_NE(cursor->GetIcon(), nullptr);
    // With a null instance LoadCursorA returns the shared system cursor, so the handles can be
    // compared and nothing has to be destroyed.
    EXPECT_EQ(cursor->GetIcon(), LoadCursorA(nullptr, IDC_ARROW));
}

TEST_F(CursorDraw, SoftwareModeDrawsAtFullSizeAboutTheHotSpot)
{
    // The centre of the 40x20 image lands on (100, 50), so x runs from 100 - 20 to 100 + 20 and y
    // from 50 - 10 to 50 + 10.
    wf::Cursor::Draw(wf::CursorSoftware, cursor.get(), 100, 50);
    ExpectCorners({Pt{80, 40}, Pt{120, 40}, Pt{120, 60}, Pt{80, 60}});
    EXPECT_EQ(engine.quads[0].tex, texture->GetHandle());
}

TEST_F(CursorDraw, SoftwareModeTurnsByTheAngleAboutTheHotSpot)
{
    // The turn maps an offset (x, y) from the hot spot to (-y, x): the top-left corner at (-20,
    // -10) goes to (10, -20), which is (110, 30) on screen.
    cursor->SetAngle(static_cast<float>(M_PI / 2));
    wf::Cursor::Draw(wf::CursorSoftware, cursor.get(), 100, 50);
    // A quarter turn clockwise on screen (y grows downwards).
    ExpectCorners({Pt{110, 30}, Pt{110, 70}, Pt{90, 70}, Pt{90, 30}});
}

TEST_F(CursorDraw, BadgeModeDrawsASmallerCopyBelowRightOfTheArrow)
{
    // The badge sits 20 right of and 15 below the pointer. Its half size is 20 * 0.7 = 14 by 10 *
    // 0.7 = 7, so the left edge is at 120 - 14 = 106 and the top at 65 - 7 = 58.
    wf::Cursor::Draw(wf::CursorSystemWithBadge, cursor.get(), 100, 50);
    // At (120, 65), scaled by 0.7 about the hot spot: 28x14.
    ExpectCorners({Pt{106, 58}, Pt{134, 58}, Pt{134, 72}, Pt{106, 72}});
}

TEST_F(CursorDraw, OnlyTheSoftwareAndBadgeModesDraw)
{
    struct Case
    {
        int mode;
        uint32_t flags;
        size_t quads;
    };
    // Software mode draws even with no flags, while badge mode depends on FlagBadge alone: setting
    // all the other bits does not help. The mode is kept as an int so that a bare 5 can be tried
    // as well.
    const Case cases[] = {
        {wf::CursorHidden, wf::Cursor::FlagBadge, 0},
        {wf::CursorSoftware, 0, 1},
        {wf::CursorSystem, wf::Cursor::FlagBadge, 0},
        {wf::CursorSystemIcon, wf::Cursor::FlagBadge, 0},
        {wf::CursorSystemWithBadge, wf::Cursor::FlagBadge, 1},
        {wf::CursorSystemWithBadge, 0, 0},
        {wf::CursorSystemWithBadge, ~static_cast<uint32_t>(wf::Cursor::FlagBadge), 0},
        {5, wf::Cursor::FlagBadge, 0},
    };
    for (const Case& c : cases)
    {
        engine.quads.clear();
        cursor->SetFlags(c.flags);
        wf::Cursor::Draw(static_cast<wf::ECursorDisplayMode>(c.mode), cursor.get(), 10, 10);
        EXPECT_EQ(engine.quads.size(), c.quads) << "mode " << c.mode << ", flags " << c.flags;
    }
}

TEST_F(CursorDraw, NothingIsDrawnWithoutACursorAnAnimationOrATexture)
{
    // Takes away one link of the chain at a time: first the cursor, then its animation, then the
    // animation's texture.
    wf::Cursor::Draw(wf::CursorSoftware, nullptr, 10, 10);
    ph::Pointer<wf::Cursor> bare(new wf::Cursor(), ph::Adopt);
    wf::Cursor::Draw(wf::CursorSoftware, bare.get(), 10, 10);
    wf::Cursor::Draw(wf::CursorSystemWithBadge, bare.get(), 10, 10);
    ph::Pointer<pr::Animation> untextured(new pr::Animation(1, 1.0f, nullptr, 0, 0, 40, 20), ph::Adopt);
    bare->SetAnimation(untextured.get());
    wf::Cursor::Draw(wf::CursorSoftware, bare.get(), 10, 10);
    wf::Cursor::Draw(wf::CursorSystemWithBadge, bare.get(), 10, 10);
    EXPECT_TRUE(engine.quads.empty());
}

TEST_F(CursorDraw, AnAngleThatIsNotFiniteIsRefusedAndLogged)
{
    // The refusal message carries the cursor's name, and the search below looks for it.
    cursor->SetName("hand");
    cursor->SetAngle(0.5f);
    cursor->SetAngle(std::numeric_limits<float>::quiet_NaN());
    cursor->SetAngle(std::numeric_limits<float>::infinity());
    EXPECT_EQ(cursor->GetAngle(), 0.5f);
    int refusals = 0;
    for (const std::string& line : log.Lines())
        refusals += line.find("Cursor hand: angle") != std::string::npos &&
                    line.find("the angle stays 0.5") != std::string::npos;
    EXPECT_EQ(refusals, 2);
    // Drawing after the refusals shows that neither bad value reached the vertices.
    wf::Cursor::Draw(wf::CursorSoftware, cursor.get(), 100, 50);
    ASSERT_EQ(engine.quads.size(), 1u);
    for (const engVertex& v : engine.quads[0].v)
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}

TEST_F(CursorDraw, TheCursorKeepsItsAnimationAlive)
{
    pr::Animation* animation = cursor->GetAnimation();
    EXPECT_EQ(animation->GetRefCount(), 1);
    // This drops the last reference, so the local animation pointer must not be used from here on.
    // The texture's count of 1 is then the fixture's own.
    cursor->SetAnimation(nullptr);
    EXPECT_EQ(cursor->GetAnimation(), nullptr);
    EXPECT_EQ(texture->GetRefCount(), 1);
}

} // namespace
