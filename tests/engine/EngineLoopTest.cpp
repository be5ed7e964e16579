// The frame loop with a fake clock and posted messages.
#include "tests/support/EngineTestSupport.h"

#include "platform/win32/Win32Input.h"

#include <algorithm>

using namespace engine_test;

namespace
{

// Runs the engine's frame loop to its end under a clock that the test controls, then checks what
// each pass did. The engine takes plain function pointers, which cannot carry captured variables,
// so FrameThunk and RenderThunk lead to the closures placed in FrameSlot and RenderSlot. RunFrames
// wraps a test's closure and blocks in System_Start until the closure returns true or a quit ends
// the loop. Messages posted during a frame are taken on the next pass, so their effect shows one
// frame later.
class FrameLoop : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // Emptied first so that no closure from an earlier test, with references to its dead
        // locals, can be called.
        FrameSlot() = nullptr;
        RenderSlot() = nullptr;
        eng->System_SetStateFunc(ENG_FRAMEFUNC, &FrameThunk);
        eng->System_SetStateFunc(ENG_RENDERFUNC, &RenderThunk);
    }

    // Runs frames; the function gets the frame number (from 1) and says when to stop.
    void RunFrames(std::function<bool(int)> frame)
    {
        int n = 0;
        // The closure refers to n and frame on this stack. That holds while System_Start blocks,
        // so each later start needs a fresh closure in the slot.
        FrameSlot() = [&]() { return frame(++n); };
        // A failed ASSERT leaves only this helper, not the calling test, and frames then keeps its
        // previous value.
        ASSERT_TRUE(eng->System_Start());
        frames = n;
    }

    // Number of frames begun in the last completed RunFrames, including the one that ended the
    // loop.
    int frames = 0;
};

TEST_F(FrameLoop, RefusesToStartWithoutWindowOrFrameFunction)
{
    // SetUp has already set a frame function, so the missing window is the only reason for this
    // refusal. After Start it is the other way round.
    EXPECT_FALSE(eng->System_Start());
    EXPECT_STREQ(eng->System_GetErrorMessage(), "System_Start: System_Initiate wasn't called");
    Start();
    eng->System_SetStateFunc(ENG_FRAMEFUNC, nullptr);
    EXPECT_FALSE(eng->System_Start());
    EXPECT_STREQ(eng->System_GetErrorMessage(), "System_Start: No frame function defined");
}

// Deltas of frames that took `ms` milliseconds, with and without a fixed frame time.
TEST_F(FrameLoop, ClampsStalledFramesAndKeepsTwoHundredMilliseconds)
{
    struct Case
    {
        int fps;
        DWORD ms;
        float expected;
    };
    // A frame longer than 200 ms is replaced by the fixed frame time, or by 10 ms if there is
    // none: 250 ms gives 0.01 at rate 0 and 1000 / 25 = 40 ms, or 0.04, at rate 25. Exactly 200 ms
    // is kept.
    const Case cases[] = {{0, 250, 0.01f}, {0, 200, 0.2f}, {0, 50, 0.05f}, {25, 250, 0.04f}, {25, 200, 0.2f}};
    Start();
    for (const Case& c : cases)
    {
        eng->System_SetStateInt(ENG_FPS, c.fps);
        float measured = -1;
        RunFrames(
            [&](int n)
            {
                // Time spent in one frame is the delta of the next, so the first frame stalls and
                // the second one measures.
                if (n == 1)
                    clock.Stall(c.ms);
                else
                    measured = eng->Timer_GetDelta();
                return n == 2;
            });
        EXPECT_FLOAT_EQ(measured, c.expected) << "fps " << c.fps << ", " << c.ms << " ms";
    }
}

TEST_F(FrameLoop, FixedFrameTimeComesFromTheFrameRateState)
{
    // Pairs of frame rate and milliseconds. The division truncates, so 60 gives 1000 / 60 = 16.
    // Zero and negative rates mean no fixed time, but they read back unchanged.
    const int settings[][2] = {{25, 40}, {60, 16}, {50, 20}, {0, 0}, {-1, 0}, {-7, 0}};
    for (const auto& s : settings)
    {
        eng->System_SetStateInt(ENG_FPS, s[0]);
        EXPECT_EQ(eng->fixedDelta, static_cast<uint32_t>(s[1])) << "fps " << s[0];
        EXPECT_EQ(eng->System_GetStateInt(ENG_FPS), s[0]);
    }
}

