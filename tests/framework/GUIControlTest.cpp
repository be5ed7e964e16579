/*
 * Checks how wf::GUIControl turns mouse events, polled keys and script-free setters into sounds,
 * actions, state bits and hit tests. The fake action and sounds write to one shared journal, so a
 * test compares a single string that shows both what happened and in which order. Mouse steps go
 * through Feed, which calls the handlers directly; key equivalents need a parent, whose Update
 * reaches the control and skips it when paused. Two tests let the action destroy its own control,
 * so the control has to stay valid until its handler or update returns.
 */
#include "framework/ui/GUIControl.h"
#include "foundation/AutoreleasePool.h"
#include "framework/shell/InputEvent.h"
#include "render/RenderContext.h"
#include "tests/framework/GUIControlTestSupport.h"

#include <cmath>

using controltest::FakeSound;
using controltest::InputEngine;
using controltest::Join;
using controltest::RecordingAction;

namespace
{

// Counts the attribute notifications.
class WatchedControl : public wf::GUIControl
{
public:
    void OnAttributeChanged(const ph::string& name) override { changed.push_back(name); }
    std::vector<std::string> changed;
};

// The control starts with an action and both sounds, so a test that wants silence has to remove or
// disable something.
class GUIControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        action = ph::Pointer<RecordingAction>(new RecordingAction(&journal), ph::Adopt);
        actionSound = ph::Pointer<FakeSound>(new FakeSound("click", &journal), ph::Adopt);
        overSound = ph::Pointer<FakeSound>(new FakeSound("over", &journal), ph::Adopt);
        // The control takes its own references to the action and the sounds; a test may drop the
        // fixture's pointer and the action still runs.
        control->SetAction(action.get());
        control->SetActionSound(actionSound.get());
        control->SetOverSound(overSound.get());
    }

    // Feeds the handler sequence ("down", "up", "enter", "exit", "rdown",
    // "rup"); the journal of what it caused.
    std::string Feed(const std::vector<std::string>& steps)
    {
        // The returned text covers this call alone, but the control's hover and press bits carry
        // over from one call to the next.
        journal.clear();
        wf::InputEvent event;
        for (const std::string& s : steps)
        {
            // Starts as false, so a misspelt step that matches no branch fails the check below.
            bool handled = false;
            if (s == "down")
                handled = control->HandleLeftMouseDown(&event);
            else if (s == "up")
                handled = control->HandleLeftMouseUp(&event);
            else if (s == "enter")
                handled = control->HandleMouseEntered(&event);
            else if (s == "exit")
                handled = control->HandleMouseExited(&event);
            else if (s == "rdown")
                handled = control->HandleRightMouseDown(&event);
            else if (s == "rup")
                handled = control->HandleRightMouseUp(&event);
            // Every handler but the exit reports the event handled.
            EXPECT_EQ(handled, s != "exit") << s;
        }
        return Join(journal);
    }

    // Stands in for the keyboard: tests fill keysDown and read back which keys were asked for in
    // polledKeys. As the first member it is destroyed last, after the control that polls it.
    InputEngine engine;
    ph::AutoreleasePool pool;
    // Declared before the control, the action and the sounds, so it outlives the objects that
    // write to it.
    std::vector<std::string> journal;
    ph::Pointer<wf::GUIControl> control{new wf::GUIControl(), ph::Adopt};
    ph::Pointer<RecordingAction> action;
    ph::Pointer<FakeSound> actionSound, overSound;
};

TEST_F(GUIControlTest, StartsEnabledWithTagAndKeyEquivalentUnset)
{
    wf::GUIControl fresh;
    // Enabled is the only bit set; hover and press bits start clear.
    EXPECT_EQ(fresh.GetState(), static_cast<unsigned>(wf::GUIControl::StateEnabled));
    EXPECT_EQ(fresh.GetTag(), -1);
    EXPECT_EQ(fresh.GetKeyEquivalent(), -1);
    EXPECT_EQ(fresh.GetAction(), nullptr);
    EXPECT_EQ(fresh.GetActionSound(), nullptr);
    EXPECT_EQ(fresh.GetRect(), ph::Rect(0, 0, 0, 0));
    EXPECT_FALSE(fresh.IsClipping());
    EXPECT_FALSE(fresh.AcceptsKeyFocus());
}

