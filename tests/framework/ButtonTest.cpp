/*
 * Checks a button's drawing, hit test, state frames and child text fields against a fake engine
 * that collects the quads it is given. The fixture gives the button a small strip with known
 * alpha, so tests can read positions and the shown frame from the quads. A test changes the
 * button, calls Draw or ShownFrame, and then looks at engine.quads, which each Draw empties first.
 */
#include "framework/ui/Button.h"
#include "framework/shell/InputEvent.h"
#include "framework/ui/TextField.h"
#include "tests/framework/GUIControlTestSupport.h"

using controltest::InputEngine;
using controltest::Join;
using controltest::RecordingAction;
using rendertest::FakeTexture;

namespace
{

using Pt = std::array<float, 2>;

// A 20 x 40 strip of four 20 x 10 frames on a 32 x 64 surface; in each frame
// the left half is opaque and the right half transparent.
class ButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineContext::logVerbosity = 2;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 10; ++x)
                texture->SetAlpha(x, y, 255);
        // The image goes in before the mode, since a change of mode cuts up the image held at that
        // moment. The other way round the strip would stay one 20 x 40 picture.
        button->SetTexture(strip.get());
        button->SetMode(wf::ButtonFourStates);
    }

    const std::vector<engQuad>& Draw()
    {
        // Emptied first, so the result holds this draw alone. The returned reference is to
        // engine.quads itself, so the next call changes what it shows.
        engine.quads.clear();
        button->Render(++stamp);
        return engine.quads;
    }
    // The frame shown, read from the quad's texture coordinates.
    int ShownFrame()
    {
        button->Update(0.01f);
        const std::vector<engQuad>& quads = Draw();
        // The top edge of frame 2 has ty = 20 / 64, and 20 / 64 * 64 / 10 + 0.5 = 2.5 is cut to 2.
        // The half absorbs rounding errors just below a whole number; -1 means that nothing was
        // drawn.
        return quads.empty() ? -1 : static_cast<int>(quads[0].v[0].ty * 64 / 10 + 0.5f);
    }

    testing_support::TestLog log;
    // Members are destroyed from last to first, so the button, strip and texture pointers let go
    // while the pool and the engine still exist.
    InputEngine engine;
    ph::AutoreleasePool pool;
    ph::Pointer<FakeTexture> texture{new FakeTexture(20, 40, 32, 64), ph::Adopt};
    ph::Pointer<pr::Animation> strip{new pr::Animation(1, 1, texture.get(), 0, 0, 20, 40), ph::Adopt};
    ph::Pointer<wf::Button> button{new wf::Button("ok", ""), ph::Adopt};
    unsigned stamp = 0;
};

TEST_F(ButtonTest, FourStateLayoutCentresTheButtonOnItsFrame)
{
    EXPECT_EQ(button->GetMode(), wf::ButtonFourStates);
    EXPECT_EQ(strip->GetFrames(), 4);
    EXPECT_EQ(strip->GetTextureRect(), ph::Rect(0, 0, 20, 10));
    EXPECT_EQ(strip->GetHotX(), 10);
    EXPECT_EQ(strip->GetHotY(), 5);
    EXPECT_EQ(button->GetCenter(), ph::Vector<float>(10, 5));

    button->SetXY(100, 50);
    button->SetOpacity(0.5f);
    ASSERT_EQ(Draw().size(), 1u);
    const engQuad& q = engine.quads[0];
    // The position marks the hot spot, so the first corner is (100 - 10, 50 - 5) and the opposite
    // one lies 20 x 10 further on.
    EXPECT_EQ((Pt{q.v[0].x, q.v[0].y}), (Pt{90, 45}));
    EXPECT_EQ((Pt{q.v[2].x, q.v[2].y}), (Pt{110, 55}));
    EXPECT_EQ(q.tex, texture->GetHandle());
    // Opacity changes only the top byte, the alpha: 0.5 * 255 = 127.5, cut to 127 or 0x7F.
    for (const engVertex& v : q.v)
        EXPECT_EQ(v.col, 0x7FFFFFFFu);
}

TEST_F(ButtonTest, FramesFollowTheStateAndTheHintTheHover)
{
    wf::InputEvent event;
    button->GetHint()->Show(); // overridden at the next update
    EXPECT_EQ(ShownFrame(), 0);
    EXPECT_FALSE(button->GetHint()->IsVisible());
    button->HandleMouseEntered(&event);
    EXPECT_EQ(ShownFrame(), 1);
    EXPECT_TRUE(button->GetHint()->IsVisible());
    button->HandleLeftMouseDown(&event);
    EXPECT_EQ(ShownFrame(), 2);
    // Disabling wins over hover and press: neither an exit nor a release has come yet, and still
    // frame 3 shows and the hint goes.
    button->Disable();
    EXPECT_EQ(ShownFrame(), 3);
    EXPECT_FALSE(button->GetHint()->IsVisible());
    button->Enable();
    button->HandleMouseExited(&event);
    EXPECT_EQ(ShownFrame(), 0);
}

