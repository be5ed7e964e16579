/*
 * Feeds font description text to the parser, first as whole files and then as single glyph lines,
 * and checks what is kept, refused or logged. A whole file passes only if its first line is the
 * exact header; after that, bad lines cost only themselves. The last test joins a font's path with
 * the bitmap name found in its description. Nothing here reads a file, as all text comes from
 * literals.
 */
#include "render/FontDescription.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using pr::FontDescriptionLine;

// The name f.fnt is only a label here, and the log test below expects it in the warnings. The
// verdict goes out through ok when the caller asks for it; otherwise just the parsed lines come
// back.
std::vector<FontDescriptionLine> Parse(const std::string& text, bool* ok = nullptr)
{
    std::vector<FontDescriptionLine> lines;
    const bool valid = pr::ParseFontDescription(text.data(), text.size(), "f.fnt", lines);
    if (ok)
        *ok = valid;
    return lines;
}

TEST(FontDescription, HeaderMustBeExactlyTheFirstLine)
{
    const struct
    {
        const char* text;
        bool valid;
    } cases[] = {
        {"[ENGFONT]", true},
        {"[ENGFONT]\r\nChar=41,0,0,1,1,0,0", true},
        {"[ENGFONT] \nChar=41,0,0,1,1,0,0", false},
        {"[engfont]\n", false},
        // A blank first line is not skipped: the header must open the file.
        {"\n[ENGFONT]\n", false},
        {"\r\n[ENGFONT]\r\nChar=41,0,0,1,1,0,0", false},
        {"", false},
        {"[ENGFONT", false},
    };
    for (const auto& c : cases)
    {
        // Starts as the opposite of the expected verdict, so the check can succeed only if Parse
        // really stored a result.
        bool ok = !c.valid;
        Parse(c.text, &ok);
        EXPECT_EQ(ok, c.valid) << '"' << c.text << '"';
    }
}

TEST(FontDescription, CharLinesInEveryAcceptedSpelling)
{
    // The code is either one quoted character or a hexadecimal number: 41 and 00041 are both 'A'.
    // Quotes enclose exactly one character, so a quoted comma or a quoted quote does not end the
    // field early. Blanks around separators, a plus sign and words after the last number are
    // accepted.
    const struct
    {
        const char* line;
        int code, x, y, w, h, pre, post;
    } cases[] = {
        {"Char=\"A\",51,34,18,32,-1,-1", 'A', 51, 34, 18, 32, -1, -1},
        {"Char=\"\"\",1,2,3,4,5,6", '"', 1, 2, 3, 4, 5, 6},
        {"Char=c0,413,166,18,32,-1,-1", 0xC0, 413, 166, 18, 32, -1, -1},
        {"Char=FF,291,265,16,32,-1,-1", 0xFF, 291, 265, 16, 32, -1, -1},
        {"Char = \",\" , 7 , 8 , 9 , 10 , +1 , -2", ',', 7, 8, 9, 10, 1, -2},
        {"Char=20,1,1,10,32,-1,-1 trailing words", 0x20, 1, 1, 10, 32, -1, -1},
        {"Char=00041,0,0,1,1,0,0", 0x41, 0, 0, 1, 1, 0, 0},
    };
    for (const auto& c : cases)
    {
        pr::FontGlyphLine g{};
        ASSERT_TRUE(pr::ParseFontCharLine(c.line, g)) << c.line;
        EXPECT_EQ(g.code, c.code) << c.line;
        EXPECT_EQ(g.x, c.x) << c.line;
        EXPECT_EQ(g.y, c.y) << c.line;
        EXPECT_EQ(g.width, c.w) << c.line;
        EXPECT_EQ(g.height, c.h) << c.line;
        EXPECT_EQ(g.pre, c.pre) << c.line;
        EXPECT_EQ(g.post, c.post) << c.line;
    }
}

TEST(FontDescription, MalformedCharLinesAreRejected)
{
    // Each row breaks one rule of the format. The code must fit in 0 to 0xFF, so 100, which is 256
    // in hexadecimal, is already too large, and all six numbers after it must be present and
    // numeric.
    const char* cases[] = {
        "Char=100,0,0,1,1,0,0", // code above 0xFF
        "Char=123456789ABCDEF,0,0,1,1,0,0",
        "Char=41,0,0,1,1,0",      // a number missing
        "Char=41,0,0,1,1,0,",     // the last one empty
        "Char=41",                //
        "Char=,0,0,1,1,0,0",      // no code
        "Char=\"A,0,0,1,1,0,0",   // unclosed quote
        "Char=\"A\";0,0,1,1,0,0", // wrong separator
        "Char 41,0,0,1,1,0,0",    // no '='
        "Char=zz,0,0,1,1,0,0",
        "Char=41,x,0,1,1,0,0",
    };
    for (const char* line : cases)
    {
        pr::FontGlyphLine g{};
        EXPECT_FALSE(pr::ParseFontCharLine(line, g)) << line;
    }
}

