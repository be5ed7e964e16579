// The run loop over the engine's real frame loop on a detached window: what
// its delegate hears and in which order, stop requests, nesting, the window's
// quit message, and the conversion of engine events.
#include "framework/shell/RunLoop.h"

#include "render/RenderContext.h"
#include "tests/support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using engine_test::EngineFixture;
using wf::InputEvent;
using wf::RunLoop;

namespace
{

// Writes what it hears as short lines ("frame", "event 1 key 1 at 100,120").
class RecordingDelegate : public wf::RunLoopDelegate
{
public:
    // The position is cut to whole numbers for the text. The line is written before the callback,
    // so it keeps its place even if the callback runs another loop.
    void HandleRunLoopEvent(RunLoop* loop, InputEvent* event) override
    {
        log.push_back("event " + std::to_string(event->type) + " key " + std::to_string(event->key) + " at " +
                      std::to_string(static_cast<int>(event->x)) + "," +
                      std::to_string(static_cast<int>(event->y)));
        if (onEvent)
            onEvent(loop, event);
    }
    void RunLoopWillStart(RunLoop*) override { log.push_back("will start"); }
    void RunLoopDidStop(RunLoop*) override { log.push_back("did stop"); }
    // The count goes up before the callback, which therefore sees 1 in the first frame.
    void RunLoopFrame(RunLoop* loop, float) override
    {
        ++frames;
        log.push_back("frame");
        if (onFrame)
            onFrame(loop, frames);
    }

    std::vector<std::string> log;
    int frames = 0;
    std::function<void(RunLoop*, int)> onFrame;
    std::function<void(RunLoop*, InputEvent*)> onEvent;
};

class RunLoopTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        Start(true);
        loop = new RunLoop;
        loop->SetDelegate(&delegate);
    }

    // The render context goes first, because a test may have pointed the global at a local of its
    // own that is dead by now. The loop is released while the engine is still there.
    void TearDown() override
    {
        EngineContext::defaultRenderContext = nullptr;
        loop->Release();
        EngineFixture::TearDown();
    }

    // Ends the run after `frames` frames, as a safety net for a loop that
    // would not stop by itself.
    void StopAfter(int frames)
    {
        // The number is captured by value, since the callback runs long after this method has
        // returned.
        delegate.onFrame = [frames](RunLoop* l, int n)
        {
            if (n == frames)
                l->RequestStop();
        };
    }

    RecordingDelegate delegate;
    RunLoop* loop = nullptr;
};

TEST_F(RunLoopTest, EventsOfAFrameFollowItsFrameCallInQueueOrderAndAStopEndsTheNextFrame)
{
    // Posted before the run, the messages wait in the window's queue until the first frame fetches
    // them. MAKELPARAM packs x into the low word and y into the high one.
    Post(WM_MOUSEMOVE, 0, MAKELPARAM(100, 120));
    Post(WM_MBUTTONDOWN, 0, MAKELPARAM(100, 120));
    Post(WM_LBUTTONDOWN, 0, MAKELPARAM(100, 120));
    // The stop asked during the first frame still lets that frame's events through.
    StopAfter(1);
    loop->Run();

    // The middle button has no event type of its own, yet it is delivered, as type 0 with key 4.
    // The frame line comes before the events because the delegate's frame call precedes their
    // delivery.
    const std::vector<std::string> expected = {"will start",
                                               "frame",
                                               "event 5 key 0 at 100,120",
                                               "event 0 key 4 at 100,120",
                                               "event 1 key 1 at 100,120",
                                               "did stop"};
    EXPECT_EQ(delegate.log, expected);
    // Zero means that both the running bit and the stop request are gone, so the same loop could
    // start afresh.
    EXPECT_EQ(loop->GetFlags(), 0u);
    EXPECT_EQ(RunLoop::StackDepth(), 0u);
    EXPECT_EQ(loop->GetRefCount(), 1) << "the run gives back the reference it took";
    EXPECT_EQ(eng->loopDepth, 0) << "the engine's frame loop has returned";
}

TEST_F(RunLoopTest, WhileRunningTheLoopIsOnTopOfTheStackWithItsRunningBit)
{
    uint32_t flagsInFrame = 0;
    RunLoop* topInFrame = nullptr;
    // Capturing locals by reference works here because Run returns only after the last frame call.
    delegate.onFrame = [&](RunLoop* l, int)
    {
        flagsInFrame = l->GetFlags();
        topInFrame = RunLoop::Current();
        l->RequestStop();
    };
    loop->Run();
    // The flags were read before the stop was asked for, so the running bit must be the only one
    // set.
    EXPECT_EQ(flagsInFrame, static_cast<uint32_t>(RunLoop::FlagRunning));
    EXPECT_EQ(topInFrame, loop);
    EXPECT_EQ(RunLoop::Current(), nullptr);
}

TEST_F(RunLoopTest, PositionsAreDividedByTheRenderScale)
{
    pr::RenderContext context;
    context.SetScale(0.5f, 0.5f);
    EngineContext::defaultRenderContext = &context;
    Post(WM_LBUTTONDOWN, 0, MAKELPARAM(100, 50));
    StopAfter(1);
    loop->Run();
    ASSERT_GE(delegate.log.size(), 3u);
    // 100 / 0.5 = 200 and 50 / 0.5 = 100: window pixels become the larger logical coordinates.
    EXPECT_EQ(delegate.log[2], "event 1 key 1 at 200,100");
}

