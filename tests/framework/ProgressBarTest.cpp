/*
 * Draws a progress bar onto a recording engine and compares the quads, colours and clip calls with
 * coordinates worked out by hand. The fixture gives the bar a fixed rectangle and makes two
 * sprites of different colours. A test sets textures, margins or a value, draws a frame and reads
 * the quads in drawing order. Both sprites share one texture, so order and vertex colour are what
 * tell the fill from the background.
 */
#include "framework/ui/ProgressBar.h"
#include "foundation/AutoreleasePool.h"
#include "render/RenderContext.h"
#include "tests/framework/GUIControlTestSupport.h"

#include <limits>

using controltest::InputEngine;
using rendertest::FakeTexture;

namespace
{

using Pt = std::array<float, 2>;

class ProgressBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineContext::logVerbosity = 2;
        EngineContext::defaultRenderContext = &context;
        progress->SetColor(0xFF00FF00);
        background->SetColor(0xFFFF0000);
        // Left 10, top 20, width 100, height 40: the right edge is 110 and the bottom 60 in the
        // checks below.
        bar->SetRect(10, 20, 100, 40);
    }
    // The global points at a member of the fixture, so it must be cleared before that member dies.
    void TearDown() override { EngineContext::defaultRenderContext = nullptr; }

    // Empties the records first, so that index 0 is the first quad of this frame. The result
    // refers to the engine's own vector, which the next call changes.
    const std::vector<engQuad>& Draw()
    {
        engine.quads.clear();
        engine.clips.clear();
        bar->Render(++stamp);
        return engine.quads;
    }
    static Pt TopLeft(const engQuad& q) { return {q.v[0].x, q.v[0].y}; }
    static Pt BottomRight(const engQuad& q) { return {q.v[2].x, q.v[2].y}; }

    testing_support::TestLog log;
    InputEngine engine;
    ph::AutoreleasePool pool;
    pr::RenderContext context;
    ph::Pointer<FakeTexture> texture{new FakeTexture(32, 32, 32, 32), ph::Adopt};
    ph::Pointer<pr::Animation> progress{new pr::Animation(1, 1, texture.get(), 0, 0, 32, 32), ph::Adopt};
    ph::Pointer<pr::Animation> background{new pr::Animation(1, 1, texture.get(), 0, 0, 32, 32), ph::Adopt};
    ph::Pointer<wf::ProgressBar> bar{new wf::ProgressBar(), ph::Adopt};
    unsigned stamp = 0;
};

TEST_F(ProgressBarTest, ValueIsClampedAndProgressIsTheSameNumber)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // NaN compares false with every number, so it needs a case of its own: it has to come out as
    // 0.
    const float cases[][2] = {{-0.5f, 0}, {7, 1}, {0.25f, 0.25f}, {1, 1}, {nan, 0}, {inf, 1}, {-inf, 0}};
    for (const auto& c : cases)
    {
        bar->SetValue(c[0]);
        EXPECT_EQ(bar->GetValue(), c[1]) << c[0];
        EXPECT_EQ(bar->GetProgress(), c[1]);
    }
    bar->SetProgress(0.75f);
    EXPECT_EQ(bar->GetValue(), 0.75f);
}

TEST_F(ProgressBarTest, ProgressIsInsetAndFilledThenCoveredByTheBackground)
{
    bar->SetProgressTexture(progress.get());
    bar->SetBackgroundTexture(background.get());
    bar->SetHorizontalMargin(10);
    bar->SetVerticalMargin(4);
    bar->SetValue(0.5f);
    ASSERT_EQ(Draw().size(), 2u);
    // The progress first: inset by half of each margin, half of the inner width.
    EXPECT_EQ(TopLeft(engine.quads[0]), (Pt{15, 22}));
    // The inner width is 100 - 10 = 90 and half of it 45, so the right edge is 15 + 45 = 60. The
    // inner height is 40 - 4 = 36, so the bottom is 22 + 36 = 58.
    EXPECT_EQ(BottomRight(engine.quads[0]), (Pt{60, 58}));
    EXPECT_EQ(engine.quads[0].v[0].col, 0xFF00FF00u);
    // Then the background over the whole rectangle.
    EXPECT_EQ(TopLeft(engine.quads[1]), (Pt{10, 20}));
    EXPECT_EQ(BottomRight(engine.quads[1]), (Pt{110, 60}));
    EXPECT_EQ(engine.quads[1].v[0].col, 0xFFFF0000u);

    // Value 0: a zero-width fill. Half opacity halves both alphas.
    bar->SetValue(0);
    bar->SetOpacity(0.5f);
    Draw();
    // The empty fill is still sent as a quad, which is why the background keeps index 1.
    EXPECT_EQ(engine.quads[0].v[0].x, engine.quads[0].v[1].x);
    // 255 * 0.5 = 127.5 is cut to 127, which is 0x7F, not rounded up to 0x80.
    EXPECT_EQ(engine.quads[0].v[0].col, 0x7F00FF00u);
    EXPECT_EQ(engine.quads[1].v[0].col, 0x7FFF0000u);
    // The textures are shared: their own colours are untouched.
    EXPECT_EQ(progress->GetColor(), 0xFF00FF00u);
    EXPECT_TRUE(engine.clips.empty());
}

TEST_F(ProgressBarTest, DrawnRectangleFollowsTheParentAndClipsWhenAsked)
{
    ph::Pointer<wf::Element> parent(new wf::Element(), ph::Adopt);
    parent->Add(bar.get());
    parent->SetXY(5, 5);
    bar->SetBackgroundTexture(background.get());
    bar->SetClippingRect(0, 0, 50, 30);
    engine.quads.clear();
    parent->Render(++stamp);
    ASSERT_EQ(engine.quads.size(), 1u);
    EXPECT_EQ(TopLeft(engine.quads[0]), (Pt{15, 25}));
    ASSERT_EQ(engine.clips.size(), 2u);
    // The clip reaches the engine as it was set, not shifted by the parent's 5,5, and a call with
    // zeros follows it.
    EXPECT_EQ(engine.clips[0], (std::array<int, 4>{0, 0, 50, 30}));
    EXPECT_EQ(engine.clips[1], (std::array<int, 4>{0, 0, 0, 0}));
}

TEST_F(ProgressBarTest, MissingTextureIsLoggedAndDrawsNothing)
{
    bar->SetValue(1);
    bar->SetProgressTexture(ph::string("nowhere/progress"));
    bar->SetBackgroundTexture(ph::string("nowhere/background"));
    // The slot holds an animation even though its name leads nowhere; the failure shows at
    // drawing.
    ASSERT_NE(bar->GetProgressTexture(), nullptr);
    EXPECT_TRUE(Draw().empty());
    int lines = 0;
    for (const std::string& line : log.Lines())
        lines += line.find("\"nowhere/") != std::string::npos && line.find("not drawn") != std::string::npos;
    EXPECT_EQ(lines, 2);
    // An empty name clears the slot without a word.
    bar->SetProgressTexture(ph::string());
    EXPECT_EQ(bar->GetProgressTexture(), nullptr);
}

} // namespace
