#include "framework/scene/Animator.h"

#include "foundation/AutoreleasePool.h"
#include "foundation/EngineContext.h"
#include "framework/scene/Element.h"
#include "framework/scene/SpriteElement.h"
#include "render/Animation.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using wf::Animator;

namespace
{

class AnimatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineContext::logVerbosity = 2;
        element->Add(animator.get());
    }

    // One frame of the element's update pass, inside its own pool.
    void Frame(float dt)
    {
        ph::AutoreleasePool framePool;
        element->Update(dt);
    }

    // Keys on trace x: (0, 0) and (1, 10).
    void KeyXZeroToTen()
    {
        animator->SetKey(wf::TraceX, 0, 0);
        animator->SetKey(wf::TraceX, 1, 10);
    }

    testing_support::TestLog log;
    ph::AutoreleasePool pool;
    ph::Pointer<wf::Element> element{new wf::Element(), ph::Adopt};
    ph::Pointer<Animator> animator{new Animator(), ph::Adopt};
};

TEST_F(AnimatorTest, ANewAnimatorIsPausedAndInertUntilPlayed)
{
    EXPECT_TRUE(animator->IsPaused());
    EXPECT_FALSE(animator->IsVisible());
    KeyXZeroToTen();
    element->SetX(42);
    Frame(0.5f);
    EXPECT_EQ(element->GetX(), 42) << "not played yet";

    animator->Play();
    EXPECT_FALSE(animator->IsPaused());
    EXPECT_EQ(element->GetX(), 0) << "Play jumps to the first key at once";
    Frame(0.25f);
    EXPECT_FLOAT_EQ(element->GetX(), 2.5f);
    EXPECT_FLOAT_EQ(animator->GetTime(), 0.25f);
}

// Each trace drives its own property and no other.
TEST_F(AnimatorTest, EachTraceDrivesItsProperty)
{
    struct Case
    {
        int trace;
        float value;
        float x, y, angle, opacity, sx, sy;
    };
    const Case cases[] = {
        {wf::TraceX, 3, 3, 0, 0, 1, 1, 1},
        {wf::TraceY, 4, 0, 4, 0, 1, 1, 1},
        {wf::TraceAngle, 0.5f, 0, 0, 0.5f, 1, 1, 1},
        {wf::TraceOpacity, 1.5f, 0, 0, 0, 1, 1, 1},
        {wf::TraceOpacity, 0.25f, 0, 0, 0, 0.25f, 1, 1},
        {wf::TraceScale, 2, 0, 0, 0, 1, 2, 2},
        {wf::TraceScaleX, 3, 0, 0, 0, 1, 3, 1},
        {wf::TraceScaleY, 4, 0, 0, 0, 1, 1, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trace);
        ph::Pointer<wf::Element> e(new wf::Element(), ph::Adopt);
        ph::Pointer<Animator> a(new Animator(), ph::Adopt);
        e->Add(a.get());
        a->SetKey(c.trace, 0, c.value);
        a->Play();
        EXPECT_FLOAT_EQ(e->GetX(), c.x);
        EXPECT_FLOAT_EQ(e->GetY(), c.y);
        EXPECT_FLOAT_EQ(e->GetAngle(), c.angle);
        EXPECT_FLOAT_EQ(e->GetOpacity(), c.opacity);
        EXPECT_FLOAT_EQ(e->GetScaleX(), c.sx);
        EXPECT_FLOAT_EQ(e->GetScaleY(), c.sy);
    }
}

TEST_F(AnimatorTest, TheFramePeriodGathersTimeAndStepsByAllOfIt)
{
    animator->SetKey(wf::TraceX, 0, 0);
    animator->SetKey(wf::TraceX, 10, 100);
    animator->setFPS(10);
    animator->Play();
    Frame(0.04f);
    EXPECT_EQ(animator->GetTime(), 0);
    Frame(0.04f);
    EXPECT_EQ(animator->GetTime(), 0);
    Frame(0.04f);
    EXPECT_NEAR(animator->GetTime(), 0.12f, 1e-6);
    EXPECT_NEAR(element->GetX(), 1.2f, 1e-5);

    // A rate of 0 makes the period endless: no more steps, until a real rate.
    animator->setFPS(0);
    for (int i = 0; i < 50; ++i)
        Frame(0.1f);
    EXPECT_NEAR(animator->GetTime(), 0.12f, 1e-6);
    animator->setFPS(100);
    Frame(0.02f);
    EXPECT_GT(animator->GetTime(), 5.0f) << "the time gathered meanwhile is stepped at once";
}

