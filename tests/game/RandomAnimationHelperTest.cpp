#include "game/RandomAnimationHelper.h"

#include "foundation/AutoreleasePool.h"
#include "foundation/EngineContext.h"
#include "foundation/LuaApi.h"
#include "framework/scene/AnimatorLuaApi.h"
#include "framework/scene/ElementLuaApi.h"
#include "framework/scene/ObjectLuaApi.h"
#include "framework/script/ScriptHost.h"
#include "game/ScriptRegistrations.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{

class RandomAnimationHelperTest : public ::testing::Test
{
protected:
    // The trigger first among the root's children, so that it updates before
    // the element with the animator in each frame; a 1-second animation of x.
    void SetUp() override
    {
        EngineContext::logVerbosity = 2;
        root->Add(trigger.get());
        root->Add(element.get());
        element->Add(animator.get());
        animator->SetKey(wf::TraceX, 0, 0);
        animator->SetKey(wf::TraceX, 1, 10);
        trigger->SetTargetAnimation(animator.get());
    }

    void Frame(float dt)
    {
        ph::AutoreleasePool framePool;
        root->Update(dt);
    }

    // The times at which the animator started a play, over the given run of
    // 0.1-second frames.
    std::vector<float> PlayStarts(float seconds)
    {
        std::vector<float> starts;
        bool wasRunning = !animator->IsPaused();
        float last = animator->GetTime();
        const int frames = static_cast<int>(seconds * 10 + 0.5f);
        for (int i = 1; i <= frames; ++i)
        {
            Frame(0.1f);
            const bool running = !animator->IsPaused();
            if ((running && !wasRunning) || animator->GetTime() < last)
                starts.push_back(i / 10.0f);
            wasRunning = running;
            last = animator->GetTime();
        }
        return starts;
    }

    testing_support::TestLog log;
    ph::AutoreleasePool pool;
    ph::Pointer<wf::Element> root{new wf::Element(), ph::Adopt};
    ph::Pointer<RandomAnimationHelper> trigger{new RandomAnimationHelper(), ph::Adopt};
    ph::Pointer<wf::Element> element{new wf::Element(), ph::Adopt};
    ph::Pointer<wf::Animator> animator{new wf::Animator(), ph::Adopt};
};

TEST_F(RandomAnimationHelperTest, PausesAreDrawnFromTheInterval)
{
    trigger->SetWaitAnimationToAnd(false);
    trigger->SetIntervalDistribution(2, 5);
    for (int i = 0; i < 200; ++i)
    {
        const float pause = trigger->GetTimeLeft();
        ASSERT_GE(pause, 2.0f);
        ASSERT_LT(pause, 5.0f);
        trigger->Go();
        trigger->Update(pause); // due now: the next pause is drawn
    }

    // An interval of one value gives that value every time, and never hangs.
    trigger->SetIntervalDistribution(3, 3);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(trigger->GetTimeLeft(), 3.0f);
        trigger->Update(3);
    }
}

// The engine is the library's, seeded from one 32-bit value: seed 42 over
// (0, 10) gives ten times its first three numbers, 0.31906726...,
// 0.02827012... and 0.63530991..., and every rebuild starts them again.
TEST_F(RandomAnimationHelperTest, TheSameSeedGivesTheSameSequenceAfterEveryRebuild)
{
    trigger->Go();
    trigger->SetWaitAnimationToAnd(false);
    trigger->SetRandomSeed(42);
    const auto three = [this]
    {
        std::vector<float> drawn;
        trigger->SetIntervalDistribution(0, 10);
        for (int i = 0; i < 3; ++i)
        {
            drawn.push_back(trigger->GetCurrentInterval());
            trigger->Update(100);
        }
        return drawn;
    };
    const std::vector<float> first = three();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_FLOAT_EQ(first[0], 3.1906726f);
    EXPECT_FLOAT_EQ(first[1], 0.28270129f);
    EXPECT_FLOAT_EQ(first[2], 6.3530991f);
    EXPECT_EQ(three(), first) << "SetIntervalDistribution rebuilds";

    const float countdown = trigger->GetTimeLeft();
    trigger->SetRandomSeed(42);
    EXPECT_EQ(trigger->GetTimeLeft(), countdown) << "a new seed leaves the countdown alone";
    trigger->Update(100);
    EXPECT_EQ(trigger->GetCurrentInterval(), first[0]) << "SetRandomSeed rebuilds";
    trigger->SetRandomSeed(7);
    trigger->Update(100);
    EXPECT_NE(trigger->GetCurrentInterval(), first[0]);
}

TEST_F(RandomAnimationHelperTest, WaitingForTheEndSpacesPlaysByPauseAndLength)
{
    trigger->SetIntervalDistribution(2, 2);
    trigger->Go();
    const std::vector<float> waiting = PlayStarts(9);
    ASSERT_EQ(waiting.size(), 3u);
    EXPECT_NEAR(waiting[0], 2, 0.15);
    EXPECT_NEAR(waiting[1] - waiting[0], 3, 0.25);
    EXPECT_NEAR(waiting[2] - waiting[1], 3, 0.25);

    trigger->SetWaitAnimationToAnd(false);
    const std::vector<float> eager = PlayStarts(7);
    ASSERT_GE(eager.size(), 3u);
    EXPECT_NEAR(eager[1] - eager[0], 2, 0.15);
    EXPECT_NEAR(eager[2] - eager[1], 2, 0.15);

    // A pause shorter than the animation restarts it while it runs: x never
    // gets past the half-second mark.
    trigger->SetIntervalDistribution(0.5f, 0.5f);
    for (int i = 0; i < 10; ++i)
        Frame(0.1f); // the play under way when the pause changed ends
    float highest = 0;
    for (int i = 0; i < 30; ++i)
    {
        Frame(0.1f);
        highest = std::max(highest, element->GetX());
    }
    EXPECT_LE(highest, 6.0f);
    EXPECT_FALSE(animator->IsPaused());
}

