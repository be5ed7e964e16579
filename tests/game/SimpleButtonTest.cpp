/*
 * Drives a SimpleButton through its own setters and mouse handlers, then checks what can be seen
 * from outside: the quads handed to a recording engine, the calls made on fake sounds, the actions
 * run and the lines logged. The fixture gives each test a button whose 20x40 image is cut into
 * four frames. State changes reach the picture through Refresh, which updates the button and then
 * its transform, and Draw renders a node and returns the quads of that pass alone. Both take their
 * pass number from one shared counter. The last test builds its button from Lua and then sends it
 * events from C++.
 */
#include "game/SimpleButton.h"

#include "foundation/AutoreleasePool.h"
#include "foundation/LuaApi.h"
#include "framework/script/ScriptHost.h"
#include "framework/shell/InputEvent.h"
#include "framework/ui/Cursor.h"
#include "game/ScriptRegistrations.h"
#include "render/ResourceCache.h"
#include "tests/support/RenderTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using rendertest::FakeTexture;
using rendertest::RecordingEngine;

namespace
{

// An action that runs a test's function.
class TestAction : public SimpleButton::Action
{
public:
    // The callback may capture a test's locals by reference, so it must not be invoked after the
    // test body has ended, even though the fixture's button can hold the action a little longer.
    explicit TestAction(std::function<void(wf::GUIElement*)> run) : m_run(std::move(run)) {}
    void Invoke(wf::GUIElement* element) override { m_run(element); }

private:
    std::function<void(wf::GUIElement*)> m_run;
};

// A sound that records what was asked of it.
class FakeTrack : public wf::AudioTrack
{
public:
    FakeTrack() : wf::AudioTrack("fake") {}
    void Play() override { calls.push_back("play"); }
    // Reports a stopped track at all times, so a "stop" in the recorded calls shows that the
    // button stops the sound without depending on this answer.
    bool IsPlaying() override { return false; }
    void Pause() override {}
    void Stop() override { calls.push_back("stop"); }
    void Update(float, float) override {}
    float GetPosition() override { return 0; }
    std::vector<std::string> calls;
};

// Knows a single cursor, "hand", and remembers the last one set. Other names give null, and
// current is null until something sets a cursor.
class OneCursorHost : public MorvexCursorHost
{
public:
    wf::Cursor* GetCursorByName(const ph::string& name) override
    {
        return name == "hand" ? hand.get() : nullptr;
    }
    wf::Cursor* GetCursor() override { return current.get(); }
    void SetCursor(wf::Cursor* cursor) override { current = cursor; }
    // Adopt takes over the reference that new created instead of adding one, so the object goes
    // when its last Pointer does.
    ph::Pointer<wf::Cursor> hand{new wf::Cursor(), ph::Adopt};
    ph::Pointer<wf::Cursor> current;
};

class SimpleButtonTest : public ::testing::Test
{
protected:
    // A 20x40 image on a 32x64 surface whose left half is opaque.
    void SetUp() override
    {
        EngineContext::logVerbosity = 2;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 10; ++x)
                texture->SetAlpha(x, y, 255);
        // The largest index is 3, so the image is cut into 3 + 1 = 4 bands of 10 rows. DrawnFrame
        // relies on this split.
        button->SetAnimation(Image().get(), 0, 1, 2, 3);
        Refresh();
    }

    // Each call makes a new animation over the shared texture. In SetAnimation(Image().get(), ...)
    // the temporary Pointer lets go at the end of the statement, so the button itself has to keep
    // what it needs for later drawing.
    ph::Pointer<pr::Animation> Image()
    {
        return ph::Pointer<pr::Animation>(new pr::Animation(1, 1, texture.get(), 0, 0, 20, 40), ph::Adopt);
    }

    // Update comes first so that the frame and any pending move are settled before the transform
    // is worked out. The stamp is raised on each call, so no two passes carry the same number.
    void Refresh()
    {
        button->Update(0);
        button->UpdateTransform(++stamp);
    }