TEST_F(AnimatorTest, AForwardPlayEndsPausedAtTheLastKeys)
{
    KeyXZeroToTen();
    EXPECT_EQ(animator->GetDuration(), 1);
    animator->Play();
    Frame(0.5f);
    Frame(0.5f);
    EXPECT_EQ(animator->GetTime(), 1);
    EXPECT_EQ(element->GetX(), 10);
    EXPECT_FALSE(animator->IsPaused()) << "exactly at the end it still runs";
    Frame(0.3f);
    EXPECT_TRUE(animator->IsPaused());
    EXPECT_EQ(animator->GetTime(), 1) << "the overshoot is dropped";
    EXPECT_EQ(element->GetX(), 10);
    EXPECT_EQ(element->GetChildAt(0), animator.get()) << "it stays attached";

    // Played again, it starts over.
    animator->Play();
    EXPECT_EQ(element->GetX(), 0);
    EXPECT_FALSE(animator->IsPaused());
}

TEST_F(AnimatorTest, ModesTurnAndRepeatAtTheEnds)
{
    // Reverse: starts at the end and ends paused at the start.
    KeyXZeroToTen();
    animator->SetMode(Animator::ModeReverse);
    animator->Play();
    EXPECT_EQ(element->GetX(), 10);
    Frame(0.75f);
    EXPECT_FLOAT_EQ(element->GetX(), 2.5f);
    Frame(0.5f);
    EXPECT_TRUE(animator->IsPaused());
    EXPECT_EQ(element->GetX(), 0);
    EXPECT_EQ(animator->GetTime(), 0);

    // Loop: past the end it goes back to the start and runs on.
    animator->SetMode(Animator::ModeLoop);
    animator->Play();
    Frame(0.6f);
    Frame(0.6f);
    EXPECT_FALSE(animator->IsPaused());
    EXPECT_EQ(animator->GetTime(), 0);
    EXPECT_EQ(element->GetX(), 0);

    // Ping-pong with loop: forward, backward, forward, for ever; the loop bit
    // goes at the first turn.
    animator->SetMode(Animator::ModePingPong | Animator::ModeLoop);
    animator->Play();
    std::vector<int> modes;
    std::vector<float> xs;
    for (int i = 0; i < 9; ++i)
    {
        Frame(0.4f);
        modes.push_back(animator->GetMode());
        xs.push_back(element->GetX());
    }
    EXPECT_EQ(modes, (std::vector<int>{12, 12, 9, 9, 9, 8, 8, 8, 9}));
    EXPECT_FLOAT_EQ(xs[1], 8);
    EXPECT_EQ(xs[2], 10) << "turned at the end";
    EXPECT_FLOAT_EQ(xs[3], 6);
    EXPECT_EQ(xs[5], 0) << "turned at the start";
    EXPECT_FALSE(animator->IsPaused());
}

TEST_F(AnimatorTest, PlayAtShowsTheStartAtOnceAndWaits)
{
    KeyXZeroToTen();
    element->SetX(50);
    animator->PlayAt(0.5f);
    EXPECT_EQ(element->GetX(), 0);
    Frame(0.2f);
    Frame(0.2f);
    EXPECT_EQ(animator->GetTime(), 0);
    Frame(0.2f);
    EXPECT_FLOAT_EQ(animator->GetTime(), 0.2f) << "the whole frame counts once the delay is over";
    EXPECT_FLOAT_EQ(element->GetX(), 2);

    // Without a parent the delay waits for a later Play.
    ph::Pointer<Animator> loose(new Animator(), ph::Adopt);
    loose->PlayAt(1);
    EXPECT_TRUE(loose->IsStartDelayed());
    EXPECT_TRUE(loose->IsPaused());
}

TEST_F(AnimatorTest, ALifeTimeWindowShowsTheParentOnlyInsideIt)
{
    animator->SetKey(wf::TraceX, 0, 0);
    animator->SetAnimationTime(3);
    animator->SetLifeTime(1, 2);
    EXPECT_EQ(animator->GetDuration(), 3);
    animator->Play();
    EXPECT_FALSE(element->IsVisible()) << "SetToStart hides at once: 0 is outside";
    std::vector<bool> visible;
    for (int i = 0; i < 5; ++i)
    {
        Frame(0.5f);
        visible.push_back(element->IsVisible());
    }
    EXPECT_EQ(visible, (std::vector<bool>{false, true, true, true, false}));

    // The window raises a shorter duration.
    ph::Pointer<Animator> other(new Animator(), ph::Adopt);
    other->SetLifeTime(0, 4);
    EXPECT_EQ(other->GetDuration(), 4);
}