TEST_F(RunLoopTest, ConversionTableAndCopiedFields)
{
    struct Case
    {
        int engineType, engineKey, expected;
    };
    // The key decides the type for mouse buttons only: 1 is left, 2 is right, and 4 gives None.
    // Unknown engine types give None as well instead of failing.
    const Case cases[] = {{ENG_EVENT_KEYDOWN, 65, wf::InputEventType::KeyDown},
                          {ENG_EVENT_KEYUP, 65, wf::InputEventType::KeyUp},
                          {ENG_EVENT_MBUTTONDOWN, 1, wf::InputEventType::LeftMouseDown},
                          {ENG_EVENT_MBUTTONDOWN, 2, wf::InputEventType::RightMouseDown},
                          {ENG_EVENT_MBUTTONDOWN, 4, wf::InputEventType::None},
                          {ENG_EVENT_MBUTTONUP, 1, wf::InputEventType::LeftMouseUp},
                          {ENG_EVENT_MBUTTONUP, 2, wf::InputEventType::RightMouseUp},
                          {ENG_EVENT_MBUTTONUP, 4, wf::InputEventType::None},
                          {ENG_EVENT_MOUSEMOVE, 0, wf::InputEventType::MouseMove},
                          {ENG_EVENT_MOUSEWHEEL, 0, wf::InputEventType::MouseWheel},
                          {0, 0, wf::InputEventType::None},
                          {99, 0, wf::InputEventType::None}};
    for (const Case& c : cases)
    {
        // The copied fields all hold different values, so two of them swapped in the conversion
        // would show.
        engInputEvent e = {c.engineType, c.engineKey, 0x41, 'a', -2, 30, 40};
        const InputEvent converted = RunLoop::ConvertInputEvent(e);
        EXPECT_EQ(converted.type, c.expected) << c.engineType << "/" << c.engineKey;
        EXPECT_EQ(converted.key, c.engineKey);
        EXPECT_EQ(converted.flags, 0x41);
        EXPECT_EQ(converted.chr, 'a');
        EXPECT_EQ(converted.wheel, -2);
        EXPECT_FLOAT_EQ(converted.x, 30);
        EXPECT_FLOAT_EQ(converted.y, 40);
    }
    // A broken scale leaves positions as they are instead of sending them to infinity.
    pr::RenderContext context;
    // One broken value for each axis: dividing x by 0 would give infinity, and dividing y by -1
    // would give -40.
    context.SetScale(0, -1);
    EngineContext::defaultRenderContext = &context;
    engInputEvent e = {ENG_EVENT_MOUSEMOVE, 0, 0, 0, 0, 30, 40};
    EXPECT_FLOAT_EQ(RunLoop::ConvertInputEvent(e).x, 30);
    EXPECT_FLOAT_EQ(RunLoop::ConvertInputEvent(e).y, 40);
}

TEST_F(RunLoopTest, WithoutADelegateEventsAreDroppedAndTheLoopStillStops)
{
    Post(WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
    loop->SetDelegate(nullptr);
    // Nothing can ask for the stop from inside: the request is made up front.
    loop->RequestStop();
    // A request made before the run has to survive its start. If Run cleared the flags on entry,
    // this call would never return.
    loop->Run();
    EXPECT_EQ(RunLoop::StackDepth(), 0u);
    EXPECT_EQ(loop->GetFlags(), 0u);
    // The detached delegate hears nothing, not even the start and the stop.
    EXPECT_TRUE(delegate.log.empty());
}

TEST_F(RunLoopTest, ANestedLoopStepsAloneUntilItStopsThenTheOuterGoesOn)
{
    RecordingDelegate inner;
    RunLoop* nested = new RunLoop;
    nested->SetDelegate(&inner);
    inner.onFrame = [&](RunLoop* l, int n)
    {
        // Two loops are on the stack: the outer one, still inside its frame call, and this one.
        EXPECT_EQ(RunLoop::StackDepth(), 2u);
        if (n == 3)
            l->RequestStop();
    };
    delegate.onFrame = [&](RunLoop* l, int n)
    {
        // This call blocks inside the outer loop's first frame until the nested loop has had its
        // three. Only then can the outer loop reach frame 2 and ask for its own stop.
        if (n == 1)
            nested->Run();
        if (n == 2)
            l->RequestStop();
    };
    loop->Run();
    EXPECT_EQ(inner.frames, 3);
    EXPECT_EQ(delegate.frames, 2) << "the outer loop got no frame while the nested one ran";
    EXPECT_EQ(inner.log.back(), "did stop");
    EXPECT_EQ(delegate.log.back(), "did stop");
    EXPECT_EQ(RunLoop::StackDepth(), 0u);
    // Released only now, since the outer loop's callback refers to it for as long as that loop
    // runs.
    nested->Release();
}

TEST_F(RunLoopTest, AQuitMessageEndsTheRunAndTakesTheLoopOffTheStack)
{
    delegate.onFrame = [](RunLoop*, int n)
    {
        // PostQuitMessage only marks the thread's queue and returns, so frame 2 is completed and
        // the run ends before a third.
        if (n == 2)
            PostQuitMessage(0);
        // Safety net: the quit must end the run long before this.
        if (n == 50)
            RunLoop::Current()->RequestStop();
    };
    loop->Run();
    EXPECT_EQ(delegate.frames, 2);
    // A delegate cannot count on RunLoopDidStop for its cleanup: a run ended by the quit message
    // leaves without it.
    EXPECT_EQ(std::count(delegate.log.begin(), delegate.log.end(), "did stop"), 0)
        << "only a requested stop is reported";
    EXPECT_EQ(RunLoop::StackDepth(), 0u);
    EXPECT_FALSE(loop->IsRunning());
    // The reference taken for the run is given back on this way out too.
    EXPECT_EQ(loop->GetRefCount(), 1);
}

} // namespace