    // The returned reference is to the engine's own list, so the next Draw overwrites what an
    // earlier one returned. Clearing first keeps quads of former passes out of the count.
    const std::vector<engQuad>& Draw(wf::Object* node)
    {
        engine.quads.clear();
        node->Render(++stamp);
        return engine.quads;
    }

    // The frame the drawn quad shows, from its top texture coordinate (bands
    // of 10 rows on a 64-row surface).
    int DrawnFrame()
    {
        // Refreshing here is what lets a test change the state and read the frame straight away. A
        // top coordinate of 20/64 = 0.3125 gives 0.3125 * 64 / 10 = 2, the third band. The result
        // is -1 when the button did not draw exactly one quad.
        Refresh();
        const std::vector<engQuad>& quads = Draw(button.get());
        if (quads.size() != 1)
            return -1;
        return static_cast<int>(std::lround(quads[0].v[0].ty * 64 / 10));
    }

    wf::InputEvent Event(int flags = 0) { return wf::InputEvent(ph::Vector<float>(0, 0), 0, 0, 0, 0, flags); }

    // The flags go to the press alone and the release is plain, so a double click made with Repeat
    // has to be remembered from the press. The result is that of the release, which tells whether
    // something was run.
    bool Click(int flags = 0)
    {
        wf::InputEvent down = Event(flags), up = Event();
        button->HandleLeftMouseDown(&down);
        return button->HandleLeftMouseUp(&up);
    }

    // Counts lines, not occurrences: a line holding the text twice still adds 1.
    size_t LogLinesWith(const std::string& text)
    {
        size_t n = 0;
        for (const std::string& line : log.Lines())
            n += line.find(text) != std::string::npos;
        return n;
    }

    // Members are destroyed in reverse order, so the button goes first, then the texture, and the
    // pool drains while the engine and the log still exist.
    testing_support::TestLog log;
    RecordingEngine engine;
    ph::AutoreleasePool pool;
    ph::Pointer<FakeTexture> texture{new FakeTexture(20, 40, 32, 64), ph::Adopt};
    ph::Pointer<SimpleButton> button{new SimpleButton("b"), ph::Adopt};
    unsigned stamp = 0;
};

TEST_F(SimpleButtonTest, TheImageIsCutIntoOneBandMoreThanTheLargestFrameIndex)
{
    struct Case
    {
        int normal, pressed, hover, disabled;
        int bands;
        int shownFrame;
    };
    // Bands are the largest index plus one, whichever state it belongs to. In the last case -1 and
    // -7 count as 0, so the largest is 2: three bands of 40 / 3 rows, and the normal state shows
    // the third, from row 26.7 to row 40.
    for (const Case& c :
         {Case{0, 1, 2, 3, 4, 0}, Case{0, 0, 0, 0, 1, 0}, Case{0, 1, 1, 5, 6, 0}, Case{2, -1, -7, 1, 3, 2}})
    {
        button->SetAnimation(Image().get(), c.normal, c.pressed, c.hover, c.disabled);
        Refresh();
        const float h = 40.0f / c.bands;
        EXPECT_EQ(button->GetTexture()->GetFrames(), c.bands) << c.bands;
        EXPECT_EQ(button->GetBounds(), ph::Rect(0, 0, 20, h)) << c.bands;
        EXPECT_EQ(button->GetCenter(), ph::Vector<float>(10, h * 0.5f)) << c.bands;
        ASSERT_EQ(Draw(button.get()).size(), 1u);
        const engQuad& q = engine.quads[0];
        // Corner 0 is at the top of the quad and corner 3 at the bottom, and dividing by 64 turns
        // rows into texture coordinates of the 64-row surface.
        EXPECT_FLOAT_EQ(q.v[0].ty, c.shownFrame * h / 64) << c.bands;
        EXPECT_FLOAT_EQ(q.v[3].ty, (c.shownFrame + 1) * h / 64) << c.bands;
    }
    // The negative indices were logged and taken as 0.
    EXPECT_EQ(LogLinesWith("SimpleButton \"b\": frame index -1 is out of range; 0 is used"), 1u);
    EXPECT_EQ(LogLinesWith("SimpleButton \"b\": frame index -7 is out of range; 0 is used"), 1u);
}

