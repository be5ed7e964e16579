/*
 * Drives a timed container of scene elements through small trees and checks where its children
 * stand, what its time line reads and which flags it carries. The base fixture hangs one sequence
 * under a root element, and its helpers add playing movers and run the root's update pass. A test
 * therefore sets duration, speed and end behaviour first, calls Play, and then steps frames whose
 * sum gives the expected position. The render fixture adds a render context and a texture, and
 * reads the outcome from the quads and clip rectangles that the recording engine collects during a
 * root render.
 */
#include "framework/scene/CompositionSequence.h"

#include "foundation/AutoreleasePool.h"
#include "foundation/EngineContext.h"
#include "framework/scene/CompositionElement.h"
#include "render/Animation.h"
#include "render/RenderContext.h"
#include "tests/support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using wf::CompositionElement;
using wf::CompositionSequence;

namespace
{

// An end action that counts its calls, notes where the sequence stood, and
// runs a hook of the test.
class RecordingAction : public CompositionSequence::EndAction
{
public:
    // Records everything before the hook runs, because a hook may destroy the sequence or swap
    // this action out. The sequence pointer is not used again after the hook.
    void Invoke(CompositionSequence* sequence) override
    {
        ++calls;
        last = sequence;
        // Tells whether the action ran while the sequence was still attached. A check after the
        // frame could not show this, since the parent has dropped the sequence by then.
        hadParent = sequence->Parent() != nullptr;
        if (hook)
            hook(sequence);
        // Touches the action after the hook, as any invocation may.
        ++returns;
    }

    int calls = 0;
    int returns = 0;
    // A plain pointer that holds no reference. Tests compare it as an address, so the action does
    // not prolong the life of the sequence that owns it.
    CompositionSequence* last = nullptr;
    bool hadParent = false;
    std::function<void(CompositionSequence*)> hook;
};

// Gives each test a root with one sequence already attached. The sequence is held twice, by the
// fixture's pointer and by the tree, so a test can still question it after the tree has removed it
// at its end.
class CompositionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineContext::logVerbosity = 2;
        root->Add(sequence.get());
    }

    // One frame of the tree's update pass, inside its own pool.
    void Frame(float dt)
    {
        // The inner pool releases what one update autoreleases when the frame ends. Without it
        // such objects would live in the fixture's pool until the test is over, which would hide
        // objects dying between frames.
        ph::AutoreleasePool framePool;
        root->Update(dt);
    }
    void Frames(int n, float dt)
    {
        for (int i = 0; i < n; ++i)
            Frame(dt);
    }

    // A composition element of the sequence whose animator moves x from 0 to
    // `to` over `seconds`, already playing.
    CompositionElement* AddMover(float seconds, float to = 10, CompositionSequence* into = nullptr)
    {
        // The local pointer takes over the reference from new and gives it up on return, so the
        // container the element was added to keeps it alive. The returned raw pointer is good for
        // as long as that container or another holder keeps the element. The motion is linear:
        // with the default target of 10 over 1 s, x is 5 after half a second.
        ph::Pointer<CompositionElement> element(new CompositionElement(), ph::Adopt);
        element->GetEffector()->SetKey(wf::TraceX, 0, 0);
        element->GetEffector()->SetKey(wf::TraceX, seconds, to);
        element->GetEffector()->Play();
        (into ? into : sequence.get())->Add(element.get());
        return element.get();
    }

    // Looks at direct children only and compares addresses without reading through the pointer.
    bool IsChildOfRoot(const wf::Object* node) const
    {
        for (size_t i = 0; i < root->GetChildCount(); ++i)
            if (root->GetChildAt(i) == node)
                return true;
        return false;
    }

    // Members are destroyed in reverse order of declaration: the action, sequence and root let go
    // of their objects first, then the pool drains, and the engine goes last. Moving the engine
    // down would take it away while scene objects still exist.
    rendertest::RecordingEngine engine;
    ph::AutoreleasePool pool;
    ph::Pointer<wf::Element> root{new wf::Element(), ph::Adopt};
    ph::Pointer<CompositionSequence> sequence{new CompositionSequence(), ph::Adopt};
    ph::Pointer<RecordingAction> action{new RecordingAction(), ph::Adopt};
};

