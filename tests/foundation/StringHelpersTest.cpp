/*
 * Pins down the edge cases of the free string functions: path splitting, separators, case folding,
 * number conversion and formatting. The functions share no state, so each test stands alone and
 * mostly compares literal inputs with literal results.
 */
#include "foundation/StringHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct PathCase
{
    const char* path;
    const char* baseName;
    const char* directory;
    const char* extension;
};

TEST(StringHelpers, PathPieces)
{
    // One trailing slash is dropped before splitting, so "data/tex/" names the folder "tex" inside
    // "data". The extension starts after the last dot of the final piece: "a.b.c" gives "a.b" and
    // "c".
    const PathCase cases[] = {
        {"data/ball.png", "ball", "data", "png"},
        {"data/a.b.c", "a.b", "data", "c"},
        {"data/tex/", "tex", "data", ""},
        {"data/tex/ball.png", "ball", "data/tex", "png"},
        {"ball", "ball", "", ""},
        {"ball.png", "ball", "", "png"},
        {"x.rgb.jpg", "x.rgb", "", "jpg"},
        {"", "", "", ""},
        {"/", "", "", ""},
        {"tex/", "tex", "", ""},
        {"/ball", "ball", "", ""},
        // A dot in a folder name is not the file's extension.
        {"data/tex.v2/ball", "ball", "data/tex.v2", ""},
        {"a/b.", "b", "a", ""},
    };
    for (const PathCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ph::GetFileBaseName(c.path), c.baseName);
        EXPECT_EQ(ph::GetDirectoryName(c.path), c.directory);
        EXPECT_EQ(ph::GetFileExtension(c.path), c.extension);
    }
}

TEST(StringHelpers, SplitKeepsEmptyPiecesAndAdvancesByTheWholeSeparator)
{
    typedef std::vector<std::string> V;
    // Three separators give four or more pieces, one more than their number, with empty ones kept
    // at both ends.
    EXPECT_EQ(ph::SplitString(",a,,b,", ","), (V{"", "a", "", "b", ""}));
    EXPECT_EQ(ph::SplitString("", ","), (V{""}));
    EXPECT_EQ(ph::SplitString("one two", " "), (V{"one", "two"}));
    EXPECT_EQ(ph::SplitString("a--b", "--"), (V{"a", "b"}));
    // Matching runs from the left: the first two dashes are the separator and the third stays with
    // the next piece.
    EXPECT_EQ(ph::SplitString("a---b", "--"), (V{"a", "-b"}));
    EXPECT_EQ(ph::SplitString("l1\nl2\n", "\n"), (V{"l1", "l2", ""}));
    // An empty separator splits nothing.
    EXPECT_EQ(ph::SplitString("abc", ""), (V{"abc"}));
}

TEST(StringHelpers, CaseCountsAndReversal)
{
    EXPECT_TRUE(ph::EqualsIgnoreCase("Abc", "aBC"));
    EXPECT_FALSE(ph::EqualsIgnoreCase("abc", "abcd"));
    EXPECT_FALSE(ph::EqualsIgnoreCase("abc", "abd"));
    // Bytes above 0x7F compare exactly and never reach tolower as negative values.
    EXPECT_TRUE(ph::EqualsIgnoreCase("\xC4\xE9X", "\xC4\xE9x"));
    // These two bytes are an upper and lower case pair in Latin-1, but only ASCII letters are
    // folded.
    EXPECT_FALSE(ph::EqualsIgnoreCase("\xC4", "\xE4"));

    // The result is the number of newlines plus one, so even an empty text has one line.
    EXPECT_EQ(ph::CountLines(""), 1);
    EXPECT_EQ(ph::CountLines("a\nb"), 2);
    EXPECT_EQ(ph::CountLines("a\n"), 2);

    // Odd and even lengths, with and without a middle character.
    for (std::string s : {"", "a", "ab", "abc", "abcd"})
    {
        std::string r = s;
        ph::ReverseString(r);
        EXPECT_EQ(r, std::string(s.rbegin(), s.rend()));
    }

    std::string path = "a\\b\\c/d";
    ph::ToForwardSlashes(path);
    EXPECT_EQ(path, "a/b/c/d");
}

TEST(StringHelpers, NumbersAndHex)
{
    EXPECT_EQ(ph::IntToString(0), "0");
    EXPECT_EQ(ph::IntToString(-42), "-42");
    EXPECT_EQ(ph::IntToString(1234567), "1234567");
    EXPECT_EQ(ph::FormatHex(255), "000000FF");
    EXPECT_EQ(ph::FormatHex(0xDEADBEEF), "DEADBEEF");
    EXPECT_EQ(ph::ParseHex("ff"), 255u);
    EXPECT_EQ(ph::ParseHex("0x1F"), 31u);
    EXPECT_EQ(ph::ParseHex(" 1a"), 26u);
    // Parsing stops at the first character that is not a hex digit. If there were no digits before
    // it, the result is 0, the same as for a real zero.
    EXPECT_EQ(ph::ParseHex("12zz"), 0x12u);
    EXPECT_EQ(ph::ParseHex("zz"), 0u);
    EXPECT_EQ(ph::ParseHex(""), 0u);
    EXPECT_EQ(ph::ParseHex("FFFFFFFF"), 0xFFFFFFFFu);
}

TEST(StringHelpers, FormatHasNoLengthLimit)
{
    EXPECT_EQ(ph::Format("Date: %02d.%02d.%d", 3, 7, 2009), "Date: 03.07.2009");
    const std::string big(5000, 'x');
    const std::string text = ph::Format("<%s>", big.c_str());
    EXPECT_EQ(text, "<" + big + ">");
    // With its ending zero this text fills 1024 bytes exactly, the edge where a fixed buffer would
    // be off by one.
    const std::string exact(1023, 'y');
    EXPECT_EQ(ph::Format("%s", exact.c_str()), exact);
    EXPECT_EQ(ph::Format("%s", ""), "");
}

TEST(StringHelpers, EmptyStringIsEmptyAndShared)
{
    EXPECT_TRUE(ph::EmptyString().empty());
    // Compares addresses: each call must return the same object, so a reference to it stays valid.
    EXPECT_EQ(&ph::EmptyString(), &ph::EmptyString());
}

} // namespace