TEST(FontDescription, LinesKeepTheirOrderAndBadOnesAreLoggedAndSkipped)
{
    testing_support::TestLog log;
    EngineContext::logVerbosity = 1;
    // The x field alone has 300 digits. The line must be dropped as one piece and still count as a
    // single line, or the numbers in the later warnings would be off.
    const std::string longLine = "Char=\"B\"," + std::string(300, '7');
    const auto lines = Parse("[ENGFONT]\r\n"
                             "\r\n"
                             "Bitmap = sheet.png\n"
                             "Char=\"A\",1,2,3,4,0,0\r"
                             "Char=41,5,6,7,8,0,0\n\n\n"
                             "Char=100,0,0,1,1,0,0\r\n"
                             "Char=42,1,1,1\r\n" +
                             longLine +
                             "\r\n"
                             "Comment = anything\n"
                             "Bitmap\n");
    // Kept are the bitmap and two glyph lines for 'A'. The parser does not merge duplicates: both
    // stay in file order, and the font built from them decides which counts. The Comment line
    // leaves no entry.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].kind, FontDescriptionLine::Bitmap);
    EXPECT_EQ(lines[0].bitmap, "sheet.png");
    EXPECT_EQ(lines[1].glyph.code, 'A');
    EXPECT_EQ(lines[1].glyph.x, 1);
    EXPECT_EQ(lines[2].glyph.code, 'A');
    EXPECT_EQ(lines[2].glyph.x, 5);
    const std::string text = log.Text();
    EXPECT_NE(text.find("WARN : Font f.fnt: malformed glyph line 8 skipped"), std::string::npos) << text;
    EXPECT_NE(text.find("malformed glyph line 9 skipped"), std::string::npos) << text;
    EXPECT_NE(text.find("malformed glyph line 10 skipped"), std::string::npos) << text;
    EXPECT_NE(text.find("WARN : Font f.fnt: bitmap line 12 has no file name"), std::string::npos) << text;
}

TEST(FontDescription, BitmapLineTakesOneWord)
{
    // The name ends at the first blank, so "b c.png" yields just "b". BitmapX is a different key
    // and adds no entry, which leaves two.
    const auto lines = Parse("[ENGFONT]\nBitmap=a.png\nBitmap   =   b c.png\nBitmapX = d.png\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].bitmap, "a.png");
    EXPECT_EQ(lines[1].bitmap, "b");
}

// The bitmap name takes the place of the font's file name, also when it
// climbs out of the font's folder or is absolute: fonts are content of the
// game, as trusted as its scripts.
TEST(FontDescription, BitmapNameTakesThePlaceOfTheFontsFileName)
{
    testing_support::TestLog log;
    // The font's path is cut after its last slash or backslash, and the folder before that is kept
    // unchanged. Backslashes in the bitmap name turn into slashes, so img\f.png beside d/f.fnt
    // becomes d/img/f.png. An absolute name is appended like any other, which gives d//tmp/f.png
    // with a folder and /tmp/f.png without one.
    const struct
    {
        const char* font;
        const char* bitmap;
        const char* path;
    } cases[] = {
        {"d/f.fnt", "f.png", "d/f.png"},
        {"f.fnt", "f.png", "f.png"},
        {"data\\fonts/sub\\f.fnt", "f.png", "data\\fonts/sub\\f.png"},
        {"data/fonts\\f.fnt", "f.png", "data/fonts\\f.png"},
        {"d/f.fnt", "img\\f.png", "d/img/f.png"},
        {"d/f.fnt", "..f.png", "d/..f.png"},
        {"data/fonts/f.fnt", "../shared/f.png", "data/fonts/../shared/f.png"},
        {"data/fonts/f.fnt", "img/../../f.png", "data/fonts/img/../../f.png"},
        {"f.fnt", "../f.png", "../f.png"},
        {"d/f.fnt", "/tmp/f.png", "d//tmp/f.png"},
        {"f.fnt", "/tmp/f.png", "/tmp/f.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pr::FontBitmapPath(c.font, c.bitmap), c.path) << c.font << " + " << c.bitmap;
    // Names that climb out of the folder are joined without an error line.
    EXPECT_EQ(log.ErrorLines(), std::vector<std::string>{});
}

} // namespace
