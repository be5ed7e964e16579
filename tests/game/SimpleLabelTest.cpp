/*
 * Runs text labels against a recording engine, so that measuring and drawing can be checked as
 * plain numbers. The fixture's engine feeds a two-glyph font to the resource cache, and the labels
 * look that font up by name. A label's bounds follow from a transform update, and its quads from a
 * render; both take the fixture's rising stamp. The script test goes through the shared script
 * host instead and reads its results back from Lua globals.
 */
#include "game/SimpleLabel.h"

#include "foundation/AutoreleasePool.h"
#include "foundation/LuaApi.h"
#include "framework/script/ScriptHost.h"
#include "game/ScriptRegistrations.h"
#include "render/Font.h"
#include "render/ResourceCache.h"
#include "tests/support/RenderTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// Glyphs "A" 10 wide and "B" 20 wide, both 20 tall, with no spacing.
const char kFont[] = "[ENGFONT]\n"
                     "Char=\"A\",0,0,10,20,0,0\n"
                     "Char=\"B\",10,0,20,20,0,0\n";

// Records the quads, and reads the test's font description as "test.fnt".
class FontEngine : public rendertest::RecordingEngine
{
public:
    // Serves the one font from memory. Other names give null and leave the size untouched.
    void* Resource_Load(const char* filename, uint32_t* size) override
    {
        if (std::string(filename) != "test.fnt")
            return nullptr;
        // The buffer comes from malloc because Resource_Free hands it to free. The size leaves out
        // the string's closing null byte, so the parser sees only the text.
        void* data = std::malloc(sizeof kFont - 1);
        std::memcpy(data, kFont, sizeof kFont - 1);
        *size = sizeof kFont - 1;
        return data;
    }
    void Resource_Free(void* data) override { std::free(data); }
};

// Members are destroyed in reverse order: the pool goes first and lets its labels go while the
// cache, the engine and the log still exist. Keep the pool declared after them.
class SimpleLabelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        font = cache.GetFont("test.fnt");
        // Stops a test at once if the description was not parsed; the widths expected below all
        // rest on these glyphs.
        ASSERT_TRUE(font->HasGlyph('A'));
    }

    // A label in the test font showing `text`.
    ph::Pointer<SimpleLabel> Label(const std::string& text)
    {
        // Adopt takes over the reference that new created, so the label ends with the returned
        // pointer unless a parent holds it too.
        ph::Pointer<SimpleLabel> label(new SimpleLabel("label"), ph::Adopt);
        label->SetFont("test.fnt");
        label->SetText(text);
        // Setting the text does not measure it. Without this update a caller would read bounds
        // from before the text was set.
        label->UpdateTransform(++stamp);
        return label;
    }

    // Returns the engine's own list, not a copy: the next call clears and refills it, so
    // references to quads must be taken anew after each draw.
    const std::vector<engQuad>& Draw(wf::Object* node)
    {
        engine.quads.clear();
        node->Render(++stamp);
        return engine.quads;
    }

    static float Width(const engQuad& q) { return q.v[1].x - q.v[0].x; }

    testing_support::TestLog log;
    FontEngine engine;
    pr::ResourceCache cache;
    pr::Font* font = nullptr;
    ph::AutoreleasePool pool;
    unsigned stamp = 0;
};

TEST_F(SimpleLabelTest, ANewLabelShowsItsNameInWhiteOnTransparentAtTheLeft)
{
    // No Adopt here: the pool owns the creation reference and this pointer adds its own, hence the
    // count of 2 below.
    ph::Pointer<SimpleLabel> label(CreateSimpleLabel("Title"));
    EXPECT_EQ(label->GetName(), "Title");
    EXPECT_EQ(label->GetText(), "Title");
    EXPECT_EQ(label->GetTextColor(), 0xFFFFFFFFu);
    EXPECT_EQ(label->GetBgColor(), 0u);
    EXPECT_EQ(label->GetFont(), "SystemFont");
    EXPECT_EQ(label->GetTextAlignment(), 0u);
    EXPECT_EQ(label->GetRefCount(), 2); // the pool's and this test's
}