TEST_F(SimpleButtonTest, TheFrameShownFollowsTheStateOneUpdateLate)
{
    wf::InputEvent e = Event();
    EXPECT_EQ(DrawnFrame(), 0);
    button->HandleMouseEntered(&e);
    EXPECT_EQ(DrawnFrame(), 2); // hovered
    button->HandleLeftMouseDown(&e);
    EXPECT_EQ(DrawnFrame(), 1); // held down: pressed beats hover
    button->HandleLeftMouseUp(&e);
    // The pointer has entered and not left, so frame 2 would show after the release. Turning the
    // hover state off brings back the normal frame.
    button->SetHoverState(false);
    EXPECT_EQ(DrawnFrame(), 0); // no hover frame in use

    // In switch mode only the switch chooses the frame.
    button->SetSwitchMode(true);
    button->HandleLeftMouseDown(&e);
    EXPECT_EQ(DrawnFrame(), 0);
    button->SetSwitch(true);
    EXPECT_EQ(DrawnFrame(), 1);
    // Neither the earlier press nor this release flips the switch. It stays as SetSwitch left it.
    button->HandleLeftMouseUp(&e);
    EXPECT_EQ(DrawnFrame(), 1);
    EXPECT_TRUE(button->IsSwitch());
    EXPECT_TRUE(button->GetSwitch());

    // Disabled beats the switch, which is still on and would otherwise give frame 1.
    button->SetEnabled(false);
    EXPECT_EQ(DrawnFrame(), 3);
}

TEST_F(SimpleButtonTest, ClicksRunTheirActionsAndSounds)
{
    std::vector<std::string> runs;
    // The lambda keeps runs by reference and the name by value. The parentheses around ":" +
    // e->GetName() are needed because two plain character pointers cannot be added.
    auto record = [&](const char* what)
    {
        return ph::Pointer<SimpleButton::Action>(
            new TestAction([&runs, what](wf::GUIElement* e) { runs.push_back(what + (":" + e->GetName())); }),
            ph::Adopt);
    };
    const ph::Pointer<FakeTrack> clickSound(new FakeTrack(), ph::Adopt);
    button->SetAction(record("click").get());
    button->SetActionTrack(clickSound.get());

    EXPECT_TRUE(Click());
    EXPECT_EQ(runs, std::vector<std::string>{"click:b"});
    EXPECT_EQ(clickSound->calls, (std::vector<std::string>{"stop", "play"}));

    // Without a double action the second release of a double click clicks again.
    runs.clear();
    EXPECT_TRUE(Click(wf::InputEventFlag::Repeat));
    // From here on a Repeat press runs the double action in place of the click, so the last of the
    // three entries is "double:b" with no extra "click:b" beside it.
    button->SetDoubleAction(record("double").get());
    EXPECT_TRUE(Click());
    EXPECT_TRUE(Click(wf::InputEventFlag::Repeat));
    EXPECT_EQ(runs, (std::vector<std::string>{"click:b", "click:b", "double:b"}));

    // A release without a press on the button runs nothing.
    runs.clear();
    wf::InputEvent up = Event();
    EXPECT_FALSE(button->HandleLeftMouseUp(&up));
    EXPECT_FALSE(button->HandleRightMouseUp(&up));
    button->SetRightAction(record("right").get());
    // The handler gets the event named up, since a blank event serves for a press as well. The
    // press is what makes the next release count.
    button->HandleRightMouseDown(&up);
    EXPECT_TRUE(button->HandleRightMouseUp(&up));
    EXPECT_EQ(runs, std::vector<std::string>{"right:b"});
}

