/*
 * Draws text with fonts built from a description held in memory and checks the quads that a
 * recording engine receives, so no picture or window is needed. Quads arrive in drawing order, one
 * for each glyph drawn, and a test that draws repeatedly clears the list in between. Measured
 * widths and drawn positions are checked against the same glyph numbers, because alignment and
 * wrapping depend on the two agreeing.
 */
#include "render/Font.h"
#include "render/Sprite.h"
#include "tests/support/RenderTestSupport.h"

#include <string>

using rendertest::FakeTexture;
using rendertest::RecordingEngine;

namespace
{

// Glyphs "A" and "B" 10 wide with pre and post 1, "W" 30 wide, "?" 8 wide;
// all 20 tall.
const char kDescription[] = "[ENGFONT]\n"
                            "Char=\"A\",0,0,10,20,1,1\n"
                            "Char=42,10,0,10,20,1,1\n"
                            "Char=\"W\",20,0,30,20,0,0\n"
                            "Char=\"?\",50,0,8,20,0,0\n"
                            "Char=20,60,0,4,20,0,0\n";

// Supplies the recorder and a 128 by 32 sheet to each test. The sheet's width matters: texture
// coordinates are fractions of it, so the '?' at x 50 starts at 50/128.
class FontDrawing : public ::testing::Test
{
protected:
    // The name "test" is what the log line about an ill-formed description quotes.
    ph::Pointer<pr::Font> Make(const std::string& text = kDescription)
    {
        return ph::Pointer<pr::Font>(new pr::Font(sheet.get(), "test", text), ph::Adopt);
    }
    // Left edge and top of the glyph quad i.
    std::array<float, 2> GlyphAt(size_t i) const
    {
        return {engine->quads[i].v[0].x, engine->quads[i].v[0].y};
    }

