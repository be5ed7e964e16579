/*
 * Drives the list view through selection, layout, mouse releases and drawing. The base fixture
 * fills a list with four rows and stands in for the host that supplies the mouse position; its
 * list has no font, so the rows have no height. The derived fixture adds the system font and one
 * update and render, after which row positions can be worked out from the font height. Drawing is
 * checked through the quads the engine records.
 */
#include "framework/ui/ListView.h"
#include "framework/shell/InputEvent.h"
#include "render/RenderContext.h"
#include "tests/framework/GUIControlTestSupport.h"

using controltest::InputEngine;
using controltest::Join;
using controltest::RecordingAction;

namespace
{

// The application's mouse, which the list reads in place of the event's.
class MouseHost : public wf::ControlHost
{
public:
    // The current host is shared state, so it is installed for the life of this object and cleared
    // before the object goes away.
    MouseHost() { wf::ControlHost::Set(this); }
    ~MouseHost() override { wf::ControlHost::Set(nullptr); }
    ph::Vector<float> GetMousePosition() override { return mouse; }
    void BeginMouseTracking(wf::InvocationArg<ph::Vector<float>>*,
                            wf::InvocationArg<ph::Vector<float>>*) override
    {
    }
    ph::Vector<float> mouse;
};

class ListViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineContext::logVerbosity = 2;
        // Ids start at 1, one above the position: gamma has id 3 and position 2. The repeated
        // beta, at positions 1 and 3, shows which match a search by text takes.
        for (const char* text : {"alpha", "beta", "gamma", "beta"})
            list->AddItem(text, ++ids);
    }

    // A release with the application's mouse at (x, y); the event is elsewhere.
    void ReleaseAt(float x, float y)
    {
        host.mouse = ph::Vector<float>(x, y);
        wf::InputEvent event(ph::Vector<float>(-1000, -1000), 0, wf::InputEventType::LeftMouseUp, 1, 0, 0);
        EXPECT_TRUE(list->HandleLeftMouseUp(&event));
    }

    InputEngine engine;
    ph::AutoreleasePool pool;
    MouseHost host;
    ph::Pointer<wf::ListView> list{new wf::ListView(), ph::Adopt};
    int ids = 0;
};

TEST_F(ListViewTest, ItemsAndSelectionByTextIdAndPosition)
{
    // Empty text adds no row, so id 99 is unknown when it is selected further down.
    list->AddItem("", 99);
    EXPECT_EQ(list->GetItemCount(), 4u);
    EXPECT_EQ(list->GetSelectedPos(), -1);
    EXPECT_EQ(list->GetSelectedItem(), "");
    list->SelectItem("beta");
    EXPECT_EQ(list->GetSelectedPos(), 1); // the upper of the two
    list->SelectItem(3);
    EXPECT_EQ(list->GetSelectedItem(), "gamma");
    list->SelectItem("delta");
    list->SelectItem(99);
    EXPECT_EQ(list->GetSelectedPos(), 2);
    // With four rows the valid positions are 0 to 3. Anything else, -1 included, keeps the current
    // selection, so this call can't clear it.
    for (int ignored : {-1, 4, 100})
        list->SetSelectedPos(ignored);
    EXPECT_EQ(list->GetSelectedPos(), 2);
    list->SetSelectedPos(3);
    EXPECT_EQ(list->GetSelectedPos(), 3);
    list->RemoveAllItems();
    EXPECT_EQ(list->GetSelectedPos(), -1);
    EXPECT_EQ(list->GetItemCount(), 0u);
    EXPECT_EQ(list->GetSelectionColor(), 0x64646464u);
}

TEST_F(ListViewTest, WithoutAFontTheRowsHaveNoHeightAndClicksSelectNothing)
{
    list->SetRect(0, 0, 100, 50);
    list->Update(0.01f);
    // Update sets the height to rows times line height, here 4 * 0, and drops the 50 given above.
    // An empty list gets a height of 1 instead.
    EXPECT_EQ(list->GetLineHeight(), 0.0f);
    EXPECT_EQ(list->GetRect(), ph::Rect(0, 0, 100, 0));
    list->Render(1);
    ReleaseAt(50, 0);
    EXPECT_EQ(list->GetSelectedPos(), -1);
    list->RemoveAllItems();
    list->Update(0.01f);
    EXPECT_EQ(list->GetRect().size.y, 1.0f);
}

// With the built-in font: rows one font height each.
class ListViewFontTest : public ListViewTest
{
protected:
    void SetUp() override
    {
        ListViewTest::SetUp();
        ASSERT_TRUE(fonts.Open()) << SDL_GetError();
        EngineContext::defaultRenderContext = &context;
        list->SetAttribute("Font name", ph::string("SystemFont"));
        h = fonts.font->GetHeight();
        ASSERT_GT(h, 0.0f);
        list->SetRect(10, 20, 100, 999);
        list->Update(0.01f);
        list->Render(++stamp);
    }
    // The default context is a member of this fixture, so the pointer must be cleared before the
    // members are destroyed.
    void TearDown() override { EngineContext::defaultRenderContext = nullptr; }

