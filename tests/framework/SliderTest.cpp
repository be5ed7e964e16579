/*
 * Drives a real slider through presses, moves and releases and checks its value, its knob and what
 * it fires. A fake host stands in for the application: the slider hands it a move and an end
 * handler on a press, and the host calls them with the mouse position the test chose. The action
 * and the sound both write to one journal, so the order of their calls can be compared as a single
 * string. Drawing is checked through the quads that a recording engine collects.
 */
#include "framework/ui/Slider.h"
#include "foundation/AutoreleasePool.h"
#include "framework/shell/InputEvent.h"
#include "tests/framework/GUIControlTestSupport.h"

using controltest::FakeSound;
using controltest::InputEngine;
using controltest::Join;
using controltest::RecordingAction;
using rendertest::FakeTexture;

namespace
{

// Mouse tracking as the application runs it: the move handler at once with
// the mouse position, then as the test moves, the end handler at the release.
class FakeHost : public wf::ControlHost
{
public:
    // The host is reached through one global slot, so it is emptied again on destruction;
    // otherwise a later test could call a dead host.
    FakeHost() { wf::ControlHost::Set(this); }
    ~FakeHost() override { wf::ControlHost::Set(nullptr); }

    ph::Vector<float> GetMousePosition() override { return mouse; }
    void BeginMouseTracking(wf::InvocationArg<ph::Vector<float>>* move,
                            wf::InvocationArg<ph::Vector<float>>* end) override
    {
        ++tracks;
        // Both handlers are stored before the first call, because that call can run an action that
        // drops the last outside reference to the slider.
        m_move = move;
        m_end = end;
        move->Invoke(mouse);
    }
    void MoveTo(float x, float y)
    {
        mouse = ph::Vector<float>(x, y);
        if (m_move)
            m_move->Invoke(mouse);
    }
    void Release()
    {
        // A local pointer keeps the end handler alive through its own call. The members are
        // cleared first, so the drag is already over for the host when the handler runs, and a
        // second release does nothing.
        ph::Pointer<wf::InvocationArg<ph::Vector<float>>> end = m_end;
        m_move = nullptr;
        m_end = nullptr;
        if (end)
            end->Invoke(mouse);
    }

    ph::Vector<float> mouse;
    int tracks = 0;

private:
    ph::Pointer<wf::InvocationArg<ph::Vector<float>>> m_move, m_end;
};

class SliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineContext::logVerbosity = 2;
        action = ph::Pointer<RecordingAction>(new RecordingAction(&journal), ph::Adopt);
        sound = ph::Pointer<FakeSound>(new FakeSound("tick", &journal), ph::Adopt);
        slider->SetAction(action.get());
        slider->SetActionSound(sound.get());
        // A 100 x 20 track at (10, 10) with a 20-unit knob: 80 units of travel.
        slider->SetRect(10, 10, 100, 20);
        slider->SetKnobSize(20);
        slider->Render(1);
    }

    // Presses at (x, y), moves through the points, releases; the journal.
    std::string Drag(float x, float y, const std::vector<std::array<float, 2>>& moves)
    {
        // Entries from earlier steps are dropped, so the returned string covers this drag alone.
        journal.clear();
        host.mouse = ph::Vector<float>(x, y);
        wf::InputEvent event;
        // The press counts as handled even when the slider is disabled and no tracking begins.
        EXPECT_TRUE(slider->HandleLeftMouseDown(&event));
        for (const auto& m : moves)
            host.MoveTo(m[0], m[1]);
        host.Release();
        return Join(journal);
    }

    testing_support::TestLog log;
    InputEngine engine;
    ph::AutoreleasePool pool;
    FakeHost host;
    // Declared before the action and the sound, which write through a pointer to it, so it is
    // destroyed after them.
    std::vector<std::string> journal;
    ph::Pointer<wf::Slider> slider{new wf::Slider(), ph::Adopt};
    ph::Pointer<RecordingAction> action;
    ph::Pointer<FakeSound> sound;
};

TEST_F(SliderTest, StartsHorizontalNotContinuousWithoutKnob)
{
    wf::Slider fresh;
    EXPECT_TRUE(fresh.IsHorizontal());
    EXPECT_FALSE(fresh.IsContinuous());
    EXPECT_FALSE(fresh.IsDragging());
    EXPECT_EQ(fresh.GetKnobSize(), 0);
    EXPECT_EQ(fresh.GetKnobTexture(), nullptr);
}

TEST_F(SliderTest, PressJumpsToThePointAndTheActionFiresAtTheRelease)
{
    // The value goes from (60 - 20) / 80 = 0.5 to 0.125, then 2.25 is clamped to 1. None of these
    // moves fires anything; the one click comes from the release.
    EXPECT_EQ(Drag(60, 15, {{30, 15}, {200, 15}}), "tick stop, tick play, action");
    // The last move went past the end.
    EXPECT_EQ(slider->GetValue(), 1.0f);
    EXPECT_FALSE(slider->IsDragging());

    // The press alone moves the value: (50 - 10 - 10) / 80.
    journal.clear();
    host.mouse = ph::Vector<float>(50, 15);
    wf::InputEvent event;
    slider->HandleLeftMouseDown(&event);
    EXPECT_TRUE(slider->IsDragging());
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.375f);
    EXPECT_TRUE(journal.empty());
    host.Release();
    // The slider's own release handler never clicks.
    journal.clear();
    slider->HandleLeftMouseUp(&event);
    EXPECT_TRUE(journal.empty());
}