TEST_F(SimpleButtonTest, ADisabledButtonIsSilentAndInertButStillChangesTheCursor)
{
    OneCursorHost host;
    MorvexGUIElement::SetCursorHost(&host);
    int runs = 0;
    button->SetAction(
        ph::Pointer<SimpleButton::Action>(new TestAction([&](wf::GUIElement*) { ++runs; }), ph::Adopt).get());
    // Both buttons of the mouse share one action, so the single counter shows that neither ran it.
    button->SetRightAction(button->GetAction());
    const ph::Pointer<FakeTrack> clickSound(new FakeTrack(), ph::Adopt),
        hoverSound(new FakeTrack(), ph::Adopt);
    button->SetActionTrack(clickSound.get());
    button->SetHoverTrack(hoverSound.get());
    button->SetCursorName("hand");
    button->SetEnabled(false);

    wf::InputEvent e = Event();
    // Entering is still reported as handled and the host receives the "hand" cursor, although the
    // hover sound stays silent.
    EXPECT_TRUE(button->HandleMouseEntered(&e));
    EXPECT_EQ(host.current.get(), host.hand.get());
    EXPECT_FALSE(Click());
    button->HandleRightMouseDown(&e);
    EXPECT_FALSE(button->HandleRightMouseUp(&e));
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(clickSound->calls.empty());
    EXPECT_TRUE(hoverSound->calls.empty());

    button->SetEnabled(true);
    button->HandleMouseEntered(&e);
    EXPECT_EQ(hoverSound->calls, (std::vector<std::string>{"stop", "play"}));
    // The host is a local held through a static setter, so it has to be unset before it goes out
    // of scope or later tests would reach a dead object.
    MorvexGUIElement::SetCursorHost(nullptr);
}

TEST_F(SimpleButtonTest, AnActionMayReleaseItsButtonAndReplaceItself)
{
    const ph::Pointer<FakeTrack> clickSound(new FakeTrack(), ph::Adopt);
    ph::Pointer<wf::Element> parent(new wf::Element(), ph::Adopt);
    parent->Add(button.get());
    SimpleButton* raw = button.get();
    raw->SetActionTrack(clickSound.get());
    raw->SetAction(ph::Pointer<SimpleButton::Action>(new TestAction(
                                                         [&](wf::GUIElement* e)
                                                         {
                                                             // This drops the button's reference to the action
                                                             // that is running. The next two lines still read the
                                                             // lambda's captures, so the action has to be kept
                                                             // alive until Invoke returns.
                                                             e->SetAction(nullptr);
                                                             parent = nullptr;
                                                             button = nullptr;
                                                         }),
                                                     ph::Adopt)
                       .get());
    {
        // The inner pool drains at the end of this block, which lets go of anything held for the
        // length of the click before the counts below are checked.
        ph::AutoreleasePool inner;
        EXPECT_TRUE(Click());
    }
    // The button lived to play its sound, then went.
    EXPECT_EQ(clickSound->calls, (std::vector<std::string>{"stop", "play"}));
    // Only the local Pointer is left, which shows that the button was destroyed and gave up its
    // reference to the track.
    EXPECT_EQ(clickSound->GetRefCount(), 1);
}

TEST_F(SimpleButtonTest, TheFrameIsDrawnUnrotatedOverTheWorldBoundsWithTheOpacity)
{
    ph::Pointer<wf::Element> parent(new wf::Element(), ph::Adopt);
    parent->Add(button.get());
    button->SetXY(100, 50);
    button->SetScaleXY(2, 3);
    button->SetAngle(0.7f);
    parent->SetOpacity(0.5f);
    // There is no Refresh before this, so the rendering pass itself has to take up the new
    // position, scale and opacity.
    ASSERT_EQ(Draw(parent.get()).size(), 1u);
    const engQuad& q = engine.quads[0];
    const ph::Rect& wb = button->GetWorldBounds();
    // The 20x10 frame scaled by 2 and 3 is 40x30. The angle of 0.7 does not widen the bounds.
    EXPECT_EQ(wb.size, ph::Vector<float>(40, 30));
    const float corners[4][2] = {{wb.origin.x, wb.origin.y},
                                 {wb.GetMaxX(), wb.origin.y},
                                 {wb.GetMaxX(), wb.GetMaxY()},
                                 {wb.origin.x, wb.GetMaxY()}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(q.v[i].x, corners[i][0]) << i;
        EXPECT_EQ(q.v[i].y, corners[i][1]) << i;
        // Half of 255 is 127.5, cut to 127, which is the 0x7F alpha. The colour itself stays
        // white.
        EXPECT_EQ(q.v[i].col, 0x7FFFFFFFu) << i;
    }
    EXPECT_EQ(q.tex, texture->GetHandle());

    // At this opacity alpha would be about 2.5 of 255, not 0, so the button is skipped by a limit
    // on opacity and not by rounding.
    parent->SetOpacity(0.0099f);
    EXPECT_TRUE(Draw(parent.get()).empty());
    // Squashed flat it draws nothing and is not hit.
    parent->SetOpacity(1);
    button->SetAngle(0);
    button->SetScaleXY(0, 3);
    EXPECT_TRUE(Draw(parent.get()).empty());
    EXPECT_FALSE(button->HitTest(button->GetWorldBounds().origin));
}