TEST_F(CompositionTest, ACompositionElementCarriesItsAnimatorAndRewindsIt)
{
    // The texture is 32 wide and a frame 8 wide, so the four frames fill it exactly and 3 is the
    // last valid frame index.
    ph::Pointer<rendertest::FakeTexture> texture(new rendertest::FakeTexture(32, 8, 32, 8), ph::Adopt);
    ph::Pointer<pr::Animation> frames(new pr::Animation(4, 10, texture.get(), 0, 0, 8, 8), ph::Adopt);
    ph::Pointer<CompositionElement> element(new CompositionElement(frames.get()), ph::Adopt);
    wf::Animator* animator = element->GetEffector();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(element->GetAnimation(), frames.get());
    EXPECT_EQ(element->GetChildAt(0), animator);
    EXPECT_TRUE(element->GetIgnoresMouse());
    animator->SetKey(wf::TraceX, 0, 0);
    animator->SetKey(wf::TraceX, 2, 20);
    EXPECT_TRUE(animator->IsPaused());

    // To the end: the frame stays, the animator runs.
    frames->SetFrame(2);
    // Rewind has a bool and a float overload that act differently, so the type of the literal
    // matters. The bool form jumps to the end or the start and sets the animator running; the
    // float form goes to a time and leaves the running state alone.
    element->Rewind(true);
    EXPECT_EQ(element->GetX(), 20);
    EXPECT_FALSE(animator->IsPaused());
    EXPECT_EQ(frames->GetFrame(), 2);

    // A time jump keeps the animator's paused state; only time 0 resets the
    // frame.
    animator->Stop();
    element->Rewind(0.5f);
    // The keys run from 0 to 20 over 2 s, so 0.5 s gives 20 * 0.5 / 2 = 5.
    EXPECT_EQ(element->GetX(), 5);
    EXPECT_TRUE(animator->IsPaused());
    EXPECT_EQ(frames->GetFrame(), 2);
    element->Rewind(0.0f);
    EXPECT_EQ(element->GetX(), 0);
    EXPECT_EQ(frames->GetFrame(), 0);

    // To the start: first frame, first keys, running.
    frames->SetFrame(3);
    element->Rewind(true);
    element->Rewind(false);
    EXPECT_EQ(frames->GetFrame(), 0);
    EXPECT_EQ(element->GetX(), 0);
    EXPECT_FALSE(animator->IsPaused());
}

TEST_F(CompositionTest, ANewSequenceIsPausedAndInert)
{
    EXPECT_TRUE(sequence->IsPaused());
    EXPECT_FALSE(sequence->IsPausedByPause());
    EXPECT_EQ(sequence->GetSequenceFlags(), unsigned(CompositionSequence::FlagDestroysOnEnd));
    // This default is a stored value and does not yet limit the sequence: the flags checked above
    // hold nothing but the destroy flag, and a sequence without a SetDuration call plays on, as
    // the endless case in EmptySequencesPlayEndAndCycle shows.
    EXPECT_EQ(sequence->GetDuration(), 1.0f);
    EXPECT_EQ(sequence->GetSpeed(), 1.0f);
    EXPECT_EQ(sequence->GetAnimation(), nullptr);
    EXPECT_FALSE(sequence->IsClipping());
    CompositionElement* child = AddMover(1);
    Frame(0.5f);
    EXPECT_EQ(child->GetX(), 0) << "a paused sequence is skipped by the tree";

    // The speed flag is set only by a factor that differs.
    sequence->SetSpeed(1.0f);
    EXPECT_EQ(sequence->GetSequenceFlags() & CompositionSequence::FlagSpeed, 0u);
    sequence->SetSpeed(0.5f);
    EXPECT_NE(sequence->GetSequenceFlags() & CompositionSequence::FlagSpeed, 0u);
}

// Each 0.5 s frame moves the time line by 0.25, so eight frames give exactly 2.0. The steps are
// binary fractions that add up without rounding; with a step such as 0.1 the sum could fall on
// either side of the end and move the action by a frame.
TEST_F(CompositionTest, AtHalfSpeedASequenceOfTwoSecondsEndsAfterMoreThanFour)
{
    // The mover covers 10 units per second of sequence time, so x is ten times the time line: 20
    // at 2.0. It lasts 4 s so that it is still under way when the sequence ends.
    CompositionElement* child = AddMover(4, 40);
    sequence->SetDuration(2);
    sequence->SetSpeed(0.5f);
    sequence->SetEndAction(action.get());
    sequence->Play();
    ASSERT_FALSE(sequence->IsPaused());

    Frames(8, 0.5f); // 4 s of real time: the time line stands at 2, not past it
    EXPECT_FLOAT_EQ(sequence->GetCurrentTime(), 2.0f);
    EXPECT_FLOAT_EQ(child->GetX(), 20.0f);
    EXPECT_TRUE(IsChildOfRoot(sequence.get()));
    EXPECT_EQ(action->calls, 0);

    // The next frame passes the end: the action runs while the sequence is
    // still in the tree, then the parent's pass removes it. Its children do
    // not move in that frame.
    Frame(0.5f);
    EXPECT_EQ(action->calls, 1);
    EXPECT_EQ(action->last, sequence.get());
    EXPECT_TRUE(action->hadParent);
    EXPECT_FALSE(IsChildOfRoot(sequence.get()));
    EXPECT_EQ(sequence->Parent(), nullptr);
    EXPECT_FLOAT_EQ(child->GetX(), 20.0f);
}