TEST_F(SliderTest, ContinuousSliderFiresOnEachMoveAndAtTheRelease)
{
    slider->SetContinuous(true);
    const std::string once = "tick stop, tick play, action";
    // Three firings from one move: the host calls the move handler at the press, then for the
    // move, and the release adds the last.
    EXPECT_EQ(Drag(20, 15, {{30, 15}}), once + ", " + once + ", " + once);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.125f);
}

TEST_F(SliderTest, VerticalSliderRunsAlongItsHeight)
{
    slider->SetHorizontal(false);
    slider->SetRect(10, 10, 20, 100);
    slider->Render(2);
    // With no moves, the press alone sets the value from y: (70 - 10 - 10) / 80 = 0.625. The x of
    // 0 lies outside the track and has no effect.
    Drag(0, 70, {});
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.625f);
    EXPECT_EQ(slider->GetKnobPosition(), ph::Vector<float>(20, 20 + 80 * 0.625f));
}

TEST_F(SliderTest, DisabledSliderDoesNotDragAndOneDisabledMidDragStaysSilent)
{
    slider->Disable();
    EXPECT_EQ(Drag(60, 15, {}), "");
    EXPECT_EQ(host.tracks, 0);
    EXPECT_EQ(slider->GetValue(), 0.0f);

    slider->Enable();
    slider->SetContinuous(true);
    journal.clear();
    host.mouse = ph::Vector<float>(20, 15);
    wf::InputEvent event;
    slider->HandleLeftMouseDown(&event);
    // Disabling does not end the drag: the next move still sets the value to 1, but neither it nor
    // the release adds to the journal, which keeps only the firing from the press.
    slider->Disable();
    host.MoveTo(200, 15);
    host.Release();
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
    EXPECT_EQ(Join(journal), "tick stop, tick play, action");
}

TEST_F(SliderTest, KnobAsLongAsTheTrackStaysAtTheStart)
{
    // Travel is 100 - 100 = 0 and then 100 - 150 = -50, so no position can be divided by it.
    // Starting from 0.5 shows that the drag itself brings the value to 0.
    for (int knob : {100, 150})
    {
        slider->SetKnobSize(knob);
        slider->SetValue(0.5f);
        Drag(80, 15, {{95, 15}});
        EXPECT_EQ(slider->GetValue(), 0.0f) << knob;
    }
}

TEST_F(SliderTest, WithoutAnApplicationThePressIsLoggedAndNoDragStarts)
{
    wf::ControlHost::Set(nullptr);
    wf::InputEvent event;
    EXPECT_TRUE(slider->HandleLeftMouseDown(&event));
    EXPECT_FALSE(slider->IsDragging());
    bool logged = false;
    for (const std::string& line : log.Lines())
        logged |= line.find("Slider: no application tracks the mouse") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(SliderTest, DragOutlivesTheSliderLeavingTheTree)
{
    // Runs on every firing; after the first, the pointer is already null and the assignment
    // changes nothing.
    action->then = [&](wf::GUIControl*) { slider = nullptr; };
    slider->SetContinuous(true);
    journal.clear();
    host.mouse = ph::Vector<float>(20, 15);
    wf::InputEvent event;
    slider->HandleLeftMouseDown(&event);
    // The first move's action let go of the last outside holder; the drag's
    // handlers keep the slider until the release.
    EXPECT_EQ(slider, nullptr);
    host.MoveTo(60, 15);
    host.Release();
    EXPECT_EQ(Join(journal),
              "tick stop, tick play, action, tick stop, tick play, action, tick stop, tick play, action");
}

TEST_F(SliderTest, KnobDrawnAtItsPositionAfterTheBarAndOwnBackgroundNotDrawn)
{
    ph::Pointer<FakeTexture> texture(new FakeTexture(16, 16, 16, 16), ph::Adopt);
    ph::Pointer<pr::Animation> knob(new pr::Animation(1, 1, texture.get(), 0, 0, 16, 16), ph::Adopt);
    ph::Pointer<pr::Animation> bar(new pr::Animation(1, 1, texture.get(), 0, 0, 16, 16), ph::Adopt);
    slider->SetKnobTexture(knob.get());
    // The qualified call picks the bar's setter, since the slider has one of the same name for its
    // own slot.
    slider->ProgressBar::SetBackgroundTexture(bar.get());
    // The slider's own background slot: a missing name is logged, stored apart
    // from the bar's and never drawn.
    slider->SetBackgroundTexture(ph::string("nowhere/slider"));
    EXPECT_NE(slider->GetSliderBackgroundTexture(), nullptr);
    EXPECT_EQ(slider->GetBackgroundTexture(), bar.get());
    slider->SetValue(0.5f);
    slider->SetOpacity(0.5f);
    engine.quads.clear();
    slider->Render(5);
    // Quad 0 is the bar and quad 1 the knob; a third would mean the slider's own background was
    // drawn.
    ASSERT_EQ(engine.quads.size(), 2u);
    // Knob centre (10 + 10 + 80 * 0.5, 10 + 10), its 16 x 16 image about it.
    EXPECT_EQ(engine.quads[1].v[0].x, 60 - 8);
    EXPECT_EQ(engine.quads[1].v[0].y, 20 - 8);
    // Half opacity scales the alpha of 255 to 127 (0x7F), cut down rather than rounded, and leaves
    // the colour channels alone.
    EXPECT_EQ(engine.quads[1].v[0].col, 0x7FFFFFFFu);
}

} // namespace