TEST_F(GUIControlTest, MouseClickRule)
{
    struct Case
    {
        bool enabled, withAction;
        std::vector<std::string> steps;
        std::string heard;
    };
    // A full click runs in a fixed order: action sound, action, over sound, with each sound
    // stopped before it is played. The press must still be held at the release, and leaving the
    // control drops it, even if the pointer comes back.
    const Case cases[] = {
        {true, true, {"enter", "down", "up"}, "click stop, click play, action, over stop, over play"},
        // A press that leaves the control is cancelled.
        {true, true, {"enter", "down", "exit", "enter", "up"}, ""},
        // A release without a press on the control.
        {true, true, {"enter", "up"}, ""},
        // Disabled: nothing is heard, nothing is invoked.
        {false, true, {"enter", "down", "up"}, ""},
        // No action: the over sound alone.
        {true, false, {"enter", "down", "up"}, "over stop, over play"},
        // No secondary action: a right click does nothing, still handled.
        {true, true, {"enter", "rdown", "rup"}, ""},
    };
    for (const Case& c : cases)
    {
        control->SetEnabled(c.enabled);
        control->SetAction(c.withAction ? action.get() : nullptr);
        // Forgets the control seen in the previous case, so a match below can only come from this
        // one.
        action->lastControl = nullptr;
        EXPECT_EQ(Feed(c.steps), c.heard) << Join(c.steps) << " enabled " << c.enabled;
        if (!c.heard.empty())
        {
            // Without an action the over sound is heard but nobody was invoked, so lastControl
            // must still be null.
            EXPECT_EQ(action->lastControl, c.withAction ? control.get() : nullptr);
        }
        // Leaving clears the hover and press bits, so the next case does not inherit them from
        // this one.
        Feed({"exit"});
    }
}

TEST_F(GUIControlTest, DisabledControlStillRecordsHoverAndPress)
{
    control->Disable();
    Feed({"enter", "down", "rdown"});
    // The enabled bit is missing while the other three are set: disabling stops the effects of a
    // click, not the tracking of the pointer.
    EXPECT_EQ(control->GetState(),
              static_cast<unsigned>(wf::GUIControl::StateHover | wf::GUIControl::StateLeftPressed |
                                    wf::GUIControl::StateRightPressed));
    Feed({"exit"});
    // The exit clears hover and both presses at once; with the enabled bit already off, nothing is
    // left.
    EXPECT_EQ(control->GetState(), 0u);
}

TEST_F(GUIControlTest, SecondaryActionOnRightRelease)
{
    ph::Pointer<RecordingAction> secondary(new RecordingAction(&journal, "secondary"), ph::Adopt);
    control->SetSecondaryAction(secondary.get());
    // The secondary action comes without any sound, unlike the left click.
    EXPECT_EQ(Feed({"rdown", "rup"}), "secondary");
    // The release before this one used up the press, so a second release finds none and does
    // nothing.
    EXPECT_EQ(Feed({"rup"}), "");
    control->Disable();
    EXPECT_EQ(Feed({"rdown", "rup"}), "");
}

