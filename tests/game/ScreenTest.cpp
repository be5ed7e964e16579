/*
 * Tests the screen stack and the screens on it: what pushing, popping, removing and clearing do to
 * z order, pausing, the scene tree, reference counts and the log, then a screen's own objects,
 * name search and fades. The stack is built over one composite object, which becomes the parent of
 * pushed screens, and it reports changes through a callback that the tests count. Probe screens
 * stand in for real ones; a leave is recorded only after an enter, which the tests call
 * themselves.
 */
#include "game/Screen.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/EngineContext.h"
#include "framework/scene/Animator.h"
#include "framework/scene/CompositeObject.h"
#include "framework/scene/SpriteElement.h"
#include "framework/scene/Timer.h"
#include "game/ScreenStack.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

#include <deque>
#include <regex>
#include <string>
#include <vector>

namespace
{

// A screen whose load answers from a queue (true once it is empty) and that
// records its leaves.
class ProbeScreen : public Screen
{
public:
    explicit ProbeScreen(const ph::string& name) : Screen(name) {}
    bool Load() override
    {
        // Counts failed attempts too, which is how the tests tell a repeated load from a skipped
        // one.
        ++loads;
        if (answers.empty())
            return true;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void Enter() override { m_entered = true; }
    // The flag is cleared before the callback runs, so if the callback makes the stack leave this
    // screen again, that second call returns at once and nothing is counted twice.
    void Leave() override
    {
        if (!m_entered)
            return;
        m_entered = false;
        ++leaves;
        if (onLeave)
            onLeave();
    }
    std::deque<bool> answers;
    int loads = 0;
    int leaves = 0;
    // Runs last in the leave and may change the stack, even while the stack is in the middle of a
    // pop or a clear.
    std::function<void()> onLeave;
};

class ScreenTest : public ::testing::Test
{
protected:
    // Set before any screen is made, because the line logged at a screen's creation is among those
    // checked.
    void SetUp() override { EngineContext::logVerbosity = 4; }

    // Adopt takes over the reference that the new object starts with, so the returned pointer
    // holds the only one. A z of 0 means that the screen has none of its own.
    ph::Pointer<ProbeScreen> Make(const char* name, int z = 0)
    {
        ph::Pointer<ProbeScreen> screen(new ProbeScreen(name), ph::Adopt);
        screen->SetZ(z);
        return screen;
    }

    // The pattern may match anywhere in a line; a test that means the whole line gives the anchors
    // itself.
    size_t LinesMatching(const std::string& pattern) const
    {
        const std::regex re(pattern);
        size_t n = 0;
        for (const std::string& line : log.Lines())
            n += std::regex_search(line, re) ? 1 : 0;
        return n;
    }

