/*
 * Drives animators from Lua scripts and checks the result on the C++ side, through the element
 * they are attached to. The fixture publishes one element to scripts as the global e; scripts
 * attach an animator to it, Frame advances time, and Child reaches the animator as the element's
 * first child. The cases cover playback, reference counts, spline keys and the refusal of bad
 * numbers.
 */
#include "framework/scene/AnimatorLuaApi.h"

#include "foundation/AutoreleasePool.h"
#include "foundation/EngineContext.h"
#include "foundation/LuaApi.h"
#include "framework/scene/Animator.h"
#include "framework/scene/Element.h"
#include "framework/scene/ElementLuaApi.h"
#include "framework/scene/ObjectLuaApi.h"
#include "framework/script/GeometryLuaApi.h"
#include "framework/script/ScriptHost.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class AnimatorLuaApiTest : public testing_support::ScriptFixture
{
protected:
    void SetUp() override
    {
        Open({RegisterObjectLuaApi, RegisterCompositeObjectLuaApi, RegisterElementLuaApi,
              RegisterGeometryLuaApi, RegisterAnimatorLuaApi},
             2);
        luabind::globals(L)["e"] = element.get();
    }
    // The script's variables are cleared and collected while the element and the script host still
    // exist, so no holder is left to be finalized after them.
    void TearDown() override { host->DoString("a, e = nil, nil collectgarbage()"); }

    void Frame(float dt)
    {
        // The pool outlives the update call and ends with the frame, so objects autoreleased
        // during one update do not pile up until the next.
        ph::AutoreleasePool framePool;
        element->Update(dt);
    }

    // Null when the first child is not an animator.
    wf::Animator* Child() const { return dynamic_cast<wf::Animator*>(element->GetChildAt(0)); }

    ph::Pointer<wf::Element> element{new wf::Element(), ph::Adopt};
};

TEST_F(AnimatorLuaApiTest, AScriptBuildsPlaysAndStopsAnAnimation)
{
    // The creation reference that no holder owns is dropped, for a clean exit.
    ASSERT_TRUE(Run("a = Animator() a:Release()\n"
                    "a:AttachTo(e)\n"
                    "a:reserve(1, 2)\n"
                    "a:SetKey(1, 0, 0)\n"
                    "a:SetKey(1, 1, 10)\n"
                    "a:SetKey(4, 0, 1)\n"
                    "a:SetKey(4, 2, 0)\n"
                    "a:SetMode(1)\n"
                    "a:Play()"));
    ASSERT_NE(Child(), nullptr);
    // The opacity keys reach to 2, which makes the duration 2. The x keys end at 1, so x holds its
    // last value, 10. Half a second backwards gives time 1.5 and opacity 1 - 1.5 / 2 = 0.25.
    EXPECT_EQ(element->GetX(), 10) << "reversed: starts at the end";
    EXPECT_EQ(element->GetOpacity(), 0);
    Frame(0.5f);
    EXPECT_EQ(element->GetX(), 10) << "past the last x key it holds";
    EXPECT_EQ(element->GetOpacity(), 0.25f);

    // Stop and Go come from Object and pause the time line where it is.
    ASSERT_TRUE(Run("a:Stop()"));
    Frame(0.5f);
    EXPECT_EQ(Child()->GetTime(), 1.5f);
    // At 2 frames per second the period is 0.5, so the first 0.25 is only gathered and the second
    // moves the time by the whole 0.5, from 1.5 to 2.
    ASSERT_TRUE(Run("a:Go() a:SetMode(0) a:setFPS(2)"));
    Frame(0.25f);
    EXPECT_EQ(Child()->GetTime(), 1.5f) << "half a period gathered";
    Frame(0.25f);
    EXPECT_EQ(Child()->GetTime(), 2.0f);

    ASSERT_TRUE(Run("a:SetToStart()"));
    EXPECT_EQ(element->GetX(), 0);
    // The shortened duration cuts the track halfway between its x keys, hence 5. Shift(1) then
    // moves the keys to 1 and 2 and the duration to 1.5.
    ASSERT_TRUE(Run("a:SetAnimationTime(0.5) a:SetToFinish()"));
    EXPECT_EQ(element->GetX(), 5);
    ASSERT_TRUE(Run("a:Shift(1) a:SetToStart()"));
    EXPECT_EQ(element->GetX(), 0);
    EXPECT_EQ(Child()->GetDuration(), 1.5f);

    ASSERT_TRUE(Run("a:EraseAllKeys() a:SetLifeTime(1, 2) a:PlayAt(0.5)"));
    EXPECT_TRUE(Child()->IsStartDelayed());
    // The window runs from 1 to 2 and the animation is shown at time 0, so the parent is hidden
    // even before the delay ends.
    EXPECT_FALSE(element->IsVisible());
    EXPECT_TRUE(log.ErrorLines().empty());
}