// The time line reads 0.3, 0.6, 0.9 and then 1.2, which is past the duration of 1. The fourth
// frame ends the sequence without moving the child, hence x = 9 and not 10.
TEST_F(CompositionTest, ASequenceThatStaysStopsAtItsEndAndActsOnce)
{
    CompositionElement* child = AddMover(1);
    sequence->SetDuration(1);
    sequence->SetDestroysOnEnd(false);
    sequence->SetEndAction(action.get());
    sequence->Play();
    Frames(4, 0.3f);
    EXPECT_EQ(action->calls, 1);
    EXPECT_TRUE(sequence->IsPaused());
    EXPECT_TRUE(IsChildOfRoot(sequence.get()));
    EXPECT_FLOAT_EQ(child->GetX(), 9.0f) << "the last advance was at 0.9";
    // The sequence paused itself at its end, so the tree skips it and further frames cannot run
    // the action again.
    Frames(3, 0.3f);
    EXPECT_EQ(action->calls, 1);

    // Play starts it again from 0, and it ends once more.
    sequence->Play();
    // Checked before any frame has run: Play itself rewinds the children, so they do not show
    // their end position until the next update.
    EXPECT_EQ(child->GetX(), 0);
    Frames(4, 0.3f);
    EXPECT_EQ(action->calls, 2);
}

TEST_F(CompositionTest, ACyclicSequenceRestartsItsChildrenButNotItsOwnAnimator)
{
    CompositionElement* child = AddMover(0.5f);
    wf::Animator* own = sequence->GetEffector();
    own->SetKey(wf::TraceY, 0, 0);
    own->SetKey(wf::TraceY, 10, 100);
    // The own animator has to be started by hand, because the sequence's Play leaves it paused. It
    // uses y, so its motion cannot disturb the child's x.
    own->Play();
    sequence->SetDuration(1);
    sequence->SetCyclic(true);
    sequence->Play();
    EXPECT_EQ(child->GetEffector()->GetDuration(), 1.0f) << "raised to the sequence's duration";

    // The child reaches 10 at 0.5 s and holds it through 0.75 and 1.0, since 1.0 is not yet past
    // the duration. The fifth frame would reach 1.25, so it rewinds the children to 0 and drops
    // the excess of 0.25. The period is therefore five frames. The two wrapping frames do not
    // advance the own animator, which leaves it at 8 * 0.25 = 2.
    const float expected[] = {5, 10, 10, 10, 0, 5, 10, 10, 10, 0};
    for (float x : expected)
    {
        Frame(0.25f);
        EXPECT_FLOAT_EQ(child->GetX(), x) << sequence->GetCurrentTime();
    }
    EXPECT_FLOAT_EQ(child->GetEffector()->GetTime(), 0.0f);
    EXPECT_FLOAT_EQ(own->GetTime(), 2.0f) << "8 of the 10 frames advanced the own animator";
    EXPECT_TRUE(IsChildOfRoot(sequence.get()));

    // A longer child keeps its own duration.
    CompositionElement* longer = AddMover(3);
    sequence->Play();
    EXPECT_EQ(longer->GetEffector()->GetDuration(), 3.0f);
}

