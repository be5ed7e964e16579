/*
 * Runs the render context against a recording engine and checks which scene, clear and clip calls
 * reach it. The context borrows the engine through a global reference count, so the tests watch
 * that count as closely as the calls. Starting a frame leaves one reference for the caller to
 * release; setting or resetting the clip rectangle leaves none.
 */
#include "render/RenderContext.h"
#include "engine/ENG_Impl.h"
#include "tests/support/RenderTestSupport.h"

using rendertest::RecordingEngine;

namespace
{

class RenderContextCalls : public ::testing::Test
{
protected:
    // A failed ASSERT leaves a test before its own Release, so leftover references are returned
    // here and cannot upset the next test's counts.
    void TearDown() override
    {
        while (EngineContext::engineRefCount > 0 && EngineContext::engineInstance)
            EngineContext::engineInstance->Release();
    }

    RecordingEngine engine;
    pr::RenderContext context;
};

TEST_F(RenderContextCalls, FrameStampRunsFromOneToAThousandAndWrapsToOne)
{
    EXPECT_EQ(context.GetFrameStamp(), 0);
    for (int i = 1; i <= 1000; ++i)
    {
        ASSERT_TRUE(context.BeginFrame());
        ASSERT_EQ(context.GetFrameStamp(), i);
        // Gives back the reference BeginFrame took. Skipping it would let the count grow with each
        // frame and break the final check for 0.
        EngineContext::renderEngine->Release();
    }
    ASSERT_TRUE(context.BeginFrame());
    EXPECT_EQ(context.GetFrameStamp(), 1);
    EngineContext::renderEngine->Release();
    EXPECT_EQ(engine.scenes, 1001);
    ASSERT_EQ(engine.clears.size(), 1001u);
    EXPECT_EQ(engine.clears[0], 0xFF000000u);
    EXPECT_EQ(EngineContext::engineRefCount, 0);
}

TEST_F(RenderContextCalls, AFailedSceneIsNotClearedButKeepsItsEngineReference)
{
    engine.beginSceneResult = false;
    context.SetClearColor(0xFF102030);
    EXPECT_FALSE(context.BeginFrame());
    EXPECT_TRUE(engine.clears.empty());
    // The reference is held even though BeginFrame returned false, so the caller owes a Release in
    // both cases.
    EXPECT_EQ(EngineContext::engineRefCount, 1);
    EngineContext::renderEngine->Release();
    engine.beginSceneResult = true;
    EXPECT_TRUE(context.BeginFrame());
    EXPECT_EQ(engine.clears.back(), 0xFF102030u);
    EngineContext::renderEngine->Release();
}

TEST_F(RenderContextCalls, ClipRectanglesAreScaledToTheWindowAndResetToTheWholeTarget)
{
    context.SetClipRect(ph::Rect_t<int>(10, 10, 100, 100));
    context.SetScale(0.5f, 0.75f);
    context.SetClipRect(ph::Rect_t<int>(10, 10, 100, 100));
    context.SetScale(1, 1);
    context.SetClipRect(ph::Rect_t<int>(100, 50, -40, 20));
    context.ResetClipRect();
    ASSERT_EQ(engine.clips.size(), 4u);
    EXPECT_EQ(engine.clips[0], (std::array<int, 4>{10, 10, 100, 100}));
    EXPECT_EQ(engine.clips[1], (std::array<int, 4>{5, 7, 50, 75}));
    EXPECT_EQ(engine.clips[2], (std::array<int, 4>{140, 50, 40, 20}));
    // Four zeros are how the engine is told to use the whole target.
    EXPECT_EQ(engine.clips[3], (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(EngineContext::engineRefCount, 0);
}

} // namespace
