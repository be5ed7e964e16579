/*
 * Drives composition sequences from Lua and checks the result from both sides, with asserts in the
 * script and with C++ calls on the same objects. MakeSequence builds a small tree under root, Run
 * executes script text and Frame advances the tree, each inside a pool of its own as in a real
 * frame. Script globals such as s, a and listener carry state from one Run to the next, so the
 * order of the calls within a test matters.
 */
#include "framework/scene/CompositionElementLuaApi.h"
#include "framework/scene/CompositionSequenceLuaApi.h"

#include "foundation/AutoreleasePool.h"
#include "foundation/EngineContext.h"
#include "foundation/LuaApi.h"
#include "framework/scene/AnimatorLuaApi.h"
#include "framework/scene/CompositionSequence.h"
#include "framework/scene/ElementLuaApi.h"
#include "framework/scene/ObjectLuaApi.h"
#include "framework/scene/SpriteElementLuaApi.h"
#include "framework/script/GeometryLuaApi.h"
#include "framework/script/ScriptHost.h"
#include "render/Animation.h"
#include "render/RenderClipperLuaApi.h"
#include "render/SpriteLuaApi.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class CompositionLuaApiTest : public testing_support::ScriptFixture
{
protected:
    void SetUp() override
    {
        // luabind needs a base class to be registered before a class that derives from it, so keep
        // the bases ahead when adding to this list.
        Open({RegisterObjectLuaApi, RegisterCompositeObjectLuaApi, RegisterElementLuaApi,
              RegisterSpriteLuaApi, RegisterSpriteElementLuaApi, RegisterAnimatorLuaApi,
              RegisterRenderClipperLuaApi, RegisterCompositionElementLuaApi,
              RegisterCompositionSequenceLuaApi, RegisterGeometryLuaApi},
             2);
        luabind::globals(L)["root"] = root.get();
    }
    // The globals are dropped and collected while root still exists, since root is destroyed
    // before the script state of the base fixture.
    void TearDown() override { host->DoString("root, s, a, b, listener = nil collectgarbage()"); }

    // Script text run the way a frame runs it: inside its own pool.
    bool Run(const std::string& text)
    {
        // Ends with the call, so an object whose only reference is the pool's does not survive
        // until the next Run; it has to be attached to something in the same text.
        ph::AutoreleasePool framePool;
        const bool ok = host->DoString(text);
        if (!ok)
            for (const std::string& line : log.Lines())
                ADD_FAILURE() << line;
        return ok;
    }
    void Frame(float dt)
    {
        ph::AutoreleasePool framePool;
        root->Update(dt);
    }
    int LinesWith(const std::string& text) const
    {
        int n = 0;
        for (const std::string& line : log.Lines())
            n += line.find(text) != std::string::npos;
        return n;
    }
    wf::CompositionSequence* Sequence() const
    {
        // Searches the direct children afresh at each call, so it gives null once the sequence has
        // left root, whatever pointers a test still keeps.
        return dynamic_cast<wf::CompositionSequence*>(root->GetChildByName("seq", false));
    }

    // A sequence "seq" in root, of duration 2, with the composition element
    // "a" whose animator moves x from 0 to 10 in a second.
    bool MakeSequence()
    {
        // The sequence is added to root and the element to the sequence within this one Run, so
        // both have an owner when its pool ends.
        return Run("s = CreateCompositionSequence()\n"
                   "s.name = 'seq'\n"
                   "root:Add(s)\n"
                   "a = CreateCompositionElement('none.png')\n"
                   "a.name = 'a'\n"
                   "s:AddElement(a)\n"
                   "local fx = a:GetEffector()\n"
                   "fx:SetKey(1, 0, 0) fx:SetKey(1, 1, 10) fx:Play()\n"
                   "s.duration = 2\n");
    }

    ph::Pointer<wf::Element> root{new wf::Element(), ph::Adopt};
};

TEST_F(CompositionLuaApiTest, AScriptBuildsPlaysAndEndsASequence)
{
    ASSERT_TRUE(MakeSequence());
    ASSERT_TRUE(Run("assert(a:GetTexture() ~= nil and a:GetAnimation() ~= nil)\n"
                    "a:SetParentElement(s)\n"
                    "assert(s:GetDuration() == 2)\n"
                    "s.speed = 0.5 assert(s:GetSpeed() == 0.5)\n"
                    "s:SetDestroysOnEnd(false) assert(not s:DestroysOnEnd())\n"
                    "listener = { ends = 0 }\n"
                    "function listener:onEnd(seq)\n"
                    "  self.ends = self.ends + 1\n"
                    "  self.name = seq.name\n"
                    "  self.time = seq:GetCurrentTime()\n"
                    "end\n"
                    "s:SetEndAction('onEnd', listener)\n"
                    "assert(s.paused)\n"
                    "s:Play()\n"
                    "assert(not s.paused and not s:IsPaused())"));
    wf::CompositionSequence* sequence = Sequence();
    ASSERT_NE(sequence, nullptr);
    wf::Element* a = sequence->GetElementByName("a");
    ASSERT_NE(a, nullptr);

    // At speed 0.5 a frame of one second advances the sequence by 0.5, so four frames bring it to
    // 2.0. That equals the duration and does not end it yet.
    for (int i = 0; i < 4; ++i)
        Frame(1);
    EXPECT_EQ(sequence->GetCurrentTime(), 2.0f);
    EXPECT_EQ(a->GetX(), 10);
    ASSERT_TRUE(Run("assert(listener.ends == 0)"));
    // The fifth frame reaches 2.5, past the duration of 2. The listener sees this time as it is,
    // not cut back to 2, and the sequence then pauses without leaving root.
    Frame(1);
    EXPECT_TRUE(Run("assert(listener.ends == 1 and listener.name == 'seq' and listener.time == 2.5)\n"
                    "assert(s.paused)"));
    EXPECT_EQ(Sequence(), sequence) << "it stopped in place";

    // A cleared end action is not run again.
    ASSERT_TRUE(Run("s:ClearEndAction() s:Play()"));
    // Six half-second steps cover 3 seconds, enough to pass the end even from time 0, so the
    // unchanged count shows that the action is gone.
    for (int i = 0; i < 6; ++i)
        Frame(1);
    EXPECT_TRUE(Run("assert(listener.ends == 1)"));
}