// The own animator is born paused and the sequence's Play leaves it so; the
// hidden sequence advances it all the same.
TEST_F(CompositionTest, AnInvisibleSequenceAdvancesOnlyItsOwnAnimator)
{
    CompositionElement* child = AddMover(10, 100);
    wf::Animator* own = sequence->GetEffector();
    // The window is measured on the own animator's clock, which is why that clock must run while
    // the sequence is hidden: otherwise time 2 would not come and the sequence would stay
    // invisible.
    own->SetLifeTime(2, 10);
    sequence->SetDuration(10);
    sequence->Play();
    EXPECT_FALSE(sequence->IsVisible());

    Frame(1);
    EXPECT_FLOAT_EQ(own->GetTime(), 1.0f);
    EXPECT_EQ(child->GetX(), 0);
    EXPECT_EQ(sequence->GetCurrentTime(), 0);
    Frame(1); // the window opens at 2
    EXPECT_TRUE(sequence->IsVisible());
    // The frame that opens the window only makes the sequence visible. The children start with the
    // following frame, where 0.5 s at 10 units per second gives 5.
    EXPECT_EQ(child->GetX(), 0);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(child->GetX(), 5.0f);
    EXPECT_FLOAT_EQ(sequence->GetCurrentTime(), 0.5f);

    // The children are placed at the time since the window opened.
    sequence->Rewind(3.0f);
    EXPECT_FLOAT_EQ(own->GetTime(), 3.0f);
    EXPECT_FLOAT_EQ(child->GetEffector()->GetTime(), 1.0f);
    EXPECT_FLOAT_EQ(child->GetX(), 10.0f);
    EXPECT_FLOAT_EQ(sequence->GetCurrentTime(), 1.0f);

    // Before the window opens the children are at 0; a paused own animator
    // still moves while the sequence is hidden.
    sequence->Rewind(1.0f);
    EXPECT_EQ(child->GetEffector()->GetTime(), 0);
    EXPECT_FALSE(sequence->IsVisible());
    own->Stop();
    Frame(1);
    EXPECT_FLOAT_EQ(own->GetTime(), 2.0f);
    EXPECT_TRUE(sequence->IsVisible());
}

TEST_F(CompositionTest, ALifeTimeWindowShowsAPlayedSequenceWhenItOpens)
{
    sequence->GetEffector()->SetLifeTime(0.3f, 5);
    sequence->SetDuration(10);
    sequence->Play();
    EXPECT_FALSE(sequence->IsVisible());
    EXPECT_TRUE(sequence->GetEffector()->IsPaused());
    // The own clock stands at 0.25, just short of the opening at 0.3. The next frame takes it to
    // 1.0, well into the window, so the opening must be noticed although no frame lands on it.
    Frame(0.25f);
    EXPECT_FALSE(sequence->IsVisible());
    Frame(0.75f);
    EXPECT_TRUE(sequence->IsVisible()) << "a second later, inside the window";
}

TEST_F(CompositionTest, RewindWrapsTheTimeIntoTheDuration)
{
    // A negative expected value is a marker and not a time: for such a case the loop checks a
    // range instead of a number.
    struct Case
    {
        bool hasDuration;
        float duration, time, expected;
    };
    // 5.5 in a duration of 2 loses two periods and gives 1.5. A whole multiple lands on the end
    // and not on the start, so 4 gives 2, in line with the rule that a sequence ends only past its
    // duration. Negative times become 0, and without a duration the time is kept as it is.
    const Case cases[] = {
        {true, 2, 5.5f, 1.5f},    {true, 2, 4, 2}, {true, 2, -1, 0},
        {false, 2, 5.5f, 5.5f},   {true, 0, 3, 0}, {true, -1, 3, 0}, // no period to wrap by
        {true, 1e-3f, 1e30f, -1}, // far past a tiny duration: ends within it, at once
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time);
        ph::Pointer<CompositionSequence> s(new CompositionSequence(), ph::Adopt);
        // The mover runs for 100 s, longer than the exact times expected here, so its own end
        // cannot cut off the time it is given.
        CompositionElement* child = AddMover(100, 100, s.get());
        if (c.hasDuration)
            s->SetDuration(c.duration);
        else
            s->SetZeroDuration();
        s->Rewind(c.time);
        if (c.expected < 0)
        {
            // The remainder of 1e30 by 1e-3 depends on float rounding, so the case asks for a
            // result above 0 and not above the duration. Taking off one period at a time would not
            // get there: subtracting 1e-3 from 1e30 leaves the float unchanged.
            EXPECT_GT(s->GetCurrentTime(), 0.0f);
            EXPECT_LE(s->GetCurrentTime(), c.duration);
            continue;
        }
        EXPECT_FLOAT_EQ(s->GetCurrentTime(), c.expected);
        EXPECT_FLOAT_EQ(child->GetEffector()->GetTime(), c.expected);
    }

    // To the end: the own animator, the children and the time line.
    CompositionElement* child = AddMover(3, 30);
    sequence->SetDuration(2);
    sequence->Rewind(true);
    EXPECT_EQ(sequence->GetCurrentTime(), 2.0f);
    // The child goes to its own end at 3 s, x = 30, although the sequence lasts 2 s. Rewinding to
    // the end does not cap the children at the sequence's duration.
    EXPECT_EQ(child->GetX(), 30);
    EXPECT_FALSE(sequence->GetEffector()->IsPaused());
    sequence->Rewind(false);
    EXPECT_EQ(sequence->GetCurrentTime(), 0.0f);
    EXPECT_EQ(child->GetX(), 0);
}