TEST_F(SimpleLabelTest, TextIsMeasuredAtHalfScaleLineByLine)
{
    ph::Pointer<SimpleLabel> label = Label("AB");
    // At full size "AB" is 10 + 20 = 30 wide and 20 tall; half of that is 15 by 10.
    EXPECT_EQ(label->GetBounds(), ph::Rect(0, 0, 15, 10));
    // Two lines: twice the height, the width of the wider line.
    label->SetText("A\nAB");
    EXPECT_EQ(label->GetBounds(), ph::Rect(0, 0, 15, 10)); // measured at the next transform update
    label->UpdateTransform(++stamp);
    EXPECT_EQ(label->GetBounds(), ph::Rect(0, 0, 15, 20));
    // Measuring at half scale must not leave that scale behind on the font, which the cache
    // shares.
    EXPECT_EQ(font->GetScale(), 1.0f);

    // Empty text shrinks the bounds to a point that only it hits.
    label->SetXY(5, 5);
    label->SetText("");
    label->UpdateTransform(++stamp);
    EXPECT_EQ(label->GetBounds(), ph::Rect(0, 0, 0, 0));
    EXPECT_TRUE(label->HitTest(ph::Vector<float>(5, 5)));
    // With a width of 0 the left and right edges are both at x = 5, so 5 hits and 5.01 already
    // misses.
    EXPECT_FALSE(label->HitTest(ph::Vector<float>(5.01f, 5)));
    label->SetSuspended(true);
    EXPECT_FALSE(label->HitTest(ph::Vector<float>(5, 5)));
}

TEST_F(SimpleLabelTest, DrawsTheBackgroundThenTheTextAtTwiceTheMeasuredScale)
{
    ph::Pointer<SimpleLabel> label = Label("AB");
    label->SetXY(100, 50);
    // The arguments run alpha, red, green, blue, so this packs to 0x800000FF.
    label->SetBgColor(0x80, 0, 0, 0xFF);
    // Three quads: the background, then "A", then "B".
    ASSERT_EQ(Draw(label.get()).size(), 3u);
    const engQuad& bg = engine.quads[0];
    EXPECT_EQ(bg.v[0].x, 100);
    EXPECT_EQ(bg.v[0].y, 50);
    // The background covers the measured bounds, 15 by 10 from (100, 50). The text is drawn at
    // full glyph size, so "B" ends at 100 + 10 + 20 = 130, beyond the background's right edge at
    // 115.
    EXPECT_EQ(bg.v[2].x, 115);
    EXPECT_EQ(bg.v[2].y, 60);
    EXPECT_EQ(bg.v[0].col, 0x800000FFu);
    EXPECT_EQ(engine.quads[1].v[0].x, 100);
    EXPECT_EQ(engine.quads[1].v[0].y, 50);
    EXPECT_EQ(Width(engine.quads[1]), 10);
    EXPECT_EQ(engine.quads[2].v[1].x, 130);
    EXPECT_EQ(engine.quads[1].v[0].col, 0xFFFFFFFFu);

    // At font scale 0.5 the drawing matches the bounds; the element's own
    // scale multiplies the font's.
    label->SetFontScale(0.5f);
    EXPECT_EQ(Width(Draw(label.get())[1]), 5);
    label->SetScaleXY(1, 3);
    // The glyph is 10 * 0.5 * 3 = 15 wide although the x scale is 1: the larger y scale sizes the
    // glyph in both directions.
    EXPECT_EQ(Width(Draw(label.get())[1]), 15);
}

TEST_F(SimpleLabelTest, DrawingHalvesAlphaUnderAHalfOpaqueParentAndLeavesTheFontAsItWas)
{
    // Values unlike the defaults, so that a draw which reset the font, rather than restoring it,
    // would show in the checks below.
    font->SetScale(3);
    font->SetTracking(2);
    font->SetSpacing(4);
    font->SetColor(0x12345678);
    ph::Pointer<wf::Element> parent(new wf::Element(), ph::Adopt);
    parent->SetOpacity(0.5f);
    ph::Pointer<SimpleLabel> label = Label("A");
    parent->Add(label.get());
    label->SetTextColor(255, 255, 0, 0);
    label->SetBgColor(200, 0, 255, 0);
    ASSERT_EQ(Draw(parent.get()).size(), 2u);
    // Alpha 200 * 0.5 = 100, which is 0x64. For the text 255 * 0.5 = 127.5 is cut to 127, 0x7F,
    // not rounded up.
    EXPECT_EQ(engine.quads[0].v[0].col, 0x6400FF00u);
    EXPECT_EQ(engine.quads[1].v[0].col, 0x7FFF0000u);
    EXPECT_EQ(font->GetScale(), 3);
    EXPECT_EQ(font->GetTracking(), 2);
    EXPECT_EQ(font->GetSpacing(), 4);
    EXPECT_EQ(font->GetColor(), 0x12345678u);

    // Fully transparent, it still draws.
    parent->SetOpacity(0);
    ASSERT_EQ(Draw(parent.get()).size(), 2u);
    EXPECT_EQ(engine.quads[1].v[0].col, 0x00FF0000u);

    // A script's 0/0 draws as 0, and 1/0 and -1/0 as 1 and 0.
    const struct
    {
        float opacity;
        uint32_t background, text;
    } cases[] = {{NAN, 0x0000FF00, 0x00FF0000},
                 {INFINITY, 0xC800FF00, 0xFFFF0000},
                 {-INFINITY, 0x0000FF00, 0x00FF0000}};
    for (const auto& c : cases)
    {
        // The parent goes back to full opacity, since it was left at 0 and would hide what the
        // label's own opacity does.
        parent->SetOpacity(1);
        label->SetOpacity(c.opacity);
        ASSERT_EQ(Draw(parent.get()).size(), 2u) << c.opacity;
        EXPECT_EQ(engine.quads[0].v[0].col, c.background) << c.opacity;
        EXPECT_EQ(engine.quads[1].v[0].col, c.text) << c.opacity;
    }
}