TEST_F(CompositionLuaApiTest, OverloadsFlagsAndTheClipperBase)
{
    ASSERT_TRUE(MakeSequence());
    // A boolean picks an end and a number a time: Rewind(true) goes to 2, and Rewind(5.5) wraps to
    // 5.5 - 2 * 2 = 1.5. RewindChildren(0.5) puts x halfway to 10, at 5. The paused property and
    // IsPaused() are separate states: Pause and Resume switch only the second. Parent info is
    // registered by name and becomes a link when it is resolved, after both elements have been
    // added.
    EXPECT_TRUE(Run("s:Rewind(true) assert(s:GetCurrentTime() == 2 and a.x == 10)\n"
                    "s:Rewind(5.5) assert(s:GetCurrentTime() == 1.5)\n"
                    "s:RewindChildren(false) assert(a.x == 0)\n"
                    "s:RewindChildren(0.5) assert(a.x == 5)\n"
                    "assert(s.paused and not s:IsPaused())\n"
                    "s:Pause() assert(s:IsPaused())\n"
                    "s:Resume() assert(not s:IsPaused() and s.paused)\n"
                    "s.cyclic = true assert(s:IsCyclic())\n"
                    "s:SetZeroDuration() assert(s.duration == 0)\n"
                    "s:PlayAt(0.5) assert(not s.paused)\n"
                    "s:SetClippingRect(1, 2, 3, 4)\n"
                    "local found = s:GetElementByName('a')\n"
                    "assert(found:GetEffector() ~= nil)\n"
                    "assert(s:GetElementByName('nobody') == nil)\n"
                    "b = CreateCompositionElement('none.png') b.name = 'b' s:AddElement(b)\n"
                    "s:RegisterParentInfo('a', 'b') s:ResolveParentInformation()\n"
                    "s:AddElement(nil)"));
    wf::CompositionSequence* sequence = Sequence();
    ASSERT_NE(sequence, nullptr);
    EXPECT_TRUE(sequence->IsClipping());
    EXPECT_EQ(sequence->GetClipWidth(), 3);
    EXPECT_EQ(sequence->GetElementByName("a")->GetLink(), sequence->GetElementByName("b"));

    // Numbers that are not numbers are refused with a line each; the values
    // stay.
    ASSERT_TRUE(Run("s.duration = 2 s.speed = 2 s:Rewind(1)\n"
                    "local nan = 0 / 0\n"
                    "s:SetDuration(nan) s.speed = nan s:Rewind(nan) s:RewindChildren(nan) s:PlayAt(nan)\n"
                    "assert(s.duration == 2 and s.speed == 2 and s:GetCurrentTime() == 1)\n"
                    "s:SetDuration(1e300) assert(s.duration == math.huge)"));
    // One line for each of the five calls given NaN. The duration of 1e300 adds none: it is too
    // large for a float and is stored as infinity.
    EXPECT_EQ(LinesWith("that is not a number was ignored"), 5);
}

TEST_F(CompositionLuaApiTest, EndActionsThatFailOrDestroyTheSequence)
{
    ASSERT_TRUE(MakeSequence());
    ASSERT_TRUE(Run("listener = { ends = 0 }\n"
                    "function listener:fail(seq) self.ends = self.ends + 1 error('end action broke') end\n"
                    "function listener:destroy(seq) self.ends = self.ends + 1 seq:Destroy() end\n"
                    "s:SetEndAction('fail', listener)\n"
                    "s:SetDestroysOnEnd(false)\n"
                    "s:Play()"));
    // Three one-second frames are enough to pass the duration of 2. The listener counts before it
    // raises its error, so a failed call is counted as well.
    for (int i = 0; i < 3; ++i)
        Frame(1);
    EXPECT_TRUE(Run("assert(listener.ends == 1)"));
    EXPECT_EQ(LinesWith("end action broke"), 1) << "the message handler's line, and no other";

    // A missing method is a failed call, dropped the same way.
    ASSERT_TRUE(Run("s:SetEndAction('nothing', listener) s:Play()"));
    for (int i = 0; i < 3; ++i)
        Frame(1);
    // A failed end action does not take the sequence out of root.
    ASSERT_NE(Sequence(), nullptr);

    // The script lets go of its own values first, so the sequence is destroyed from inside its end
    // action with no global still naming it.
    ASSERT_TRUE(Run("s:SetEndAction('destroy', listener) s:Play() s = nil a = nil collectgarbage()"));
    for (int i = 0; i < 3; ++i)
        Frame(1);
    EXPECT_TRUE(Run("assert(listener.ends == 2)"));
    EXPECT_EQ(Sequence(), nullptr);
    // The slot itself is gone and not merely empty: the pass in which the sequence was destroyed,
    // or a later one, has closed up the list.
    EXPECT_EQ(root->GetChildCount(), 0u);
}

} // namespace