TEST_F(CompositionTest, PauseFreezesResumeGoesOnOrRestarts)
{
    CompositionElement* child = AddMover(1);
    sequence->SetDuration(5);

    // Resume without a Pause is a Play: from 0.
    sequence->Resume();
    Frame(0.5f);
    EXPECT_FLOAT_EQ(child->GetX(), 5.0f);

    sequence->Pause();
    EXPECT_TRUE(sequence->IsPausedByPause());
    EXPECT_FALSE(sequence->IsPaused()) << "the tree's flag is not touched";
    Frame(0.25f);
    EXPECT_FLOAT_EQ(child->GetX(), 5.0f);
    EXPECT_FLOAT_EQ(sequence->GetCurrentTime(), 0.5f);

    // Continues from 0.5, as the frame during the pause was not counted: 0.5 + 0.25 gives x = 7.5.
    sequence->Resume();
    EXPECT_FALSE(sequence->IsPausedByPause());
    Frame(0.25f);
    EXPECT_FLOAT_EQ(child->GetX(), 7.5f);
    // Nothing is paused by Pause any more, so this call takes the same path as Play and goes from
    // 0.75 back to 0.
    sequence->Resume();
    EXPECT_EQ(child->GetX(), 0);
    EXPECT_EQ(sequence->GetCurrentTime(), 0);
}

// The waits add up to 0.2, 0.4 and 0.6, and the third passes the delay of 0.5. That frame advances
// the sequence by its full 0.2 and not by the 0.1 beyond the delay, so x is 2. The delay flag is
// cleared at that point.
TEST_F(CompositionTest, PlayAtWaitsThenUsesTheWholeFrame)
{
    CompositionElement* child = AddMover(1);
    sequence->SetDuration(5);
    sequence->PlayAt(0.5f);
    Frame(0.2f);
    Frame(0.2f);
    EXPECT_EQ(sequence->GetCurrentTime(), 0);
    EXPECT_EQ(child->GetX(), 0);
    Frame(0.2f);
    EXPECT_FLOAT_EQ(sequence->GetCurrentTime(), 0.2f);
    EXPECT_FLOAT_EQ(child->GetX(), 2.0f);
    EXPECT_EQ(sequence->GetSequenceFlags() & CompositionSequence::FlagDelayed, 0u);
}

TEST_F(CompositionTest, EndActionsMayDestroyClearOrReplaceThemselves)
{
    struct Case
    {
        bool destroysOnEnd;
        std::function<void(CompositionSequence*)> hook;
        bool staysInTree;
    };
    // Set from inside the ending sequence's own action. It must not be called for the end that is
    // already being handled, which the count of 0 after the loop confirms.
    ph::Pointer<RecordingAction> replacement(new RecordingAction(), ph::Adopt);
    // The case that plays again stands last on purpose: its sequence is still running when the
    // iteration is over. The frames of a later case would bring it to its end once more and run a
    // hook whose references point to locals of the finished iteration.
    const Case cases[] = {
        {false, [](CompositionSequence* s) { s->Destroy(); }, false},
        {true, [](CompositionSequence* s) { s->Destroy(); }, false},
        {false, [](CompositionSequence* s) { s->ClearEndAction(); }, true},
        {true, [&](CompositionSequence* s) { s->SetEndAction(replacement.get()); }, false},
        {false, [](CompositionSequence* s) { s->DetachAllChildren(); }, true},
        {false, [](CompositionSequence* s) { s->Play(); }, true},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(index++);
        // The new sequence starts with one reference and the tree adds its own. The Release
        // further down leaves the tree as sole holder, so removal at the end really destroys the
        // sequence while its action is on the call stack.
        wf::CompositionSequence* s = new CompositionSequence();
        root->Add(s);
        AddMover(1, 10, s);
        // Counted outside the action, which may be gone once it has run.
        int ran = 0;
        // Stays negative if the action does not run, so a missed call cannot pass for an end at
        // time 0.
        float endedAt = -1;
        {
            // The action's only holder is the sequence, and the sequence's
            // only holder the tree.
            RecordingAction* a = new RecordingAction();
            a->hook = [&](CompositionSequence* sequence)
            {
                ++ran;
                endedAt = sequence->GetCurrentTime();
                c.hook(sequence);
            };
            s->SetEndAction(a);
            a->Release();
            s->Release();
        }
        s->SetDuration(0.5f);
        s->SetDestroysOnEnd(c.destroysOnEnd);
        s->Play();
        Frame(0.3f);
        EXPECT_EQ(ran, 0) << "not before the end";
        Frame(0.3f);
        EXPECT_EQ(ran, 1) << "in the frame that passes the duration";
        // The time line reads 0.6 and not 0.5: the action sees the time past the end, before it is
        // wrapped or reset.
        EXPECT_FLOAT_EQ(endedAt, 0.6f);
        Frame(0.3f);
        EXPECT_EQ(ran, 1) << "once";
        // In the cases that destroy the sequence s may be gone by now, so the search compares its
        // address and does not read through it.
        bool inTree = false;
        for (size_t i = 0; i < root->GetChildCount(); ++i)
            inTree = inTree || root->GetChildAt(i) == s;
        EXPECT_EQ(inTree, c.staysInTree);
    }
    EXPECT_EQ(replacement->calls, 0);
}