TEST_F(SimpleButtonTest, HitsFollowTheVisibleTexelsUnlessOnlyTheBoundsCount)
{
    button->SetXY(100, 100); // the frame's centre: covers 90..110 by 95..105
    Refresh();
    button->SetSuspended(true);
    // Frame coordinates are the point less the top left corner: 92 - 90 = 2 falls in the opaque
    // columns 0 to 9, while 105 - 90 = 15 does not. Being suspended does not stop hits.
    EXPECT_TRUE(button->HitTest(ph::Vector<float>(92, 100)));   // opaque half
    EXPECT_FALSE(button->HitTest(ph::Vector<float>(105, 100))); // transparent half
    EXPECT_FALSE(button->HitTest(ph::Vector<float>(92, 106)));  // outside the frame
    button->SetHitTestBoundsOnly(true);
    EXPECT_TRUE(button->HitTest(ph::Vector<float>(105, 100)));
    EXPECT_TRUE(button->HitTest(ph::Vector<float>(110, 105))); // edges count
    EXPECT_FALSE(button->HitTest(ph::Vector<float>(92, 106)));
    // A coordinate that is not a number lies inside nothing, even when only the bounds count.
    EXPECT_FALSE(button->HitTest(ph::Vector<float>(std::nanf(""), 100)));
}

TEST_F(SimpleButtonTest, TheCaptionIsAHiddenChildThatLivesWithTheButtonAndIsCentredOnRequest)
{
    // Asking for the caption is also the request to centre it. The request stays pending until the
    // button's transform changes.
    SimpleLabel* caption = button->GetCaption();
    EXPECT_EQ(caption->GetName(), "caption:b");
    EXPECT_EQ(caption->GetText(), "caption:b");
    EXPECT_EQ(button->GetChildAt(button->GetChildCount() - 1), caption);
    EXPECT_FALSE(caption->IsVisible());
    EXPECT_FALSE(caption->IsEnabled());
    EXPECT_TRUE(caption->GetIgnoresMouse());
    EXPECT_TRUE(caption->IsSuspended());
    EXPECT_EQ(caption->GetTextColor(), 0xFF000000u);

    // Centred at the next transform change.
    caption->SetBounds(0, 0, 6, 4);
    caption->SetScaleXY(2, 1);
    // Only the caption has changed so far, not the button's own transform, so this pass leaves the
    // caption at the origin.
    Refresh();
    EXPECT_EQ(caption->GetPosition(), ph::Vector<float>(0, 0));
    button->SetX(1);
    Refresh();
    // The caption is 6 * 2 = 12 wide and 4 high inside a 20x10 frame, so it lands at (20 - 12) / 2
    // = 4 and (10 - 4) / 2 = 3. The request is then used up, as the cleared flag shows.
    EXPECT_EQ(caption->GetPosition(), ph::Vector<float>(4, 3));
    EXPECT_EQ(button->GetButtonFlags() & SimpleButton::ButtonCentreCaption, 0u);

    // Taken out of the child list and the pool drained, it is still there.
    {
        ph::AutoreleasePool inner;
        // Leaving the child list drops the parent's hold. The button's own reference keeps the raw
        // pointer valid for the checks that follow.
        caption->Destroy();
    }
    EXPECT_EQ(button->GetCaption(), caption);
    EXPECT_EQ(caption->GetName(), "caption:b");

    // A scale that is not a number leaves the caption where it was.
    caption->SetScaleXY(std::nanf(""), 1);
    button->GetCaption();
    button->SetX(2);
    Refresh();
    EXPECT_EQ(caption->GetPosition(), ph::Vector<float>(4, 3));
}