TEST_F(SimpleLabelTest, AlignmentWordsAndWhereAlignedTextIsDrawn)
{
    ph::Pointer<SimpleLabel> label = Label("AB");
    struct Case
    {
        const char* horizontal;
        const char* vertical;
        unsigned alignment;
    };
    // The order matters, as an empty word leaves the previous alignment standing: the second and
    // third cases still read 5 from the first. A word in the wrong case is not ignored but counts
    // as left or top, so "Center" with "top" gives 0. The sums fit right 1, center 2, bottom 4 and
    // vertical center 8.
    for (const Case& c : {Case{"right", "bottom", 5}, Case{"center", "", 5}, Case{"", "top", 5},
                          Case{"Center", "top", 0}, Case{"center", "center", 10}, Case{"left", "Bottom", 0}})
    {
        label->SetTextAlignment(c.horizontal, c.vertical);
        EXPECT_EQ(label->GetTextAlignment(), c.alignment) << c.horizontal << "/" << c.vertical;
    }
    label->SetXY(100, 0);
    label->SetTextAlignment("right", "top");
    // Index 2 is "B" even with a transparent background, because the background quad is still
    // drawn and holds index 0.
    EXPECT_EQ(Draw(label.get())[2].v[1].x, 100); // right-aligned text ends at the anchor
    label->SetTextAlignment("center", "top");
    // The text is 30 wide when drawn, so centring on x = 100 starts it at 100 - 15 = 85.
    EXPECT_EQ(Draw(label.get())[1].v[0].x, 85);
}

TEST_F(SimpleLabelTest, ScriptsMakeLabelsAndPackColours)
{
    wf::ScriptHost* scripts = wf::ScriptHost::Instance();
    lua_State* L = scripts->GetState();
    // Base classes are registered before the classes built on them, as luabind needs a base to be
    // known when a derived class names it.
    for (void (*registration)(lua_State*) :
         {RegisterObjectLuaApi, RegisterCompositeObjectLuaApi, RegisterElementLuaApi,
          RegisterGUIElementLuaApi, RegisterEventDispatcherLuaApi, RegisterMorvexGUIElementLuaApi,
          RegisterSimpleLabelLuaApi})
        registration(L);
    ASSERT_TRUE(scripts->DoString("l = CreateSimpleLabel('lbl')\n"
                                  "l:SetFont('test.fnt'); l:SetText('A\\nB'); l:SetFontScale(2)\n"
                                  "l:SetFontTracking(1); l:SetFontSpacing(1.5)\n"
                                  "l:SetTextColor(255, 255, 0, 0); c1 = l:GetTextColor()\n"
                                  "l:SetBgColor(0, 0, 1, 256); c2 = l:GetBgColor()\n"
                                  "l:SetBgColor(-1, 0, 0, 0); c3 = l:GetBgColor()\n"
                                  "l:SetTextAlignment('center', 'bottom')\n"
                                  "l.suspended = true\n"
                                  "text = l:GetText()"))
        << ::testing::PrintToString(log.ErrorLines());
    const luabind::object globals = luabind::globals(L);
    // 0xFFFF0000. Packed colours are read as doubles because values with a high alpha do not fit a
    // signed 32-bit integer.
    EXPECT_EQ(luabind::object_cast<double>(globals["c1"]), 4294901760.0);
    // Parts are added without being clamped: 1 * 256 for green plus 256 for blue gives 512.
    // Combining them with a bitwise or would give 256.
    EXPECT_EQ(luabind::object_cast<double>(globals["c2"]), 512.0);
    EXPECT_EQ(luabind::object_cast<double>(globals["c3"]), 4278190080.0); // -1 wraps to 0xFF000000
    EXPECT_EQ(luabind::object_cast<std::string>(globals["text"]), "A\nB");
    // A borrowed pointer: the label is not retained here.
    SimpleLabel* label = luabind::object_cast<SimpleLabel*>(globals["l"]);
    EXPECT_EQ(label->GetFont(), "test.fnt");
    EXPECT_EQ(label->GetFontScale(), 2);
    EXPECT_EQ(label->GetFontTracking(), 1);
    EXPECT_EQ(label->GetFontSpacing(), 1.5f);
    EXPECT_EQ(label->GetTextAlignment(), 6u);
    EXPECT_TRUE(label->IsSuspended());
}

} // namespace