    // Declared first and so destroyed last: it still takes the lines logged while the other
    // members go.
    testing_support::TestLog log;
    ph::AutoreleasePool pool;
    ph::Pointer<wf::CompositeObject> app{new wf::CompositeObject(), ph::Adopt};
    int responderUpdates = 0;
    // Holds on to the tree and to a callback that touches the counter, so it is declared after
    // both and destroyed before them.
    ph::Pointer<ScreenStack> stack{new ScreenStack(app.get(), [this] { ++responderUpdates; }), ph::Adopt};
};

TEST_F(ScreenTest, PushPlacesTheScreenAboveTheTopUnlessItHasAZOfItsOwn)
{
    struct Case
    {
        bool withTop;
        int topZ;
        int pushedZ;
        int expected;
    } cases[] = {{false, 0, 0, 0}, {true, 5, 0, 6}, {true, 5, 3, 3}, {true, -1, 0, 0}};
    // A screen without a z gets the top's plus one: 5 gives 6, and -1 gives 0. Its own z of 3 is
    // kept although it lies below the top's 5.
    for (const Case& c : cases)
    {
        stack->Clear();
        // The temporary pointer is gone after this statement; from then on the references of the
        // stack and the tree keep the screen alive.
        if (c.withTop)
            stack->Push(Make("top", c.topZ).get(), true);
        ph::Pointer<ProbeScreen> pushed = Make("pushed", c.pushedZ);
        stack->Push(pushed.get(), true);
        EXPECT_EQ(pushed->GetZ(), c.expected) << "top " << c.topZ << ", pushed " << c.pushedZ;
        EXPECT_EQ(stack->Top(), pushed.get());
        EXPECT_EQ(pushed->Parent(), app.get());
        EXPECT_EQ(pushed->StackOf(), stack.get());
    }
}

TEST_F(ScreenTest, APushPausesTheCoveredScreenOnlyWhenAsked)
{
    ph::Pointer<ProbeScreen> a = Make("a"), b = Make("b"), c = Make("c");
    stack->Push(a.get(), true);
    stack->Push(b.get(), false);
    EXPECT_FALSE(a->IsPaused());
    stack->Push(c.get(), true);
    EXPECT_TRUE(b->IsPaused());
    // One call for each push, whether or not it paused the screen below.
    EXPECT_EQ(responderUpdates, 3);
    EXPECT_EQ(stack->GetCount(), 3);
}

TEST_F(ScreenTest, AFailedLoadPushesNothingAndIsAskedAgainButALoadedScreenNever)
{
    ph::Pointer<ProbeScreen> a = Make("a");
    // The first load fails; after that the queue is empty and the load succeeds.
    a->answers = {false};
    stack->Push(a.get(), true);
    EXPECT_EQ(stack->Top(), nullptr);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_FALSE(a->IsLoaded());
    EXPECT_EQ(responderUpdates, 0);
    // This line is logged before the load is tried, so it appears even though nothing is pushed.
    EXPECT_EQ(LinesMatching("^INFO : >-- try push"), 1u);
    EXPECT_EQ(LinesMatching("==> OK pushed"), 0u);

    stack->Push(a.get(), true);
    EXPECT_EQ(a->loads, 2);
    EXPECT_EQ(stack->Top(), a.get());
    EXPECT_EQ(stack->Pop(), a.get());
    stack->Push(a.get(), true);
    // The screen stays loaded after it is popped, so the third push asks for no load.
    EXPECT_EQ(a->loads, 2);
}

TEST_F(ScreenTest, RemovingTheTopResumesTheScreenBelowAndRemovingAnotherDoesNot)
{
    ph::Pointer<ProbeScreen> a = Make("a"), b = Make("b"), c = Make("c");
    stack->Push(a.get(), false);
    stack->Push(b.get(), true);
    stack->Push(c.get(), true);
    // Without this the leave during the removal would not be recorded.
    b->Enter();
    stack->Remove(b.get());
    EXPECT_EQ(b->leaves, 1);
    EXPECT_EQ(b->StackOf(), nullptr);
    EXPECT_EQ(stack->Top(), c.get());
    EXPECT_FALSE(c->IsPaused());
    EXPECT_EQ(stack->Size(), 2u);

    // a was never paused; it is resumed all the same (and c stays in the tree).
    a->Stop();
    EXPECT_EQ(stack->Pop(), c.get());
    // With b taken out, a lies directly under c and is the one the pop resumes.
    EXPECT_FALSE(a->IsPaused());
    // A pop takes the screen off the stack only; it stays a child of the tree, unlike after a
    // clear.
    EXPECT_EQ(c->Parent(), app.get());
    EXPECT_EQ(stack->GetCount(), 1);
    // Three pushes, one removal and one pop.
    EXPECT_EQ(responderUpdates, 5);
}

TEST_F(ScreenTest, PopOfAnEmptyStackAnswersNothing)
{
    EXPECT_EQ(stack->Pop(), nullptr);
    EXPECT_EQ(stack->GetCount(), 0);
    // Pushing null is ignored.
    stack->Push(nullptr, true);
    EXPECT_EQ(stack->Size(), 0u);
}

TEST_F(ScreenTest, ClearLeavesTopFirstAndTakesTheScreensOutOfTheTree)
{
    std::vector<std::string> order;
    ph::Pointer<ProbeScreen> a = Make("a"), b = Make("b");
    for (ProbeScreen* s : {a.get(), b.get()})
    {
        stack->Push(s, true);
        s->Enter();
        // The screen pointer is captured by value, because the loop variable changes with each
        // round.
        s->onLeave = [&order, s] { order.push_back(s->GetName()); };
    }
    stack->Clear();
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(b->Parent(), nullptr);
    EXPECT_EQ(stack->GetCount(), 0);
    EXPECT_EQ(stack->Top(), nullptr);
    // Two pushes and one call for the whole clear, not one for each screen.
    EXPECT_EQ(responderUpdates, 3);
    EXPECT_EQ(LinesMatching("pop from stack"), 0u);
}

TEST_F(ScreenTest, AScreenThatReshapesTheStackWhileLeavingItLeavesItSound)
{
    ph::Pointer<ProbeScreen> a = Make("a"), b = Make("b"), extra = Make("extra");
    stack->Push(a.get(), true);
    stack->Push(b.get(), true);
    b->Enter();
    // b's leave pops a from under it during the pop of b.
    b->onLeave = [this, &a] { stack->Remove(a.get()); };
    // The leave has emptied the stack by the time the pop goes on, so the pop cannot rely on a
    // position or a count taken before it.
    EXPECT_EQ(stack->Pop(), b.get());
    EXPECT_EQ(stack->Size(), 0u);
    EXPECT_EQ(stack->GetCount(), 0);

    // During Clear, a leave that pushes a new screen: that one is cleared too.
    stack->Push(a.get(), true);
    a->Enter();
    a->onLeave = [this, &extra] { stack->Push(extra.get(), true); };
    // A clear that worked through a count fixed at its start would leave the new screen behind, so
    // it has to go on until the stack is empty.
    stack->Clear();
    EXPECT_EQ(stack->Size(), 0u);
    EXPECT_EQ(extra->Parent(), nullptr);
    EXPECT_EQ(a->Parent(), nullptr);
}

TEST_F(ScreenTest, TheStackLogsItsLinesWithAddressesAndHexadecimalCounts)
{
    ph::Pointer<ProbeScreen> a = Make("menu");
    // Brings the count above 15 and to a value whose hexadecimal form differs from the decimal
    // one: 24 is logged as 18, and 26 as 1A.
    for (int i = 0; i < 23; ++i)
        a->Retain();
    // 24 references, + the stack entry and the tree's once pushed = 26.
    stack->Push(a.get(), true);
    stack->Pop();
    // Gives back the extra references, without which the screen would never be deleted.
    for (int i = 0; i < 23; ++i)
        a->Release();
    // Eight to sixteen digits, to fit both 32-bit and 64-bit addresses.
    const std::string addr = "\\[0x[0-9A-F]{8,16}\\]";
    EXPECT_EQ(LinesMatching("^INFO : \\+\\+\\+ created Screen " + addr + " \\{menu\\}$"), 1u);
    EXPECT_EQ(LinesMatching("^INFO : >-- try push in stack\\(0\\) screen " + addr +
                            " \\{menu\\} \\(refCount=18\\)$"),
              1u);
    EXPECT_EQ(
        LinesMatching("^INFO : ==> OK pushed \\(1\\) screen " + addr + " \\{menu\\} \\(refCount=1A\\)$"), 1u);
    // Logged before the stack gives up its reference, hence the same count as after the push.
    EXPECT_EQ(
        LinesMatching("^INFO : --< pop from stack\\(1\\) screen " + addr + " \\{menu\\} \\(refCount=1A\\)$"),
        1u);
    EXPECT_EQ(LinesMatching("^INFO : <== OK popped \\(0\\) screen " + addr + "$"), 1u);
    EXPECT_EQ(LinesMatching("^WARN : clearing screen stack for menu$"), 2u);
}

TEST_F(ScreenTest, CreateObjectMakesASpriteChildThatPassesInputToTheScreen)
{
    ph::Pointer<ProbeScreen> screen = Make("s");
    wf::SpriteElement* sprite = nullptr;
    {
        // The inner pool is drained before the checks, so that the single reference counted below
        // is the tree's.
        ph::AutoreleasePool inner;
        sprite = screen->CreateObject("door", nullptr, 10, 20, 3, 90, 2, 0.5f);
    }
    EXPECT_EQ(sprite->GetName(), "door");
    EXPECT_EQ(sprite->Parent(), screen.get());
    EXPECT_EQ(sprite->GetRefCount(), 1);
    EXPECT_EQ(sprite->GetNextResponder(), static_cast<wf::Responder*>(screen.get()));
    EXPECT_FLOAT_EQ(sprite->GetX(), 10);
    EXPECT_FLOAT_EQ(sprite->GetY(), 20);
    EXPECT_EQ(sprite->GetZ(), 3);
    // The angle is given in degrees and kept in radians, so 90 becomes about 1.5708.
    EXPECT_FLOAT_EQ(sprite->GetAngle(), 90 * 3.1415927f / 180);
    EXPECT_FLOAT_EQ(sprite->GetScaleX(), 2);
    EXPECT_FLOAT_EQ(sprite->GetScaleY(), 0.5f);
    EXPECT_EQ(screen->GetElementByName("door"), sprite);
    EXPECT_EQ(screen->GetElementByName("window"), nullptr);
    // The screen accepts a point far away from its only sprite.
    EXPECT_TRUE(screen->HitTest(ph::Vector<float>(-1000, 1000)));
}

TEST_F(ScreenTest, TheSearchTestsChildrenBeforeParentsAndSkipsAnimatorsAndTimers)
{
    ph::Pointer<ProbeScreen> screen = Make("screen");
    ph::Pointer<wf::Element> first(new wf::Element(), ph::Adopt), leaf(new wf::Element(), ph::Adopt),
        second(new wf::Element(), ph::Adopt);
    first->SetName("first");
    leaf->SetName("leaf");
    second->SetName("second");
    screen->Add(wf::CreateAnimator());
    screen->Add(first.get());
    first->Add(leaf.get());
    // The new timer comes with a reference of its own and the tree adds another. The next line
    // gives back the first; the timer is child 1, after the leaf.
    first->Add(new wf::Timer());
    first->GetChildAt(1)->Release();
    screen->Add(second.get());
    // An empty text matches every name, so the result is whichever element is tested first: the
    // leaf, ahead of its parent. An animator stands before it in the tree and must not be the
    // answer.
    EXPECT_EQ(screen->FindFirstElementByString(""), leaf.get());
    // The text may stand anywhere in the name: "leaf" has no s, and "first" has one in the middle.
    EXPECT_EQ(screen->FindFirstElementByString("s"), first.get());
    EXPECT_EQ(screen->FindFirstElementByString("sec"), second.get());
    EXPECT_EQ(screen->FindFirstElementByString("scr"), screen.get());
    EXPECT_EQ(screen->FindFirstElementByString("none"), nullptr);
}

TEST_F(ScreenTest, TheSearchEndsAfterTenThousandSteps)
{
    // With 9999 children the target is found on step 1 + 9999 = 10000, the last one allowed; one
    // more child puts it on step 10001.
    for (size_t children : {9999u, 10000u})
    {
        ph::Pointer<ProbeScreen> screen = Make("screen");
        for (size_t i = 0; i < children; ++i)
        {
            ph::Pointer<wf::Element> child(new wf::Element(), ph::Adopt);
            child->SetName(i + 1 == children ? "target" : "x");
            screen->Add(child.get());
        }
        // One step for the screen's first visit, one for each test.
        EXPECT_EQ(screen->FindFirstElementByString("target") != nullptr, children == 9999u) << children;
    }
}

TEST_F(ScreenTest, FadeInRampsTheOpacityUp)
{
    ph::Pointer<ProbeScreen> screen = Make("s");
    screen->FadeIn();
    // An update of no time applies the start of the fade without moving it on.
    screen->Update(0.0f);
    EXPECT_NEAR(screen->GetOpacity(), 0.0f, 0.05f);
    // Half a second in all, by which time the fade has to be complete.
    for (int i = 0; i < 10; ++i)
        screen->Update(0.05f);
    EXPECT_NEAR(screen->GetOpacity(), 1.0f, 0.01f);
}

TEST_F(ScreenTest, FadeOutLeavesTheStackAtOnceAndDestroysThePausedScreenAfterAQuarterSecond)
{
    // A plain pointer, so that nothing in the test keeps the screen alive once the block below has
    // ended.
    ProbeScreen* raw = nullptr;
    ph::Pointer<ProbeScreen> below = Make("below");
    {
        ph::Pointer<ProbeScreen> screen = Make("fading");
        raw = screen.get();
        stack->Push(screen.get(), true);
        stack->Push(below.get(), false);
        stack->Remove(below.get());
        // Leaves the screen paused, so that the fade has to resume it; a paused screen would not
        // get on with its fade.
        screen->Stop();
    }
    {
        ph::AutoreleasePool inner;
        raw->FadeOut();
        EXPECT_EQ(raw->StackOf(), nullptr);
        EXPECT_EQ(stack->Size(), 0u);
        EXPECT_FALSE(raw->IsPaused());
        // After two steps, 0.2 seconds, the screen is mostly faded but still in the tree; the
        // third passes the quarter second.
        app->Update(0.1f);
        app->Update(0.1f);
        EXPECT_LT(raw->GetOpacity(), 0.5f);
        EXPECT_EQ(raw->Parent(), app.get());
        app->Update(0.1f);
        // The screen is not yet deleted here, because the pool still has to be drained at the end
        // of this block.
        EXPECT_EQ(LinesMatching("--- deleted Screen"), 0u);
    }
    // The stack entry is gone and the tree has let go: the screen was deleted.
    EXPECT_EQ(LinesMatching("--- deleted Screen \\[0x[0-9A-F]+\\] \\{fading\\}"), 1u);
    // Its removal from the stack left this screen in the tree, and it becomes the first child once
    // the faded one has gone.
    EXPECT_EQ(app->GetChildAt(0), below.get());
}

TEST_F(ScreenTest, AScreenUpdatesItsChildrenUntilItIsDead)
{
    ph::Pointer<ProbeScreen> screen = Make("s");
    screen->FadeIn();
    EXPECT_TRUE(screen->Update(0.1f));
    EXPECT_GT(screen->GetOpacity(), 0.2f);
    screen->Destroy();
    // False tells the caller that the screen is finished.
    EXPECT_FALSE(screen->Update(0.1f));
}

} // namespace