TEST_F(CompositionTest, ChildrenAndAnimatorsRemovedWhileTheSequenceRuns)
{
    // A child whose rewind takes its next sibling and itself out of the
    // sequence, while the sequence is rewinding its children.
    class Remover : public CompositionElement
    {
    public:
        void Rewind(float time) override
        {
            // The base class rewinds first and Detach comes last, because detaching drops the
            // sequence's reference. The test's own pointer to the remover keeps the object alive
            // until the method returns.
            CompositionElement::Rewind(time);
            if (victim)
                victim->Destroy();
            Detach();
        }
        wf::Object* victim = nullptr;
    };
    ph::Pointer<Remover> remover(new Remover(), ph::Adopt);
    sequence->Add(remover.get());
    CompositionElement* victim = AddMover(1);
    CompositionElement* stays = AddMover(1);
    // The sibling is destroyed in the Play below, so the raw pointers to it must not be used after
    // that. The remover has left the sequence by then too, so the later wrap does not rewind it
    // and Destroy is called just once.
    remover->victim = victim;
    sequence->SetDuration(1);
    sequence->SetCyclic(true);
    sequence->Play();
    EXPECT_EQ(remover->Parent(), nullptr);
    EXPECT_EQ(stays->Parent(), sequence.get());
    Frames(6, 0.25f); // a wrap after four frames
    // Four frames reach 1.0, the fifth wraps to 0 and the sixth adds 0.25, which gives x = 2.5.
    // The child that stays must have been rewound although two siblings before it vanished during
    // the walk.
    EXPECT_FLOAT_EQ(stays->GetX(), 2.5f);

    // The own animator taken out of the tree: the sequence still rewinds it,
    // and the hidden-sequence pass no longer updates it.
    wf::Animator* own = sequence->GetEffector();
    own->SetLifeTime(5, 10);
    own->Play();
    own->Detach();
    sequence->Play();
    sequence->SetVisible(false);
    Frame(1);
    // Play set it to 0 and the frame of 1 s did not move it. Were it still a child, the hidden
    // sequence would have advanced it to 1.
    EXPECT_EQ(own->GetTime(), 0);
    EXPECT_EQ(sequence->GetEffector(), own);

    // Destroyed instead: the sequence keeps working on its other children.
    ph::Pointer<CompositionSequence> other(new CompositionSequence(), ph::Adopt);
    root->Add(other.get());
    CompositionElement* moving = AddMover(1, 10, other.get());
    other->SetDuration(3);
    other->GetEffector()->Destroy();
    other->Play();
    other->Rewind(true);
    other->Play();
    Frame(0.5f);
    EXPECT_FLOAT_EQ(moving->GetX(), 5.0f);
}