    RecordingEngine recorder;
    RecordingEngine* engine = &recorder;
    ph::Pointer<FakeTexture> sheet{new FakeTexture(128, 32, 128, 32), ph::Adopt};
};

using Pt = std::array<float, 2>;

TEST_F(FontDrawing, WidthSumsTrackingPreGlyphAndPostTimesScale)
{
    // 'A' and 'B' each advance 1 + 10 + 1 = 12, so "AB" is 24. Tracking -2 is added for each
    // glyph, giving 20; scale 2 makes that 40 and proportion 0.5 brings it back to 20.
    auto font = Make();
    EXPECT_EQ(font->GetHeight(), 20);
    EXPECT_EQ(font->GetStringWidth("AB"), 24);
    font->SetTracking(-2);
    font->SetScale(2);
    EXPECT_EQ(font->GetStringWidth("AB"), 40);
    font->SetProportion(0.5f);
    EXPECT_EQ(font->GetStringWidth("AB"), 20);
    font->SetProportion(1);
    // Single-line stops at the first line feed; multi-line takes the widest.
    EXPECT_EQ(font->GetStringWidth("A\nWW"), 20);
    // Tracking -2 and scale 2 still apply: each 'W' counts (30 - 2) * 2 = 56, so the widest line
    // is 112. The carriage returns add no width.
    EXPECT_EQ(font->GetStringWidth("A\r\n\r\nWW", true), 2 * (2 * 28));
    EXPECT_EQ(font->GetStringWidth(""), 0);
    EXPECT_EQ(font->GetStringWidth(nullptr), 0);
}

TEST_F(FontDrawing, DrawnAdvancesEqualTheMeasuredWidth)
{
    auto font = Make();
    font->SetTracking(3);
    // The pen starts at 100 and 'A' is drawn after its pre, at 101. 'W' follows at 101 + 10 + 1 +
    // 3 = 115 and 'B' at 115 + 30 + 3 + 1 = 149. With its own width, post and tracking the pen
    // ends at 163, which is the measured width of 63.
    font->Render(100, 50, pr::Font::AlignLeft, "AWB");
    ASSERT_EQ(engine->quads.size(), 3u);
    EXPECT_EQ(GlyphAt(0), (Pt{101, 50}));
    EXPECT_EQ(GlyphAt(1), (Pt{101 + 1 + 10 + 3 + 0, 50}));
    EXPECT_EQ(GlyphAt(2), (Pt{115 + 30 + 3 + 1, 50}));
    const float end = GlyphAt(2)[0] + 10 + 1 + 3;
    EXPECT_EQ(end - 100, font->GetStringWidth("AWB"));
    EXPECT_EQ(engine->quads[1].v[1].x - engine->quads[1].v[0].x, 30);
}

TEST_F(FontDrawing, RightAndCentreAlignEachLineAndLinesStepByTheScaledHeight)
{
    auto font = Make();
    font->SetScale(1.5f);
    font->SetSpacing(1.1f);
    // Each line is measured on its own. At scale 1.5 "A" is 18 wide and starts from 182, while
    // "WW" is 90 wide and starts from 110.
    font->Render(200, 10, pr::Font::AlignRight, "A\nWW");
    ASSERT_EQ(engine->quads.size(), 3u);
    // Each line ends at x: its last glyph's right edge plus post.
    EXPECT_FLOAT_EQ(engine->quads[0].v[1].x + 1.5f, 200);
    EXPECT_FLOAT_EQ(engine->quads[2].v[1].x, 200);
    EXPECT_EQ(GlyphAt(1)[1], 10 + 33); // trunc(1.5 * 20 * 1.1)

    engine->quads.clear();
    font->SetScale(1);
    font->SetSpacing(1);
    font->Render(100, 0, pr::Font::AlignCenter, "W");
    EXPECT_EQ(GlyphAt(0)[0], 85);
    engine->quads.clear();
    font->Render(100, 0, pr::Font::AlignCenter, "A"); // width 12: pen at 94
    EXPECT_EQ(GlyphAt(0)[0], 95);
}

TEST_F(FontDrawing, MissingGlyphsDrawTheQuestionMarkOrAreSkipped)
{
    auto font = Make();
    // The literal is split because a hex escape takes in every hex digit that follows: written
    // together, \x01 and B would be the single character 0x1B.
    font->Render(0, 0, 0,
                 "A\x01"
                 "B");
    ASSERT_EQ(engine->quads.size(), 3u);
    EXPECT_EQ(engine->quads[1].v[0].tx, 50.0f / 128); // the '?' glyph
    EXPECT_EQ(GlyphAt(2)[0], 12 + 8 + 1);
    EXPECT_EQ(font->GetStringWidth("\x01"), 8);

    engine->quads.clear();
    auto noQuestion = Make("[ENGFONT]\nChar=\"A\",0,0,10,20,0,0\n");
    noQuestion->Render(0, 0, 0,
                       "\xC0"
                       "A");
    // Without a '?' glyph the unknown character draws nothing and takes no width, so 'A' stays at
    // 0.
    ASSERT_EQ(engine->quads.size(), 1u);
    EXPECT_EQ(GlyphAt(0)[0], 0);
    EXPECT_EQ(noQuestion->GetStringWidth("\xC0\xC0"), 0);
}

TEST_F(FontDrawing, PrintfCutsAtTheSharedBuffer)
{
    auto font = Make();
    // Formatting keeps the first 1023 of the 2000 letters and drops the rest without failing.
    font->Printf(0, 0, 0, "%s", std::string(2000, 'A').c_str());
    EXPECT_EQ(engine->quads.size(), 1023u);
    engine->quads.clear();
    font->Printf(0, 0, 0, "%d%s", 42, "A");
    EXPECT_EQ(engine->quads.size(), 3u); // '4' and '2' as '?'
}

TEST_F(FontDrawing, PrintfBoxWrapsWordsAndKeepsAnOverWideWordWhole)
{
    auto font = Make();
    // "AB" is 24 wide, a space 4: two words fit in 52, three do not.
    font->PrintfBox(0, 0, 52, 100, 0, "AB AB AB");
    // "AB AB" is 24 + 4 + 24 = 52 and just fits. The space inside that line is drawn as a glyph,
    // but the one where the text wraps becomes the line break and is not, which makes seven quads
    // with index 5 opening the second line.
    ASSERT_EQ(engine->quads.size(), 7u);
    EXPECT_EQ(GlyphAt(5)[1], 20);
    EXPECT_EQ(GlyphAt(5)[0], 1);
    EXPECT_EQ(GlyphAt(4)[1], 0);

    engine->quads.clear();
    font->PrintfBox(0, 0, 5, 100, 0, "WWW");
    ASSERT_EQ(engine->quads.size(), 3u);
    EXPECT_EQ(GlyphAt(2)[1], 0) << "a single over-wide word stays on its line";

    // Middle alignment: y + trunc((H - spacing * height * scale * lines) / 2).
    engine->quads.clear();
    // The box is narrower than either word, so there are two lines of 20. The space left is 101 -
    // 40 = 61, and half of it, 30.5, is cut to 30.
    font->PrintfBox(10, 10, 5, 101, pr::Font::AlignMiddle, "WWW A");
    ASSERT_EQ(engine->quads.size(), 4u);
    EXPECT_EQ(GlyphAt(0)[1], 10 + 30);
    EXPECT_EQ(GlyphAt(3)[1], 10 + 30 + 20);
    engine->quads.clear();
    font->PrintfBox(10, 10, 100, 101, pr::Font::AlignBottom | pr::Font::AlignRight, "A");
    // One line of 20 at the bottom of a box 101 high starts 81 below the box's top.
    EXPECT_EQ(GlyphAt(0)[1], 10 + 81);
    EXPECT_FLOAT_EQ(engine->quads[0].v[1].x + 1, 110);
}

TEST_F(FontDrawing, PrintfBoxLeavesTheTextsEndAlone)
{
    auto font = Make();
    // The over-wide last word is followed by the end of the text, not a space.
    font->PrintfBox(0, 0, 5, 100, 0, "WW WW");
    ASSERT_EQ(engine->quads.size(), 4u);
    EXPECT_EQ(GlyphAt(2)[1], 20);
    EXPECT_EQ(GlyphAt(3)[1], 20);
}

TEST_F(FontDrawing, SetColorTintsEveryGlyph)
{
    auto font = Make();
    font->SetColor(0x80FF8000);
    font->Render(0, 0, 0, "AW?");
    for (const engQuad& q : engine->quads)
        for (const engVertex& v : q.v)
            EXPECT_EQ(v.col, 0x80FF8000u);
}

TEST_F(FontDrawing, IllFormedDescriptionsGiveAnEmptyFontAndAnEngineLogLine)
{
    // The blank after the header spoils the whole description, so even the well-formed glyph line
    // is ignored. The font object stays usable: it measures 0 and draws nothing.
    auto font = Make("[ENGFONT] \nChar=\"A\",0,0,10,20,1,1\n");
    EXPECT_FALSE(font->HasGlyph('A'));
    EXPECT_EQ(font->GetStringWidth("A"), 0);
    font->Render(0, 0, 0, "A");
    EXPECT_TRUE(engine->quads.empty());
    ASSERT_EQ(engine->logLines.size(), 1u);
    EXPECT_EQ(engine->logLines[0], "Font test has incorrect format.");

    // A later line for the same code wins; malformed lines are skipped.
    auto later = Make("[ENGFONT]\r\nChar=\"A\",0,0,10,20,0,0\r\nChar=41,0,0,7,20,0,0\r\nChar=42,1,2\r\n");
    EXPECT_EQ(later->GetStringWidth("A"), 7);
    // 42 is the hexadecimal code of 'B', and its line has just two of the six numbers.
    EXPECT_FALSE(later->HasGlyph('B'));
}

} // namespace