// With a fixed 20 ms frame the loop sleeps while more than 3 ms remain and
// waits busily for the rest.
TEST_F(FrameLoop, SleepsOnlyWhileMoreThanThreeMillisecondsRemain)
{
    Start();
    eng->System_SetStateInt(ENG_FPS, 50);
    std::vector<uint32_t> sleptAt;
    clock.onSleep = [&](DWORD) { sleptAt.push_back(eng->elapsed); };
    std::vector<uint32_t> frameElapsed;
    RunFrames(
        [&](int n)
        {
            frameElapsed.push_back(eng->elapsed);
            return n == 3;
        });
    ASSERT_FALSE(sleptAt.empty());
    // A sleep needs more than 3 of the 20 ms to be left, so the latest one may start at 16 ms. The
    // check after the loop makes sure that sleeping goes on to at least 10 ms and isn't given up
    // early for busy waiting.
    for (uint32_t e : sleptAt)
        EXPECT_LT(e + 3, 20u) << "slept " << e << " ms after the frame";
    EXPECT_GE(*std::max_element(sleptAt.begin(), sleptAt.end()), 10u);
    // The first entry is skipped because no earlier frame of this run precedes it.
    for (size_t i = 1; i < frameElapsed.size(); ++i)
        EXPECT_GE(frameElapsed[i], 20u);
}

TEST_F(FrameLoop, PublishesTheFrameRateOnceASecondHasPassed)
{
    Start();
    // Read before the loop runs, since the loop starts a new period when it publishes a rate.
    const uint32_t periodStart = eng->fpsStart;
    std::vector<std::pair<uint32_t, int>> seen; // frame start, fps
    RunFrames(
        [&](int n)
        {
            clock.Stall(10);
            seen.push_back({eng->frameStart, eng->Timer_GetFPS()});
            // 150 frames of at least 10 ms make 1.5 seconds, enough to pass the one-second mark.
            return n == 150;
        });
    int counted = 0;
    bool published = false;
    for (const auto& s : seen)
    {
        // Frames that start up to and including 1000 ms after the period start are counted and
        // still read 0. The frame that publishes is not part of its own count.
        if (!published && s.first - periodStart > 1000)
        {
            EXPECT_EQ(s.second, counted) << "the first frame past the second publishes the count";
            published = true;
        }
        else if (!published)
        {
            EXPECT_EQ(s.second, 0);
            ++counted;
        }
    }
    EXPECT_TRUE(published);
    EXPECT_GT(counted, 80);
}

// Messages are taken before the frame; the frame's input is still there for
// the render function and gone for the next frame.
TEST_F(FrameLoop, OneIterationDrainsMessagesThenFrameThenRenderThenClears)
{
    Start();
    std::vector<std::string> order;
    Post(WM_KEYDOWN, 'K', 0);
    RenderSlot() = [&]() { order.push_back(eng->Input_KeyDown('K') ? "render+K" : "render"); };
    RunFrames(
        [&](int n)
        {
            order.push_back(eng->Input_KeyDown('K') ? "frame+K" : "frame");
            return n == 2;
        });
    // There is no second "render" because a frame function that returns true ends the loop before
    // rendering. The second frame has no K because the first pass cleared its input.
    EXPECT_EQ(order, (std::vector<std::string>{"frame+K", "render+K", "frame"}));
    EXPECT_FALSE(eng->active);
    EXPECT_EQ(eng->loopDepth, 0);
    engInputEvent ev;
    EXPECT_FALSE(eng->Input_GetEvent(&ev));
}