TEST_F(CompositionTest, EmptySequencesPlayEndAndCycle)
{
    sequence->SetDuration(1);
    sequence->SetEndAction(action.get());
    sequence->Play();
    // The times are 0.4, 0.8 and 1.2, so the third frame ends a sequence of duration 1 that has no
    // children to walk.
    Frames(3, 0.4f);
    EXPECT_EQ(action->calls, 1);
    EXPECT_FALSE(IsChildOfRoot(sequence.get()));

    // A cyclic sequence of no duration wraps in every frame.
    ph::Pointer<CompositionSequence> cyclic(new CompositionSequence(), ph::Adopt);
    root->Add(cyclic.get());
    cyclic->SetDuration(0);
    cyclic->SetCyclic(true);
    cyclic->Play();
    cyclic->Rewind(true);
    cyclic->Rewind(7.0f);
    Frames(3, 0.1f);
    EXPECT_EQ(cyclic->GetCurrentTime(), 0);
    EXPECT_TRUE(IsChildOfRoot(cyclic.get()));

    // Without a duration it never ends.
    ph::Pointer<CompositionSequence> endless(new CompositionSequence(), ph::Adopt);
    root->Add(endless.get());
    endless->Play();
    // 500 s pass without an end. The time line is not advanced at all without a duration, which is
    // why it still reads 0.
    Frames(5, 100);
    EXPECT_TRUE(IsChildOfRoot(endless.get()));
    EXPECT_EQ(endless->GetCurrentTime(), 0);
}

// Draws the base fixture's tree into the recording engine. Every picture has a colour of its own,
// and that colour identifies its quad in the recorded list.
class CompositionRenderTest : public CompositionTest
{
protected:
    void SetUp() override
    {
        CompositionTest::SetUp();
        EngineContext::defaultRenderContext = &context;
    }
    // The global points at a member of this fixture, so it must be cleared before the fixture is
    // destroyed or later code would find a dangling context.
    void TearDown() override { EngineContext::defaultRenderContext = nullptr; }

    // A composition element drawing a 4x4 frame in the colour.
    CompositionElement* AddPicture(uint32_t colour, int z, CompositionSequence* into)
    {
        ph::Pointer<pr::Animation> picture(new pr::Animation(1, 1, texture.get(), 0, 0, 4, 4), ph::Adopt);
        picture->SetColor(colour);
        ph::Pointer<CompositionElement> element(new CompositionElement(picture.get()), ph::Adopt);
        element->SetZ(z);
        into->Add(element.get());
        return element.get();
    }

    // Empties the recorded quads and clips first, so the result and engine.clips describe a single
    // render pass. The first vertex stands for the whole quad.
    std::vector<uint32_t> DrawnColours()
    {
        engine.quads.clear();
        engine.clips.clear();
        root->Render(++stamp);
        std::vector<uint32_t> colours;
        for (const engQuad& q : engine.quads)
            colours.push_back(q.v[0].col);
        return colours;
    }

    pr::RenderContext context;
    ph::Pointer<rendertest::FakeTexture> texture{new rendertest::FakeTexture(8, 8, 8, 8), ph::Adopt};
    unsigned stamp = 0;
};

// The children are added with z 1, -1 and 2, so an order by insertion would give 3, 1, 4. The
// expected order shows that z decides and that the sequence's own picture falls between negative
// and positive z.
TEST_F(CompositionRenderTest, DrawsBehindItselfThenItselfThenInFrontClippedWhenAsked)
{
    ph::Pointer<pr::Animation> own(new pr::Animation(1, 1, texture.get(), 0, 0, 4, 4), ph::Adopt);
    own->SetColor(0xFF000002);
    sequence->SetAnimation(own.get());
    AddPicture(0xFF000003, 1, sequence.get());
    AddPicture(0xFF000001, -1, sequence.get());
    AddPicture(0xFF000004, 2, sequence.get());

    EXPECT_EQ(DrawnColours(), (std::vector<uint32_t>{0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004}));
    EXPECT_TRUE(engine.clips.empty());

    context.SetScale(2, 2);
    sequence->SetClippingRect(1, 2, 3, 4);
    EXPECT_EQ(DrawnColours().size(), 4u);
    // The context scale of 2 turns the rectangle 1, 2, 3, 4 into 2, 4, 6, 8. The entry of four
    // zeros is the reset after the children are drawn.
    EXPECT_EQ(engine.clips, (std::vector<std::array<int, 4>>{{2, 4, 6, 8}, {0, 0, 0, 0}}));

    // Clips do not nest: the inner reset leaves the outer rest unclipped.
    ph::Pointer<CompositionSequence> inner(new CompositionSequence(), ph::Adopt);
    inner->SetClippingRect(5, 5, 1, 1);
    sequence->Add(inner.get());
    AddPicture(0xFF000005, 0, inner.get());
    EXPECT_EQ(DrawnColours().size(), 5u);
    EXPECT_EQ(engine.clips,
              (std::vector<std::array<int, 4>>{{2, 4, 6, 8}, {10, 10, 2, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}}));

    // Without any render context the sequence draws unclipped.
    EngineContext::defaultRenderContext = nullptr;
    EXPECT_EQ(DrawnColours().size(), 5u);
    EXPECT_TRUE(engine.clips.empty());
}