TEST_F(RandomAnimationHelperTest, IdleTriggersStayIdleAndAlive)
{
    // Never resumed: never plays.
    trigger->SetIntervalDistribution(0.1f, 0.2f);
    EXPECT_TRUE(trigger->IsPaused());
    EXPECT_TRUE(PlayStarts(3).empty());
    EXPECT_EQ(root->GetChildAt(0), trigger.get());

    // Resumed without a target: idle, and the countdown holds.
    trigger->SetTargetAnimation(nullptr);
    trigger->Go();
    const float left = trigger->GetTimeLeft();
    EXPECT_TRUE(PlayStarts(3).empty());
    EXPECT_EQ(trigger->GetTimeLeft(), left);
    EXPECT_EQ(root->GetChildAt(0), trigger.get());

    // Resumed before any interval or seed: the first draw builds the
    // generator, over the empty interval (0, 0).
    ph::Pointer<RandomAnimationHelper> early(CreateRandomAnimationHelper(animator.get()));
    EXPECT_FALSE(early->HasGenerator());
    early->Go();
    EXPECT_TRUE(early->Update(0.1f));
    EXPECT_TRUE(early->HasGenerator());
    EXPECT_EQ(early->GetTimeLeft(), 0);
}

TEST_F(RandomAnimationHelperTest, LoopingAnimatorsTurnWaitingOffAndBadInputIsLogged)
{
    animator->SetMode(wf::Animator::ModeLoop);
    ph::Pointer<RandomAnimationHelper> made(CreateRandomAnimationHelper(animator.get()));
    EXPECT_FALSE(made->GetWaitAnimationToEnd());
    made->SetWaitAnimationToAnd(true);
    EXPECT_TRUE(made->GetWaitAnimationToEnd());
    animator->SetMode(0);
    made->SetTargetAnimation(animator.get());
    EXPECT_TRUE(made->GetWaitAnimationToEnd());

    // No animator, intervals that are not numbers or run backwards.
    ph::Pointer<RandomAnimationHelper> empty(CreateRandomAnimationHelper(nullptr));
    EXPECT_EQ(empty->GetTargetAnimation(), nullptr);
    made->SetIntervalDistribution(1, 2);
    made->SetIntervalDistribution(std::numeric_limits<float>::quiet_NaN(), 2);
    made->SetIntervalDistribution(1, std::numeric_limits<float>::infinity());
    EXPECT_EQ(made->GetIntervalMinimum(), 1);
    EXPECT_EQ(made->GetIntervalMaximum(), 2);
    made->SetIntervalDistribution(5, 2);
    EXPECT_EQ(made->GetIntervalMinimum(), 2);
    EXPECT_EQ(made->GetIntervalMaximum(), 5);
    EXPECT_GE(made->GetTimeLeft(), 2);
    EXPECT_LT(made->GetTimeLeft(), 5);
    // "CreateRandomAnimationHelper: " lines hold the text too.
    EXPECT_EQ(log.CountLinesWith("RandomAnimationHelper: "), 4u);
}

TEST_F(RandomAnimationHelperTest, ScriptsMakeAndDriveTriggers)
{
    wf::ScriptHost* host = wf::ScriptHost::Instance();
    lua_State* L = host->GetState();
    RegisterObjectLuaApi(L);
    RegisterCompositeObjectLuaApi(L);
    RegisterElementLuaApi(L);
    RegisterAnimatorLuaApi(L);
    RegisterRandomAnimationHelperLuaApi(L);
    luabind::globals(L)["root"] = static_cast<wf::Element*>(root.get());
    luabind::globals(L)["a"] = animator.get();
    {
        ph::AutoreleasePool framePool;
        ASSERT_TRUE(host->DoString("r = CreateRandomAnimationHelper(a)\n"
                                   "r:AttachTo(root)\n"
                                   "r:SetRandomSeed(4294967338)\n" // 42, wrapped into 32 bits
                                   "r:SetIntervalDistribution(0, 10)\n"
                                   "r:SetTargetAnimation(a)\n"
                                   "r:SetWaitAnimationToAnd(false)\n"
                                   "r:Go()\n"
                                   "assert(CreateRandomAnimationHelper(nil) ~= nil)"));
    }
    RandomAnimationHelper* made = dynamic_cast<RandomAnimationHelper*>(root->GetChildAt(2));
    ASSERT_NE(made, nullptr) << "the root keeps the factory's trigger";
    EXPECT_FLOAT_EQ(made->GetTimeLeft(), 3.1906726f);
    EXPECT_FALSE(made->IsPaused());
    EXPECT_FALSE(made->GetWaitAnimationToEnd());
    EXPECT_EQ(made->GetTargetAnimation(), animator.get());
    EXPECT_FALSE(host->DoString("r:SetIntervalDistribution('x', 1)"));
    host->DoString("r, a, root = nil, nil, nil collectgarbage()");
}

} // namespace