TEST_F(ButtonTest, SetModeLaysOutOnlyOnAChange)
{
    ph::Pointer<FakeTexture> other(new FakeTexture(40, 80, 64, 128), ph::Adopt);
    ph::Pointer<pr::Animation> image(new pr::Animation(1, 1, other.get(), 0, 0, 40, 80), ph::Adopt);
    button->SetTexture(image.get());
    // The mode is four states already, so this call cuts nothing and the new image keeps its full
    // rectangle.
    button->SetMode(wf::ButtonFourStates);
    EXPECT_EQ(image->GetTextureRect(), ph::Rect(0, 0, 40, 80));
    // The whole image drawn: the corners follow the new texture at once.
    button->SetXY(0, 0);
    ASSERT_EQ(Draw().size(), 1u);
    EXPECT_EQ(engine.quads[0].v[2].x - engine.quads[0].v[0].x, 40);

    button->SetMode(wf::ButtonSingleFrame);
    EXPECT_EQ(image->GetFrames(), 1);
    EXPECT_EQ(button->GetCenter(), ph::Vector<float>(20, 40));
    button->SetMode(wf::ButtonFourStates);
    EXPECT_EQ(image->GetTextureRect(), ph::Rect(0, 0, 40, 20));
    EXPECT_EQ(button->GetCenter(), ph::Vector<float>(20, 10));
    // Another value is stored and lays nothing out.
    button->SetMode(7);
    EXPECT_EQ(button->GetMode(), 7);
    EXPECT_EQ(image->GetTextureRect(), ph::Rect(0, 0, 40, 20));
}

TEST_F(ButtonTest, HitTestFollowsTheFrameAlpha)
{
    button->SetXY(100, 50);
    button->SetAngle(static_cast<float>(M_PI)); // half a turn about the frame's centre
    Draw();
    struct Case
    {
        float x, y;
        bool hit;
    };
    // Turned over, the opaque left half lies on the right.
    const Case cases[] = {
        {105, 50, true}, {95, 50, false}, {109.5f, 45.5f, true}, {111, 50, false}, {105, 56, false}};
    // A half turn about (100, 50) takes (105, 50) to (95, 50), which is column 5 of the frame
    // starting at 90 and opaque; (95, 50) lands on column 15, transparent. The last two points lie
    // one unit outside the frame.
    for (const Case& c : cases)
        EXPECT_EQ(button->HitTest(ph::Vector<float>(c.x, c.y)), c.hit) << c.x << "," << c.y;
    // Squashed flat it covers nothing, not even its position.
    button->SetScale(0);
    Draw();
    EXPECT_FALSE(button->HitTest(ph::Vector<float>(100, 50)));
}

TEST_F(ButtonTest, WithoutAnImageNothingIsDrawnOrHit)
{
    ph::Pointer<wf::Button> plain(new wf::Button("plain", ""), ph::Adopt);
    EXPECT_EQ(plain->GetMode(), wf::ButtonSingleFrame);
    EXPECT_EQ(plain->GetTexture(), nullptr);
    ph::Pointer<wf::Button> missing(new wf::Button("missing", "nowhere/button"), ph::Adopt);
    // A name that is not found still yields a texture object and the four-state mode, so a
    // non-null texture does not mean there is something to draw.
    EXPECT_NE(missing->GetTexture(), nullptr);
    EXPECT_EQ(missing->GetMode(), wf::ButtonFourStates);
    for (wf::Button* b : {plain.get(), missing.get()})
    {
        engine.quads.clear();
        b->Update(0.01f);
        b->Render(++stamp);
        EXPECT_TRUE(engine.quads.empty()) << b->GetName();
        EXPECT_FALSE(b->HitTest(ph::Vector<float>(0, 0))) << b->GetName();
    }
    bool logged = false;
    for (const std::string& line : log.Lines())
        logged |= line.find("Button \"missing\": texture \"nowhere/button\" not found") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(ButtonTest, CaptionAndHintAreChildTextFields)
{
    EXPECT_EQ(button->GetName(), "ok");
    ASSERT_EQ(button->GetChildCount(), 2u);
    EXPECT_EQ(button->GetChildAt(0), button->GetCaption());
    EXPECT_EQ(button->GetChildAt(1), button->GetHint());
    EXPECT_TRUE(button->GetCaption()->IsVisible());
    EXPECT_FALSE(button->GetHint()->IsVisible());
    button->SetTitle("Go");
    EXPECT_EQ(button->GetTitle(), "Go");
    EXPECT_EQ(button->GetCaption()->GetText(), "Go");
    // Setting a title does not size the caption; its rectangle stays empty.
    EXPECT_EQ(button->GetCaption()->GetRect(), ph::Rect(0, 0, 0, 0));
}

TEST_F(ButtonTest, ClicksByTheControlRule)
{
    std::vector<std::string> journal;
    ph::Pointer<RecordingAction> action(new RecordingAction(&journal), ph::Adopt);
    button->SetAction(action.get());
    wf::InputEvent event;
    button->HandleMouseEntered(&event);
    button->HandleLeftMouseDown(&event);
    button->HandleLeftMouseUp(&event);
    // Entering, pressing and releasing make one click: the action runs once, not on the press and
    // again on the release.
    EXPECT_EQ(Join(journal), "action");
}

} // namespace