TEST_F(FrameLoop, FrameFunctionThatEndsAtOnceLeavesTheQueueEmpty)
{
    Start();
    Post(WM_KEYDOWN, 'Q', 0);
    Post(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    // The only frame returns true, so nothing is rendered. Both posted messages were already
    // taken, and their events and key marks must be cleared on this way out too.
    RunFrames([](int) { return true; });
    EXPECT_EQ(frames, 1);
    engInputEvent ev;
    EXPECT_FALSE(eng->Input_GetEvent(&ev));
    EXPECT_FALSE(eng->active);
    EXPECT_EQ(eng->Input_GetKey(), 0);
}

TEST_F(FrameLoop, InactiveWindowRunsNoFramesAndTimeStandsStill)
{
    Start();
    int lost = 0, gained = 0;
    // The state functions are plain pointers and cannot capture, so they reach this test's
    // counters through statics that are set again on each run.
    static int* lostCount;
    static int* gainedCount;
    lostCount = &lost;
    gainedCount = &gained;
    eng->System_SetStateFunc(ENG_FOCUSLOSTFUNC, []() { return ++*lostCount > 0; });
    eng->System_SetStateFunc(ENG_FOCUSGAINFUNC, []() { return ++*gainedCount > 0; });
    int renders = 0;
    RenderSlot() = [&]() { ++renders; };
    float timeBefore = 0;
    float timeAfter = 0;
    clock.onSleep = [&](DWORD)
    {
        // While inactive the loop only sleeps and takes messages, so the sleep hook is the one
        // place left to wake it. Without this post the second frame would never come.
        if (clock.sleeps == 5)
            Post(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    };
    RunFrames(
        [&](int n)
        {
            if (n == 1)
            {
                // The message is taken on the next pass, so this frame is still rendered. The
                // second frame ends the loop unrendered, which makes one render in all.
                Post(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
                timeBefore = eng->Timer_GetTime();
                return false;
            }
            // The second frame's time already includes its own delta. Taking that off gives the
            // time at which the first frame stopped, which must be unchanged by the pause.
            timeAfter = eng->Timer_GetTime() - eng->Timer_GetDelta();
            return true;
        });
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(clock.sleeps, 5);
    EXPECT_FLOAT_EQ(timeAfter, timeBefore);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(gained, 1);
}

TEST_F(FrameLoop, DontSuspendKeepsFramesRunningWhileInactive)
{
    Start();
    eng->System_SetStateBool(ENG_DONTSUSPEND, true);
    RunFrames(
        [&](int n)
        {
            if (n == 1)
                Post(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
            return n == 4;
        });
    EXPECT_EQ(frames, 4);
    // A suspended loop sleeps, as in the test above, so no sleeps means that it never paused.
    EXPECT_EQ(clock.sleeps, 0);
}

// The close box: SC_CLOSE, WM_CLOSE, WM_DESTROY, the quit message, the end.
TEST_F(FrameLoop, CloseCommandEndsTheLoopAndDestroysTheWindow)
{
    Start();
    // The handle is copied now because it is checked after the engine has destroyed the window.
    HWND hwnd = eng->window;
    RunFrames(
        [&](int n)
        {
            if (n == 2)
                Post(WM_SYSCOMMAND, SC_CLOSE, 0);
            // A backstop: if the close did not work, the loop would end at frame 11 and the count
            // check would fail instead of the test hanging.
            return n > 10;
        });
    EXPECT_EQ(frames, 2);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(FrameLoop, AltF4ClosesUnlessTheExitFunctionRefuses)
{
    Start();
    HWND hwnd = eng->window;
    static bool allow;
    allow = false;
    eng->System_SetStateFunc(ENG_EXITFUNC, []() { return allow; });
    // Bit 29 of a system key message tells that Alt is held.
    const LPARAM altDown = static_cast<LPARAM>(1) << 29;
    RunFrames(
        [&](int n)
        {
            if (n == 1)
                Post(WM_SYSKEYDOWN, VK_F4, altDown);
            // The close posted in frame 1 is refused on the next pass, so frames 2 and 3 still
            // run. The one posted here is allowed and takes effect before a fourth frame.
            if (n == 3)
            {
                allow = true;
                Post(WM_SYSKEYDOWN, VK_F4, altDown);
            }
            return n > 10;
        });
    EXPECT_EQ(frames, 3) << "the refused close left the loop running";
    EXPECT_FALSE(IsWindow(hwnd));
}

// A quit taken by a nested loop (a blocking prompt inside a frame) ends the
// enclosing loop as well, so closing the window always ends the program.
TEST_F(FrameLoop, QuitInsideANestedLoopEndsEveryLoop)
{
    Start();
    int outer = 0, inner = 0;
    static std::function<bool()> innerFrame;
    innerFrame = [&]()
    {
        if (++inner == 2)
            Post(WM_SYSCOMMAND, SC_CLOSE, 0);
        return false;
    };
    FrameSlot() = [&]()
    {
        ++outer;
        // Without this swap the nested System_Start would call the outer closure again and
        // recurse.
        eng->System_SetStateFunc(ENG_FRAMEFUNC, []() { return innerFrame(); });
        EXPECT_TRUE(eng->System_Start());
        // The inner loop has already left, so the depth counts only the outer one.
        EXPECT_EQ(eng->loopDepth, 1);
        // Both frame functions return false throughout, so only the quit can end either loop.
        return false;
    };
    ASSERT_TRUE(eng->System_Start());
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 2);
    EXPECT_EQ(eng->loopDepth, 0);
    EXPECT_FALSE(eng->active);
}

TEST_F(FrameLoop, ANestedLoopEndedByItsFrameFunctionReturnsToTheOuterLoop)
{
    Start();
    int outer = 0;
    static int inner;
    inner = 0;
    FrameSlot() = [&]()
    {
        if (++outer == 1)
        {
            eng->System_SetStateFunc(ENG_FRAMEFUNC, []() { return ++inner == 3; });
            eng->System_Start();
            // The outer loop calls whichever frame function is set. Left in place, the inner one
            // would count on from 4, never equal 3 again, and the loop would not end.
            eng->System_SetStateFunc(ENG_FRAMEFUNC, &FrameThunk);
        }
        return outer == 3;
    };
    ASSERT_TRUE(eng->System_Start());
    EXPECT_EQ(inner, 3);
    EXPECT_EQ(outer, 3);
}

TEST_F(FrameLoop, DeferredReturnToFullScreenHappensOnceTheDeadlinePasses)
{
    Start(true);
    static int changed;
    changed = 0;
    eng->System_SetStateFunc(ENG_MODECHANGEDFUNC, []() { return ++changed > 0; });
    eng->returnToFullscreen = true;
    // The deadline is in seconds of engine time. The fifth frame is the first to see a time past
    // 0.35, and the switch comes after that frame, so only the sixth records full screen.
    eng->returnDeadline = 0.35f;
    std::vector<bool> windowedAt;
    RunFrames(
        [&](int n)
        {
            windowedAt.push_back(eng->windowed);
            clock.Stall(100);
            return n == 6;
        });
    // Times seen by the frames: 0.001, 0.1, 0.2, 0.3, 0.4 (the switch follows), 0.5.
    EXPECT_EQ(windowedAt, (std::vector<bool>{true, true, true, true, true, false}));
    EXPECT_EQ(changed, 1);
    // -1 is the value of a new engine and means that no return is pending.
    EXPECT_FLOAT_EQ(eng->returnDeadline, -1);
    EXPECT_FALSE(eng->returnToFullscreen);
}

TEST_F(FrameLoop, VetoedReturnStillClearsTheDeadlineAndTheFlag)
{
    Start(true);
    eng->System_SetStateFunc(ENG_MODECHANGINGFUNC, []() { return false; });
    eng->returnToFullscreen = true;
    // The first 100 ms stall already passes this deadline. The refusal must clear it, or the
    // request would still be pending on later passes.
    eng->returnDeadline = 0.05f;
    RunFrames(
        [&](int n)
        {
            clock.Stall(100);
            return n == 3;
        });
    EXPECT_TRUE(eng->windowed);
    EXPECT_FLOAT_EQ(eng->returnDeadline, -1);
    EXPECT_FALSE(eng->returnToFullscreen);
}

TEST_F(FrameLoop, AdaptivePacingRoundsToAShareOfASecondAndNeverDividesByZero)
{
    engPacingState record;
    record.average = 16;
    // The 8 is the remainder of 1000 divided by 16, since 62 * 16 = 992. The result is 16 / 0.992
    // = 16.13, cut to 16.
    EXPECT_EQ(eng->DoFramePacing(16, &record, 0), 16u); // 16 / (1 - 8/1000), truncated
    // The last argument is already above 16, so the answer is 0 and not a wrapped unsigned
    // difference.
    EXPECT_EQ(eng->DoFramePacing(16, &record, 20), 0u);
    // Here the remainder of 1000 by 1500 is 1000, which would make the divisor 1 - 1000/1000 = 0,
    // so the value comes back as it was. An average of 0 would already fail at the remainder.
    record.average = 1500;
    EXPECT_EQ(eng->DoFramePacing(1500, &record, 0), 1500u);
    record.average = 0;
    EXPECT_EQ(eng->DoFramePacing(0, &record, 0), 0u);
}

TEST_F(FrameLoop, FramePacingStateAddsDelayAndTurningItOffClearsIt)
{
    Start();
    eng->System_SetStateBool(ENG_FRAMEPACING, true);
    RunFrames(
        [&](int n)
        {
            clock.Stall(30);
            return n == 5;
        });
    EXPECT_NE(eng->pacingState, nullptr);
    EXPECT_GT(eng->pacingDelay, 0u);
    EXPECT_FALSE(eng->System_GetStateBool(ENG_FRAMEPACING)) << "state 52 always reads false";
    eng->System_SetStateBool(ENG_FRAMEPACING, false);
    // Turning pacing off has to reset the delay as well, or the last computed value would remain.
    EXPECT_EQ(eng->pacingDelay, 0u);
}

} // namespace
