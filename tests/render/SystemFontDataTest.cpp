/*
 * Checks the built-in font's two embedded parts, which have to agree: a text description parsed
 * into glyph records, and a PNG sheet decoded in memory. Each test reads its own part afresh and
 * shares no state with the other. The glyph rectangles are held inside 512 by 512, the size the
 * second test demands of the sheet.
 */
#include "render/SystemFontData.h"
#include "render/FontDescription.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <map>
#include <set>

namespace
{

// The built-in font's metrics that the console, labels and text fields rely on.
TEST(SystemFontData, DescriptionHasEveryByteWithTheSharedMetrics)
{
    std::vector<pr::FontDescriptionLine> lines;
    ASSERT_TRUE(pr::ParseFontDescription(reinterpret_cast<const char*>(pr::kSystemFontDescription),
                                         pr::kSystemFontDescriptionSize, "SystemFont", lines));
    std::map<int, pr::FontGlyphLine> glyphs;
    for (const auto& l : lines)
    {
        ASSERT_EQ(l.kind, pr::FontDescriptionLine::Char) << "the built-in font names no bitmap";
        glyphs[l.glyph.code] = l.glyph;
    }
    // The map keeps one entry per code, and 0x20 to 0xFF is 256 - 32 = 224 codes, so this count
    // and the two end checks leave no gap.
    ASSERT_EQ(glyphs.size(), 224u);
    EXPECT_EQ(glyphs.begin()->first, 0x20);
    EXPECT_EQ(glyphs.rbegin()->first, 0xFF);
    for (const auto& [code, g] : glyphs)
    {
        EXPECT_EQ(g.height, 32) << code;
        EXPECT_EQ(g.pre, -1) << code;
        EXPECT_EQ(g.post, -1) << code;
        // Glyph rows start at y = 1, 34, 67 and so on, so 32-pixel glyphs leave one free line
        // between rows.
        EXPECT_EQ((g.y - 1) % 33, 0) << code;
        EXPECT_GE(g.x, 0) << code;
        EXPECT_LE(g.x + g.width, 512) << code;
        EXPECT_LE(g.y + g.height, 512) << code;
    }
    for (int digit = '0'; digit <= '9'; ++digit)
        EXPECT_EQ(glyphs[digit].width, 18) << static_cast<char>(digit);
    // The widths that text measured in this font depends on.
    EXPECT_EQ(glyphs['A'].width, 18);
    EXPECT_EQ(glyphs[0xC0].width, 18);
    EXPECT_EQ(glyphs[0xFF].width, 16);
}

TEST(SystemFontData, SheetIsWhiteWithTheShapesInAlpha)
{
    int w = 0, h = 0, n = 0;
    unsigned char* p =
        stbi_load_from_memory(pr::kSystemFontPng, static_cast<int>(pr::kSystemFontPngSize), &w, &h, &n, 4);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 512);
    // stb_image reports the channels stored in the file here, not the four requested, so this
    // proves the PNG itself carries alpha.
    EXPECT_EQ(n, 4);
    std::set<int> alphas;
    bool allWhite = true;
    for (int i = 0; i < w * h; ++i)
    {
        allWhite = allWhite && p[i * 4] == 255 && p[i * 4 + 1] == 255 && p[i * 4 + 2] == 255;
        alphas.insert(p[i * 4 + 3]);
    }
    EXPECT_TRUE(allWhite);
    EXPECT_TRUE(alphas.count(0));
    EXPECT_TRUE(alphas.count(255));
    stbi_image_free(p);
}

} // namespace