    controltest::SystemFontCache fonts;
    pr::RenderContext context;
    float h = 0;
    unsigned stamp = 0;
};

TEST_F(ListViewFontTest, LayoutFollowsTheRowsAndTheFontSize)
{
    EXPECT_EQ(list->GetRect(), ph::Rect(10, 20, 100, 4 * h));
    list->SetAttribute("Font size", 2.0f);
    EXPECT_EQ(list->GetLineHeight(), 2 * h);
    EXPECT_EQ(list->GetRect().size.y, 4 * h); // until the next update
    list->Update(0.01f);
    EXPECT_EQ(list->GetRect(), ph::Rect(10, 20, 100, 8 * h));
}

TEST_F(ListViewFontTest, ReleaseSelectsTheRowUnderTheApplicationsMouse)
{
    std::vector<std::string> journal;
    ph::Pointer<RecordingAction> action(new RecordingAction(&journal), ph::Adopt);
    action->then = [&](wf::GUIControl*) { journal.push_back("sees " + list->GetSelectedItem()); };
    list->SetAction(action.get());

    // The row is the distance below the top divided by the line height: 2.5 * h / h gives 2.5,
    // hence row 2.
    ReleaseAt(50, 20 + 2.5f * h);
    EXPECT_EQ(list->GetSelectedPos(), 2);
    // The bottom edge maps past the last row: nothing changes.
    ReleaseAt(50, 20 + 4 * h);
    EXPECT_EQ(list->GetSelectedPos(), 2);
    // The list spans x from 10 to 110, so 111 misses although the height would match row 0.
    ReleaseAt(111, 20 + 0.5f * h);
    EXPECT_EQ(list->GetSelectedPos(), 2);
    EXPECT_TRUE(journal.empty()); // no press came first

    // A press then a release clicks, and the action sees the new selection.
    wf::InputEvent event;
    list->HandleLeftMouseDown(&event);
    ReleaseAt(50, 20 + 0.5f * h);
    EXPECT_EQ(Join(journal), "action, sees alpha");

    // Disabled: the selection still moves, no click.
    journal.clear();
    list->Disable();
    list->HandleLeftMouseDown(&event);
    ReleaseAt(50, 20 + 1.5f * h);
    EXPECT_EQ(list->GetSelectedPos(), 1);
    EXPECT_TRUE(journal.empty());

    // Clipped: only the part inside the clip rectangle selects.
    list->SetClippingRect(0, 0, 200, static_cast<int>(20 + 2 * h));
    // This point lies within row 3 but below the clip's bottom at about 20 + 2 * h, so row 1 stays
    // selected.
    ReleaseAt(50, 20 + 3.5f * h);
    EXPECT_EQ(list->GetSelectedPos(), 1);
    ReleaseAt(50, 20 + 0.5f * h);
    EXPECT_EQ(list->GetSelectedPos(), 0);
}

TEST_F(ListViewFontTest, DrawsRowsAndTheSelectionFillAndKeepsTheFontState)
{
    fonts.font->SetColor(0xFF336699);
    list->SelectItem("beta");
    list->SetSelectionColor(0x80FF0000);
    list->SetOpacity(0.5f);
    engine.quads.clear();
    list->Render(++stamp);
    // One fill, then glyphs; the fill covers the selected row.
    ASSERT_GT(engine.quads.size(), 1u);
    size_t fills = 0;
    for (const engQuad& q : engine.quads)
        if (q.tex == nullptr)
        {
            ++fills;
            // Opacity scales the alpha alone: 0x80 is 128, and half of it is 64, or 0x40. For the
            // glyphs, half of 255 is cut to 127, or 0x7F.
            EXPECT_EQ(q.v[0].col, 0x40FF0000u);
            EXPECT_EQ(q.v[0].y, 20 + h);
            EXPECT_EQ(q.v[2].y, 20 + 2 * h);
        }
        else
            EXPECT_EQ(q.v[0].col, 0x7FFFFFFFu);
    EXPECT_EQ(fills, 1u);
    EXPECT_EQ(fonts.font->GetColor(), 0xFF336699u);
    EXPECT_EQ(fonts.font->GetScale(), 1.0f);

    // A selection image replaces the fill, its hot spot on the row's bottom edge.
    ph::Pointer<rendertest::FakeTexture> texture(new rendertest::FakeTexture(8, 4, 8, 4), ph::Adopt);
    ph::Pointer<pr::Animation> image(new pr::Animation(1, 1, texture.get(), 0, 0, 8, 4), ph::Adopt);
    list->SetSelectionAnimation(image.get());
    engine.quads.clear();
    list->Render(++stamp);
    const engQuad& last = engine.quads.back();
    EXPECT_EQ(last.tex, texture->GetHandle());
    // The list's centre is at 10 + 100 / 2 = 60. The hot spot lies 4 right of and 2 below the
    // picture's corner, and row 1 ends at 20 + 2 * h.
    EXPECT_EQ(last.v[0].x, 60 - 4);
    EXPECT_EQ(last.v[0].y, 20 + 2 * h - 2);
    for (const engQuad& q : engine.quads)
        EXPECT_NE(q.tex, nullptr);
}

} // namespace