TEST_F(CompositionRenderTest, BlendColourReachesEverySpriteBelow)
{
    CompositionElement* a = AddPicture(0xFF102030, 0, sequence.get());
    ph::Pointer<CompositionSequence> inner(new CompositionSequence(), ph::Adopt);
    sequence->Add(inner.get());
    CompositionElement* b = AddPicture(0xFF405060, 0, inner.get());
    ph::Pointer<wf::Element> plain(new wf::Element(), ph::Adopt);
    sequence->Add(plain.get());
    // The helper adds the picture to the sequence, and AttachTo then moves it below the plain
    // element. The move has to come before SetBlendColor, or the picture would be coloured as a
    // direct child.
    CompositionElement* belowPlain = AddPicture(0xFF708090, 0, sequence.get());
    belowPlain->AttachTo(plain.get());

    sequence->SetBlendColor(0x80ABCDEF);
    EXPECT_EQ(sequence->GetBlendColor(), 0x80ABCDEFu);
    EXPECT_EQ(a->GetBlendColor(), 0x80ABCDEFu);
    EXPECT_EQ(inner->GetBlendColor(), 0x80ABCDEFu);
    EXPECT_EQ(b->GetBlendColor(), 0x80ABCDEFu);
    EXPECT_EQ(belowPlain->GetBlendColor(), 0xFFFFFFFFu) << "not a sprite element's child";

    std::vector<uint32_t> colours = DrawnColours();
    // The blend colour takes the place of the pictures' own colours in the quads of a and b, while
    // the picture below the plain element keeps 0xFF708090.
    EXPECT_EQ(std::count(colours.begin(), colours.end(), 0x80ABCDEFu), 2);
    EXPECT_EQ(std::count(colours.begin(), colours.end(), 0xFF708090u), 1);
}

TEST_F(CompositionRenderTest, ParentInformationLinksChildrenByNameOnce)
{
    CompositionElement* a = AddPicture(0xFF000001, 0, sequence.get());
    CompositionElement* b = AddPicture(0xFF000002, 0, sequence.get());
    CompositionElement* deep = AddPicture(0xFF000003, 0, sequence.get());
    a->SetName("A");
    b->SetName("B");
    ph::Pointer<CompositionSequence> inner(new CompositionSequence(), ph::Adopt);
    sequence->Add(inner.get());
    deep->AttachTo(inner.get());
    deep->SetName("deep");
    sequence->GetEffector()->SetName("effector");

    // Links are queued as pairs of names and looked up later among the direct children. The second
    // entry has no match and must leave A's link to B in place. Entries that cannot be resolved
    // are dropped too, hence the pending count of 0.
    sequence->RegisterParentInfo("A", "B");
    sequence->RegisterParentInfo("A", "missing");
    sequence->RegisterParentInfo("deep", "B"); // not a direct child
    sequence->ResolveParentInformation();
    EXPECT_EQ(sequence->GetPendingLinkCount(), 0u);
    EXPECT_EQ(a->GetLink(), b);
    EXPECT_EQ(deep->GetLink(), nullptr);

    a->SetX(1);
    b->SetXY(10, 20);
    // Called for its render pass, not for the colours: the world matrices compared below are
    // brought up to date while drawing.
    DrawnColours();
    EXPECT_FLOAT_EQ(a->GetWorldMatrix().tx, b->GetWorldMatrix().tx + a->GetLocalMatrix().tx);
    EXPECT_FLOAT_EQ(a->GetWorldMatrix().ty, b->GetWorldMatrix().ty + a->GetLocalMatrix().ty);
    // Guards the two checks above: without the link A would stand at its own local position, as
    // its real parents are at the origin.
    EXPECT_NE(a->GetWorldMatrix().tx, a->GetLocalMatrix().tx);

    // The queue is empty: a second resolve changes nothing.
    a->LinkTo(nullptr);
    sequence->ResolveParentInformation();
    EXPECT_EQ(a->GetLink(), nullptr);

    // Unlike the links, this search goes down into nested sequences, so it finds the element below
    // inner.
    EXPECT_EQ(sequence->GetElementByName("deep"), deep);
    EXPECT_EQ(sequence->GetElementByName("A"), a);
    EXPECT_EQ(sequence->GetElementByName("effector"), nullptr) << "not an element";
    EXPECT_EQ(sequence->GetElementByName("nobody"), nullptr);
}

} // namespace