TEST_F(GUIControlTest, KeyEquivalentClicksInEachFrameTheKeyWentDown)
{
    // The parent is needed because pausing works there: its Update passes over a paused child.
    ph::Pointer<wf::CompositeObject> parent(new wf::CompositeObject(), ph::Adopt);
    parent->Add(control.get());

    // None set, or 0: never polled.
    for (int key : {-1, 0})
    {
        control->SetKeyEquivalent(key);
        parent->Update(0.1f);
    }
    EXPECT_TRUE(engine.polledKeys.empty());

    control->SetKeyEquivalent(13);
    engine.keysDown = {13};
    parent->Update(0.1f);
    EXPECT_EQ(Join(journal), "click stop, click play, action");
    // Hidden controls take it as well.
    journal.clear();
    control->Hide();
    parent->Update(0.1f);
    EXPECT_EQ(Join(journal), "click stop, click play, action");
    // Without an action the action sound still plays.
    journal.clear();
    // The key differs from the mouse here: a left click without an action leaves the action sound
    // out.
    control->SetAction(nullptr);
    parent->Update(0.1f);
    EXPECT_EQ(Join(journal), "click stop, click play");
    // Paused (skipped by its parent) or disabled: nothing.
    journal.clear();
    control->SetAction(action.get());
    // One update runs paused and the next one disabled; both must leave the journal empty, though
    // only the second still polls the key.
    control->SetPaused(true);
    parent->Update(0.1f);
    control->SetPaused(false);
    control->Disable();
    parent->Update(0.1f);
    EXPECT_EQ(Join(journal), "");
    // The key not down this frame.
    control->Enable();
    engine.keysDown.clear();
    parent->Update(0.1f);
    EXPECT_EQ(Join(journal), "");
    // Six updates ran since the key was set to 13, but five polls are recorded. The paused one is
    // absent; the hidden, action-less, disabled and key-up ones all asked.
    EXPECT_EQ(engine.polledKeys, (std::vector<int>{13, 13, 13, 13, 13}));
}

TEST_F(GUIControlTest, AnActionThatDestroysItsControlEndsTheUpdateSafely)
{
    ph::Pointer<wf::CompositeObject> parent(new wf::CompositeObject(), ph::Adopt);
    wf::GUIControl* raw = control.get();
    parent->Add(raw);
    // From here on raw is valid only as long as the parent holds the control.
    control = nullptr; // the parent is the only holder
    action->then = [&](wf::GUIControl* c)
    {
        // The parent's reference goes to this pool and is given up at once.
        ph::AutoreleasePool inner;
        // Takes the control out of its parent. The inner pool keeps it alive through the next line
        // and releases it when this lambda ends, while the control's Update is still running
        // further up the stack.
        c->Destroy();
        c->SetAction(nullptr); // drops the running action itself
    };
    raw->SetAction(action.get());
    // Leaves the control as the action's only holder, so SetAction(nullptr) inside the action
    // drops its last reference during its own call. Update must hold on to both objects until it
    // is done.
    action = nullptr;
    raw->SetKeyEquivalent(32);
    engine.keysDown = {32};
    parent->Update(0.1f);
    EXPECT_EQ(Join(journal), "click stop, click play, action");
    // The child is gone from the list, and asking for an index that no longer exists gives null.
    EXPECT_EQ(parent->GetChildAt(0), nullptr);
}

TEST_F(GUIControlTest, AnActionThatDestroysItsControlOnTheMouseRelease)
{
    wf::GUIControl* raw = control.get();
    // Drops the only reference while HandleLeftMouseUp is still running, so the handler must keep
    // the control alive itself to play the over sound.
    action->then = [&](wf::GUIControl*) { control = nullptr; };
    wf::InputEvent event;
    raw->HandleLeftMouseDown(&event);
    // The control's last holder lets go inside the action; the over sound
    // still plays and nothing touches freed memory.
    EXPECT_TRUE(raw->HandleLeftMouseUp(&event));
    EXPECT_EQ(Join(journal), "click stop, click play, action, over stop, over play");
}

TEST_F(GUIControlTest, AttributesGoToTheirMapsAndNotify)
{
    WatchedControl watched;
    watched.SetAttribute("Font size", 2.5f);
    watched.SetAttribute("Font name", ph::string("Big"));
    watched.SetAttribute("Unread", 1.0f);
    // A hook call follows each of the three sets, in call order, whichever map the value went to.
    EXPECT_EQ(watched.changed, (std::vector<std::string>{"Font size", "Font name", "Unread"}));
    float number = 0;
    ph::string text;
    EXPECT_TRUE(watched.GetNumericAttribute("Font size", number));
    EXPECT_EQ(number, 2.5f);
    // A lookup stays within its own map: a number is not turned into text, nor text into a number.
    EXPECT_FALSE(watched.GetTextAttribute("Font size", text));
    EXPECT_TRUE(watched.GetTextAttribute("Font name", text));
    EXPECT_EQ(text, "Big");
    EXPECT_FALSE(watched.GetNumericAttribute("Font name", number));
}