// Reads a one-glyph font description as "test.fnt".
class FontEngine : public RecordingEngine
{
public:
    // The caller owns the returned block and gives it back through Resource_Free, so it is a
    // malloc copy and not the static text. The size leaves out the closing zero byte. Other names
    // give null, which is how "missing.fnt" fails.
    void* Resource_Load(const char* filename, uint32_t* size) override
    {
        static const char kFont[] = "[ENGFONT]\nChar=\"A\",0,0,10,20,0,0\n";
        if (std::string(filename) != "test.fnt")
            return nullptr;
        void* data = std::malloc(sizeof kFont - 1);
        std::memcpy(data, kFont, sizeof kFont - 1);
        *size = sizeof kFont - 1;
        return data;
    }
    void Resource_Free(void* data) override { std::free(data); }
};

TEST_F(SimpleButtonTest, ACaptionFontThatShowsNothingIsLoggedOncePerFont)
{
    // Nothing is handed this engine; constructing it is enough for the font loads below to reach
    // it. The cache is declared after it and so is destroyed first.
    FontEngine fonts;
    pr::ResourceCache cache;
    const char* line = "SimpleButton \"b\": caption font \"missing.fnt\" has no glyphs for its text";
    SimpleLabel* caption = button->GetCaption();
    caption->SetFont("test.fnt");
    caption->SetText("A");
    button->SetX(1);
    Refresh();
    // The glyph is described as 10 by 20 and the label measures it at half that size.
    EXPECT_EQ(caption->GetBounds(), ph::Rect(0, 0, 5, 10));
    // Each turn asks for centring again and moves the button to a new x, so the centring step
    // meets the empty caption twice. The font is the same both times and is logged once.
    for (int x = 2; x < 4; ++x)
    {
        caption->SetFont("missing.fnt");
        caption->SetText("A");
        button->GetCaption();
        button->SetX(static_cast<float>(x));
        Refresh();
    }
    EXPECT_EQ(caption->GetBounds(), ph::Rect(0, 0, 0, 0));
    // The shorter text would also match a complaint about "test.fnt", so a count of 1 shows that
    // the working font logged nothing.
    EXPECT_EQ(LogLinesWith("caption font"), 1u);
    EXPECT_EQ(LogLinesWith(line), 1u);
}

TEST_F(SimpleButtonTest, AnAttachedButtonSitsJustRightOfAndAboveThePointer)
{
    // With no application the pointer is at (0, 0); the frame is 20 x 10.
    button->attachToMouse();
    // The position is the frame's centre: 10 + 1 to the right and 5 + 1 up. The left edge is then
    // 1 right of the pointer and the bottom edge 1 above it. It is set at once, without a Refresh.
    EXPECT_EQ(button->GetPosition(), ph::Vector<float>(11, -6));
    button->SetXY(50, 50);
    // While the button is attached, the update puts it back beside the pointer and the position
    // set by hand is lost.
    Refresh();
    EXPECT_EQ(button->GetPosition(), ph::Vector<float>(11, -6));
    button->detachFromMouse();
    button->SetXY(50, 50);
    Refresh();
    EXPECT_EQ(button->GetPosition(), ph::Vector<float>(50, 50));

    // A scale that is not a number gives no place to go to.
    button->SetScale(std::nanf(""));
    Refresh();
    button->attachToMouse();
    Refresh();
    EXPECT_EQ(button->GetPosition(), ph::Vector<float>(50, 50));
}