TEST_F(AnimatorTest, TheEndsClampToTimeZeroAndTheDuration)
{
    // Keys before 0: the start is the value at 0, not at the first key.
    animator->SetKey(wf::TraceX, -1, 0);
    animator->SetKey(wf::TraceX, 1, 20);
    animator->SetToStart();
    EXPECT_EQ(element->GetX(), 10);
    // A duration short of the last key: the finish is the value at the duration.
    animator->SetAnimationTime(0.5f);
    animator->SetToFinish();
    EXPECT_EQ(element->GetX(), 15);
    EXPECT_EQ(animator->GetTime(), 0.5f);
    EXPECT_TRUE(animator->IsPaused());

    // Shift moves every key and the duration.
    animator->Shift(1);
    animator->SetToStart();
    EXPECT_EQ(element->GetX(), 0);
    EXPECT_EQ(animator->GetDuration(), 1.5f);
    animator->EraseAllKeys();
    EXPECT_EQ(animator->GetTrack(wf::TraceX)->GetKeyCount(), 0u);
    EXPECT_EQ(animator->GetTrack(wf::TraceX)->GetFirstKeyTime(), FLT_MAX);
    element->SetX(7);
    animator->SetToStart();
    EXPECT_EQ(element->GetX(), 7) << "a trace without keys leaves its property alone";
}