TEST_F(GUIControlTest, UnknownSoundNameLeavesTheControlSilent)
{
    // The names replace the sounds given in SetUp with null rather than leaving the old ones in
    // place, so the click below runs the action alone.
    control->SetActionSound(ph::string("no such sound"));
    control->SetOverSound(ph::string("no such sound"));
    EXPECT_EQ(control->GetActionSound(), nullptr);
    EXPECT_EQ(control->GetOverSound(), nullptr);
    EXPECT_EQ(Feed({"down", "up"}), "action");
}

TEST_F(GUIControlTest, RectOriginFollowsThePositionAndHitTestKeepsItsSize)
{
    control->SetRect(5, 6, 40, 20);
    // SetRect does not move the element; the link goes one way, from position to the rect's
    // origin.
    EXPECT_EQ(control->GetPosition(), ph::Vector<float>(0, 0));
    control->SetXY(100, 50);
    EXPECT_EQ(control->GetRect(), ph::Rect(100, 50, 40, 20));

    ph::Pointer<wf::Element> parent(new wf::Element(), ph::Adopt);
    parent->Add(control.get());
    parent->SetXY(10, 0);
    parent->SetScale(3);
    parent->SetAngle(static_cast<float>(M_PI / 2));
    control->SetXY(0, 0);
    // Comes after SetXY because a move overwrites the origin. The point (10, 0) times 3 is (30,
    // 0), turned by a quarter (0, 30), and shifted by the parent's (10, 0) it becomes (10, 30).
    control->SetRect(10, 0, 40, 20);
    // Rendering brings the matrices up to date; the hit tests below depend on it.
    parent->Render(1);
    // The origin (10, 0) goes through the parent's turn and scale to (10, 30);
    // the size stays 40 x 20.
    struct Case
    {
        float x, y;
        bool hit;
    };
    // The hit area runs from (10, 30) to (50, 50) with its edges included: both corners hit, while
    // half a unit or one unit beyond an edge misses.
    const Case cases[] = {{10, 30, true},    {50, 50, true},  {50.5f, 50, false},
                          {9.5f, 40, false}, {30, 29, false}, {30, 51, false}};
    for (const Case& c : cases)
        EXPECT_EQ(control->HitTest(ph::Vector<float>(c.x, c.y)), c.hit) << c.x << "," << c.y;
}

TEST_F(GUIControlTest, EnabledClipperRejectsPointsForTheWholeSubtree)
{
    ph::Pointer<wf::CompositeObject> root(new wf::CompositeObject(), ph::Adopt);
    root->Add(control.get());
    ph::Pointer<wf::GUIControl> child(new wf::GUIControl(), ph::Adopt);
    control->Add(child.get());
    control->SetRect(0, 0, 100, 100);
    child->SetRect(50, 50, 100, 100);
    root->Render(1);
    // The child covers 50 to 150 on both axes. The point (120, 120) is in the child but outside
    // the control's own rect; (60, 60) is in both.
    const wf::ElementHitTestPredicate inside(120, 120), outsideClip(60, 60);
    // A control's rect alone does not limit its children; only the clip rectangle set below does.
    EXPECT_EQ(wf::FindElementAt(root.get(), inside), child.get());
    control->SetClippingRect(0, 0, 100, 100);
    EXPECT_EQ(wf::FindElementAt(root.get(), inside), nullptr);
    // Both the control and the child contain (60, 60), and the child wins over its parent.
    EXPECT_EQ(wf::FindElementAt(root.get(), outsideClip), child.get());
    // Moving the control does not move the clip rectangle.
    control->SetXY(500, 500);
    EXPECT_EQ(control->GetClipX(), 0);
}

} // namespace
