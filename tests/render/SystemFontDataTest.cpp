/*
 * Checks the two halves of the built-in font against each other: the text that gives each glyph
 * its cell, and the PNG sheet from which those cells are cut. The first test parses the text and
 * checks the metrics, bounds and overlaps, then a few rows word for word. The second decodes the
 * sheet and looks for ink in the same cells. Those four cells are listed in both tests, so moving
 * one of them in the data means changing each list.
 */
#include "render/SystemFontData.h"
#include "render/FontDescription.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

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
        // The map sorts by code, so its ends are the lowest and highest codes. A repeated code
        // would overwrite its entry and leave the total short of 224, which is 0xFF - 0x20 + 1;
        // size and ends together therefore prove that no code is missing.
        glyphs[l.glyph.code] = l.glyph;
    }
    ASSERT_EQ(glyphs.size(), 224u);
    EXPECT_EQ(glyphs.begin()->first, 0x20);
    EXPECT_EQ(glyphs.rbegin()->first, 0xFF);
    for (const auto& [code, g] : glyphs)
    {
        EXPECT_EQ(g.height, 32) << code;
        EXPECT_EQ(g.pre, -1) << code;
        EXPECT_EQ(g.post, -1) << code;
        // Rows start at y = 1 and lie 33 apart, a 32-pixel cell plus one pixel of gap: 'A' at 34
        // gives 33 % 33 = 0.
        EXPECT_EQ((g.y - 1) % 33, 0) << code;
        EXPECT_GE(g.x, 0) << code;
        EXPECT_LE(g.x + g.width, 512) << code;
        EXPECT_LE(g.y + g.height, 512) << code;
    }
    // Equal digit widths keep a changing number from shifting the text after it.
    for (int digit = '0'; digit <= '9'; ++digit)
        EXPECT_EQ(glyphs[digit].width, 18) << static_cast<char>(digit);
    // No two cells share a pixel.
    for (auto a = glyphs.begin(); a != glyphs.end(); ++a)
        for (auto b = std::next(a); b != glyphs.end(); ++b)
            EXPECT_FALSE(a->second.y == b->second.y && a->second.x < b->second.x + b->second.width &&
                         b->second.x < a->second.x + a->second.width)
                << a->first << " and " << b->first;

    // The four rows that text measured in this font depends on, whole.
    const std::string text(reinterpret_cast<const char*>(pr::kSystemFontDescription),
                           pr::kSystemFontDescriptionSize);
    // The raw text is compared as well, which fixes what parsing hides: quoted characters or bare
    // hex codes, and CR LF line ends.
    for (const char* row : {"Char=\"0\",233,1,18,32,-1,-1\r\n", "Char=\"A\",51,34,18,32,-1,-1\r\n",
                            "Char=C0,413,166,18,32,-1,-1\r\n", "Char=FF,291,265,16,32,-1,-1\r\n"})
        EXPECT_NE(text.find(row), std::string::npos) << row;
    const struct
    {
        int code, x, y, width;
    } rows[] = {{'0', 233, 1, 18}, {'A', 51, 34, 18}, {0xC0, 413, 166, 18}, {0xFF, 291, 265, 16}};
    for (const auto& row : rows)
    {
        const pr::FontGlyphLine& g = glyphs[row.code];
        EXPECT_EQ(std::vector<int>({g.x, g.y, g.width, g.height, g.pre, g.post}),
                  std::vector<int>({row.x, row.y, row.width, 32, -1, -1}))
            << row.code;
    }
}

TEST(SystemFontData, SheetIsWhiteWithTheShapesInAlpha)
{
    int w = 0, h = 0, n = 0;
    // The final 4 asks for RGBA output whatever the file holds, while n reports the file's own
    // channel count, so n == 4 proves that the PNG itself carries alpha.
    unsigned char* p =
        stbi_load_from_memory(pr::kSystemFontPng, static_cast<int>(pr::kSystemFontPngSize), &w, &h, &n, 4);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 512);
    EXPECT_EQ(n, 4);
    std::set<int> alphas;
    bool allWhite = true;
    for (int i = 0; i < w * h; ++i)
    {
        // Transparent pixels have to be white too, or filtering would blend a darker colour into
        // the edges of the letters.
        allWhite = allWhite && p[i * 4] == 255 && p[i * 4 + 1] == 255 && p[i * 4 + 2] == 255;
        alphas.insert(p[i * 4 + 3]);
    }
    EXPECT_TRUE(allWhite);
    EXPECT_TRUE(alphas.count(0));
    EXPECT_TRUE(alphas.count(255));
    // The shapes of the four stated glyphs lie in their stated cells.
    const struct
    {
        int x, y, width;
    } cells[] = {{233, 1, 18}, {51, 34, 18}, {413, 166, 18}, {291, 265, 16}};
    for (const auto& cell : cells)
    {
        // An empty or shifted cell would hold little or no ink; more than 20 solid pixels out of
        // 18 x 32 = 576 is a low bar that a drawn glyph clears.
        int inked = 0;
        for (int y = cell.y; y < cell.y + 32; ++y)
            for (int x = cell.x; x < cell.x + cell.width; ++x)
                inked += p[(y * w + x) * 4 + 3] > 128;
        EXPECT_GT(inked, 20) << cell.x << "," << cell.y;
    }
    stbi_image_free(p);
}

} // namespace