// A script-made animator has the holder's reference and its creation
// reference; a factory's goes to the pool, so only the parent keeps it.
TEST_F(AnimatorLuaApiTest, ConstructedAnimatorsAreHeldFactoryOnesAutoreleased)
{
    ASSERT_TRUE(Run("a = Animator() a:AttachTo(e)"));
    // One reference each for the parent, the script's holder and the creation. Collecting a drops
    // the holder's.
    EXPECT_EQ(Child()->GetRefCount(), 3);
    ASSERT_TRUE(Run("a = nil collectgarbage()"));
    EXPECT_EQ(Child()->GetRefCount(), 2);
    Child()->Release(); // the creation reference, for a clean exit

    ph::Pointer<wf::Element> other(new wf::Element(), ph::Adopt);
    luabind::globals(L)["other"] = other.get();
    ASSERT_TRUE(Run("b = CreateAnimator() b:AttachTo(other) c = CreateAnimator()"));
    ASSERT_NE(other->GetChildAt(0), nullptr);
    EXPECT_EQ(other->GetChildAt(0)->GetRefCount(), 1);
    ASSERT_TRUE(Run("b, c, other = nil, nil, nil collectgarbage()"));
}

TEST_F(AnimatorLuaApiTest, SplineKeysFromScriptPoints)
{
    // Four steps over 2 seconds, starting at time 1, put the curve's midpoint at time 2. The third
    // point is the end and the fourth the second control point: x = (0 + 3 * 10 + 3 * 20 + 30) / 8
    // = 15.
    ASSERT_TRUE(
        Run("a = CreateAnimator() a:AttachTo(e)\n"
            "MakePositionKeysBySpline(a, Point(0, 0), Point(10, 0), Point(30, 40), Point(20, 40), 4, 2, 1)\n"
            "a:Play()"));
    EXPECT_EQ(element->GetX(), 0);
    Frame(2.0f); // time 2: the middle of the spline
    EXPECT_FLOAT_EQ(element->GetX(), 15);
    EXPECT_FLOAT_EQ(element->GetY(), 20);
    Frame(5.0f);
    EXPECT_NEAR(element->GetX(), 30, 1e-4);
    EXPECT_NEAR(element->GetY(), 40, 1e-4);
}

// Nonsense from a script is refused with a log line and the script goes on.
TEST_F(AnimatorLuaApiTest, BadNumbersFromScriptsAreLoggedAndRefused)
{
    // In Lua 0/0 is NaN and 1/0 infinity; 1e300 is finite as a double but too large for a float,
    // and 1e20 does not fit an int.
    const char* calls[] = {
        "a:SetKey(1, 0/0, 1)",
        "a:SetKey(1, 1, 1e300)",
        "a:SetKey(1e20, 1, 1)",
        "a:SetKey(-3, 1, 1)",
        "a:reserve(1, -1)",
        "a:setFPS(0/0)",
        "a:PlayAt(0/0)",
        "a:Shift(1/0)",
        "MakePositionKeysBySpline(a, Point(0, 0), Point(0, 0), Point(1, 1), Point(1, 1), -1, 1, 0)",
        "MakePositionKeysBySpline(nil, Point(0, 0), Point(0, 0), Point(1, 1), Point(1, 1), 2, 1, 0)",
        "MakePositionKeysBySpline(a, Point(0, 0), Point(0, 0), Point(1, 1), Point(1, 1), 2, 0/0, 0)",
    };
    const auto refusals = [this]
    { return log.CountLinesWith("Animator: ") + log.CountLinesWith("MakePositionKeysBySpline: "); };
    ASSERT_TRUE(Run("a = Animator() a:Release() a:AttachTo(e)"));
    for (const char* call : calls)
    {
        SCOPED_TRACE(call);
        const size_t before = refusals();
        // Run must succeed although the call was refused: a refusal logs one line and raises no
        // Lua error.
        ASSERT_TRUE(Run(std::string(call) + " done = true"));
        EXPECT_EQ(refusals(), before + 1);
    }
    // No refused call may leave a partial result behind, so every track is still empty and PlayAt
    // has not started the animator.
    for (int trace = wf::TraceX; trace <= wf::TraceScaleY; ++trace)
        EXPECT_EQ(Child()->GetTrack(trace)->GetKeyCount(), 0u);
    EXPECT_TRUE(Child()->IsPaused());

    // A wrong argument type is a script error before any engine code runs.
    EXPECT_FALSE(Run("a:SetKey('x', 1, 1)"));
}

} // namespace