TEST_F(SimpleButtonTest, ScriptsMakeButtons)
{
    pr::ResourceCache cache;
    wf::ScriptHost* scripts = wf::ScriptHost::Instance();
    lua_State* L = scripts->GetState();
    RegisterScriptInterface(L);
    // The checks below read globals that this script sets, so a failing script ends the test here
    // and prints the logged errors.
    ASSERT_TRUE(scripts->DoString(
        "b = CreateSimpleButton('b', 'images/missing')\n"
        "frames = b:GetTexture():GetFrames()\n"
        "caption = b:GetCaption():GetName()\n"
        "b:SetSwitchMode(true); b:SetSwitch(true); b:SetHoverState(false)\n"
        "b.hitTestBoundsOnly = true\n"
        "flags = { b:IsSwitch(), b:GetSwitch(), b:HasHoverState(), b:GetHitTestBoundsOnly() }\n"
        "b:SetTexture('images/missing', 0/0, 1, 1, 5); frames2 = b:GetTexture():GetFrames()\n"
        "b:SetActionSound('no such sound'); b:SetHoverSound('no such sound')\n"
        "got = {}\n"
        "handler = { onRight = function(self, button) got.right = button:GetName() end,\n"
        "            onDouble = function(self, button) got.double = button:GetName(); error('swallowed') end "
        "}\n"
        "b:SetRightAction('onRight', handler); b:SetDoubleAction('onDouble', handler)\n"
        "b:attachToMouse(); b:detachFromMouse()"))
        << ::testing::PrintToString(log.ErrorLines());
    const luabind::object globals = luabind::globals(L);
    // A missing image still gets its frame count from the indices: 4 at creation, and 6 after
    // SetTexture with 5 as the largest index, where 0/0 is not a number and counts as 0.
    EXPECT_EQ(luabind::object_cast<int>(globals["frames"]), 4);
    EXPECT_EQ(luabind::object_cast<int>(globals["frames2"]), 6);
    EXPECT_EQ(luabind::object_cast<std::string>(globals["caption"]), "caption:b");
    // The third flag is HasHoverState, which the script turned off. The other three were turned
    // on.
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(luabind::object_cast<bool>(globals["flags"][i]), i != 3) << i;
    EXPECT_EQ(
        LogLinesWith("SimpleButton \"b\": texture \"images/missing\" not found; the button draws nothing"),
        2u);
    EXPECT_EQ(LogLinesWith("SimpleButton \"b\": SetTexture: a frame index is not a number; 0 is used"), 1u);

    SimpleButton* b = luabind::object_cast<SimpleButton*>(globals["b"]);
    EXPECT_EQ(b->GetActionSound(), nullptr);
    EXPECT_EQ(b->GetHoverSound(), nullptr);
    // Without an image it draws nothing and is hit only by its bounds.
    b->UpdateTransform(++stamp);
    EXPECT_TRUE(Draw(b).empty());
    EXPECT_TRUE(b->HitTest(b->GetWorldBounds().origin));
    // The script had set hitTestBoundsOnly. Without it a hit needs a visible texel, and there is
    // no image to supply one.
    b->SetHitTestBoundsOnly(false);
    EXPECT_FALSE(b->HitTest(b->GetWorldBounds().origin));

    wf::InputEvent e = Event(wf::InputEventFlag::Repeat);
    b->HandleRightMouseDown(&e);
    EXPECT_TRUE(b->HandleRightMouseUp(&e));
    b->HandleLeftMouseDown(&e);
    // The Repeat flag picks the double action. Its Lua handler raises an error after storing the
    // name, yet the release still counts as handled and the error does not reach the caller.
    EXPECT_TRUE(b->HandleLeftMouseUp(&e));
    EXPECT_EQ(luabind::object_cast<std::string>(globals["got"]["right"]), "b");
    EXPECT_EQ(luabind::object_cast<std::string>(globals["got"]["double"]), "b");
}

} // namespace