TEST_F(AnimatorTest, SeekToWrapsLoopsAndTurnsPingPongs)
{
    KeyXZeroToTen();
    animator->SetKey(wf::TraceX, 2, 30);
    animator->SetMode(Animator::ModeLoop);
    animator->SeekTo(5);
    EXPECT_EQ(animator->GetTime(), 1);
    EXPECT_EQ(element->GetX(), 10);
    EXPECT_TRUE(animator->IsPaused()) << "the paused state is kept";

    // Two periods over: the direction flips twice; one and a half: once, and
    // the rest is not mirrored.
    animator->SetMode(Animator::ModePingPong);
    animator->SeekTo(4.5f);
    EXPECT_EQ(animator->GetMode(), Animator::ModePingPong);
    EXPECT_EQ(animator->GetTime(), 0.5f);
    animator->SeekTo(3);
    EXPECT_EQ(animator->GetMode(), Animator::ModePingPong | Animator::ModeReverse);
    EXPECT_EQ(animator->GetTime(), 1);
    EXPECT_EQ(element->GetX(), 10);

    // Neither: clamped to the duration; below zero: zero.
    animator->SetMode(0);
    animator->SeekTo(7);
    EXPECT_EQ(animator->GetTime(), 2);
    EXPECT_EQ(element->GetX(), 30);
    animator->SeekTo(-3);
    EXPECT_EQ(element->GetX(), 0);

    // A huge time over a tiny duration ends at once, within one period.
    animator->EraseAllKeys();
    animator->SetAnimationTime(1e-6f);
    for (int mode : {Animator::ModeLoop, Animator::ModePingPong})
    {
        animator->SetMode(mode);
        animator->SeekTo(3e38f);
        EXPECT_GT(animator->GetTime(), 0);
        EXPECT_LE(animator->GetTime(), 1e-6f);
        animator->SeekTo(std::numeric_limits<float>::infinity());
        EXPECT_LE(animator->GetTime(), 1e-6f);
        animator->SeekTo(std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ(animator->GetTime(), 0);
    }
}

// Keys given out of order, added after a play, or sharing one time are read
// in time order, without reading outside the keys.
TEST_F(AnimatorTest, KeysOutOfOrderOrAtEqualTimesAreReadInTimeOrder)
{
    animator->SetKey(wf::TraceX, 5, 50);
    animator->SetKey(wf::TraceX, 1, 10);
    animator->SetKey(wf::TraceX, 3, 30);
    animator->SeekTo(2); // before any Play
    EXPECT_EQ(element->GetX(), 20);
    animator->Play();
    Frame(4);
    EXPECT_EQ(element->GetX(), 40);
    animator->SetKey(wf::TraceX, 4, 0); // appended while playing
    Frame(0.5f);
    EXPECT_EQ(element->GetX(), 25);

    // Two keys at one time: a jump, never 0 / 0.
    animator->EraseAllKeys();
    animator->SetKey(wf::TraceX, 0, 0);
    animator->SetKey(wf::TraceX, 1, 10);
    animator->SetKey(wf::TraceX, 1, 100);
    animator->SetKey(wf::TraceX, 2, 200);
    const float at[] = {0.5f, 1.0f, 1.5f};
    const float expected[] = {5, 100, 150};
    for (int i = 0; i < 3; ++i)
    {
        animator->SeekTo(at[i]);
        EXPECT_EQ(element->GetX(), expected[i]) << at[i];
    }
    animator->SeekTo(1);
    EXPECT_FALSE(std::isnan(element->GetX()));
}

TEST_F(AnimatorTest, BadTracesAndNumbersAreRefusedWithALogLine)
{
    animator->SetKey(0, 1, 1);
    animator->SetKey(8, 1, 1);
    animator->SetKey(wf::TraceX, std::numeric_limits<float>::quiet_NaN(), 1);
    animator->SetKey(wf::TraceX, 1, std::numeric_limits<float>::infinity());
    animator->reserve(9, 10);
    animator->reserve(wf::TraceX, 0xFFFFFFFFu);
    animator->setFPS(std::numeric_limits<float>::quiet_NaN());
    animator->SetAnimationTime(std::numeric_limits<float>::quiet_NaN());
    animator->SetLifeTime(std::numeric_limits<float>::quiet_NaN(), 1);
    animator->Shift(std::numeric_limits<float>::quiet_NaN());
    animator->PlayAt(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(log.CountLinesWith("Animator: "), 11u);
    for (int trace = wf::TraceX; trace <= wf::TraceScaleY; ++trace)
        EXPECT_EQ(animator->GetTrack(trace)->GetKeyCount(), 0u);
    EXPECT_EQ(animator->GetDuration(), 0);
    EXPECT_EQ(animator->GetFramePeriod(), 0);
    EXPECT_FALSE(animator->HasLifeTime());
    EXPECT_TRUE(animator->IsPaused()) << "a refused PlayAt does not play";
    EXPECT_EQ(animator->GetTrack(0), nullptr);
}

// The setters hold their element by raw pointer: they must reach it only
// while it is the animator's parent.
TEST_F(AnimatorTest, SettersNeverReachAnElementThatIsGoneOrLeft)
{
    KeyXZeroToTen();
    animator->Play();
    Frame(0.5f);
    EXPECT_EQ(element->GetX(), 5);

    // Taken out of its element: the ends move the time line, not the element.
    {
        ph::AutoreleasePool p;
        animator->Detach();
    }
    animator->SetToFinish();
    animator->SeekTo(0.2f);
    EXPECT_EQ(element->GetX(), 5);

    // Into a plain composite: no setters at all; a life-time window still
    // shows or hides that parent.
    ph::Pointer<wf::CompositeObject> plain(new wf::CompositeObject(), ph::Adopt);
    plain->Add(animator.get());
    animator->SetLifeTime(0.5f, 0.6f);
    animator->Play();
    EXPECT_FALSE(plain->IsVisible());
    plain->Update(0.25f);
    EXPECT_FALSE(plain->IsVisible());
    plain->Update(0.25f);
    EXPECT_TRUE(plain->IsVisible());
    EXPECT_EQ(animator->GetTrack(wf::TraceX)->GetSetter(), nullptr);

    // Back on a new element that then dies while a script still holds the
    // animator: later plays and seeks touch nothing (the sanitizer watches).
    wf::Element* doomed = new wf::Element();
    doomed->SetX(50);
    doomed->Add(animator.get());
    animator->Play();
    EXPECT_EQ(doomed->GetX(), 0);
    doomed->Release();
    EXPECT_EQ(animator->Parent(), nullptr);
    animator->Play();
    animator->SetToStart();
    animator->SetToFinish();
    animator->SeekTo(0.5f);
    animator->Step(0.1f);
    EXPECT_EQ(animator->Update(0.1f), true);

    // An element destroyed while its animator runs: the pass drops it, and
    // the animator goes with it unharmed.
    ph::Pointer<wf::Element> root(new wf::Element(), ph::Adopt);
    ph::Pointer<wf::Element> child(new wf::Element(), ph::Adopt);
    root->Add(child.get());
    child->Add(animator.get());
    animator->Play();
    {
        ph::AutoreleasePool p;
        child->Destroy();
        root->Update(0.1f);
    }
    child = nullptr;
    EXPECT_EQ(animator->Parent(), nullptr);
    animator->SeekTo(0.3f);
}

TEST_F(AnimatorTest, SplineKeysRunFromTheStartThroughToTheEndPoint)
{
    const ph::Vector<float> start(0, 0), control1(10, 0), end(30, 40), control2(20, 40);
    wf::MakePositionKeysBySpline(animator.get(), start, control1, end, control2, 4, 2, 1);
    const std::vector<wf::AnimatorKey>& xs = animator->GetTrack(wf::TraceX)->GetKeys();
    const std::vector<wf::AnimatorKey>& ys = animator->GetTrack(wf::TraceY)->GetKeys();
    ASSERT_EQ(xs.size(), 5u);
    ASSERT_EQ(ys.size(), 5u);
    const float times[] = {1, 1.5f, 2, 2.5f, 3};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_FLOAT_EQ(xs[i].time, times[i]);
        EXPECT_FLOAT_EQ(ys[i].time, times[i]);
    }
    EXPECT_EQ(xs[0].value, 0);
    EXPECT_EQ(ys[0].value, 0);
    EXPECT_NEAR(xs[4].value, 30, 1e-4);
    EXPECT_NEAR(ys[4].value, 40, 1e-4);
    // The middle is (P0 + 3 control1 + 3 control2 + end) / 8: the fourth
    // argument is the end point, the fifth the second control point.
    EXPECT_FLOAT_EQ(xs[2].value, (0 + 30 + 60 + 30) / 8.0f);
    EXPECT_FLOAT_EQ(ys[2].value, (0 + 0 + 120 + 40) / 8.0f);
    EXPECT_EQ(animator->GetDuration(), 3);
    EXPECT_TRUE(animator->IsPaused()) << "the caller plays it";

    // No animator or numbers that are not finite: no keys.
    animator->EraseAllKeys();
    wf::MakePositionKeysBySpline(nullptr, start, control1, end, control2, 4, 1, 0);
    wf::MakePositionKeysBySpline(animator.get(), ph::Vector<float>(NAN, 0), control1, end, control2, 4, 1, 0);
    EXPECT_EQ(log.CountLinesWith("MakePositionKeysBySpline: "), 2u);
    EXPECT_EQ(animator->GetTrack(wf::TraceX)->GetKeyCount(), 0u);
    // As many steps as asked, however many: n + 1 keys on each track.
    wf::MakePositionKeysBySpline(animator.get(), start, control1, end, control2, 100000, 1, 0);
    ASSERT_EQ(animator->GetTrack(wf::TraceX)->GetKeyCount(), 100001u);
    EXPECT_EQ(animator->GetTrack(wf::TraceY)->GetKeyCount(), 100001u);
    EXPECT_NEAR(animator->GetTrack(wf::TraceX)->GetKeys().back().value, 30, 0.5);
    EXPECT_EQ(log.CountLinesWith("MakePositionKeysBySpline: "), 2u);
    animator->EraseAllKeys();
    // Zero steps: one key at the start point.
    wf::MakePositionKeysBySpline(animator.get(), start, control1, end, control2, 0, 1, 0);
    EXPECT_EQ(animator->GetTrack(wf::TraceX)->GetKeyCount(), 1u);
}

// What a player sees: the drawn quad follows the keys frame by frame.
TEST_F(AnimatorTest, ASpriteDrawsWhereItsAnimatorPutsIt)
{
    rendertest::RecordingEngine engine;
    ph::Pointer<rendertest::FakeTexture> texture(new rendertest::FakeTexture(16, 16, 16, 16), ph::Adopt);
    ph::Pointer<pr::Animation> frames(new pr::Animation(1, 1, texture.get(), 0, 0, 16, 16), ph::Adopt);
    ph::Pointer<wf::SpriteElement> sprite(new wf::SpriteElement(), ph::Adopt);
    sprite->SetAnimation(frames.get());
    sprite->SetHotSpot(0, 0);
    ph::Pointer<Animator> a(new Animator(), ph::Adopt);
    sprite->Add(a.get());
    a->SetKey(wf::TraceX, 0, 100);
    a->SetKey(wf::TraceX, 1, 200);
    a->SetKey(wf::TraceOpacity, 0, 1);
    a->SetKey(wf::TraceOpacity, 1, 0);
    a->Play();

    unsigned stamp = 0;
    const float expectedX[] = {125, 150, 175};
    const uint32_t expectedAlpha[] = {191, 127, 63};
    for (int i = 0; i < 3; ++i)
    {
        {
            ph::AutoreleasePool p;
            sprite->Update(0.25f);
        }
        engine.quads.clear();
        sprite->Render(++stamp);
        ASSERT_EQ(engine.quads.size(), 1u);
        EXPECT_FLOAT_EQ(engine.quads[0].v[0].x, expectedX[i]);
        EXPECT_EQ(engine.quads[0].v[0].col >> 24, expectedAlpha[i]);
    }
}

} // namespace
