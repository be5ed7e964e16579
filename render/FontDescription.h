#pragma once
// Reader of "[ENGFONT]" font descriptions: the glyph sheet's file name and one
// rectangle with spacing per byte value.
//
//   [ENGFONT]
//   Bitmap = sheet.png
//   Char="A",51,34,18,32,-1,-1      (code quoted, or hexadecimal: Char=C0,...)
//
// Lines end with CR, LF or both; empty and unknown lines are skipped. Malformed
// "Char" lines are skipped with a log line, so a damaged file still gives every
// glyph it describes properly.
#include "foundation/String.h"

#include <cstddef>
#include <vector>

namespace pr
{

struct FontGlyphLine
{
    int code;
    int x, y, width, height;
    int pre, post;
};

struct FontDescriptionLine
{
    enum Kind
    {
        Bitmap,
        Char
    };
    Kind kind;
    ph::string bitmap;   // Bitmap lines
    FontGlyphLine glyph; // Char lines
};

// Splits and parses `text` (not NUL-terminated; `size` bytes). False when the
// first line is not exactly "[ENGFONT]". `name` only labels the log lines.
bool ParseFontDescription(const char* text, size_t size, const ph::string& name,
                          std::vector<FontDescriptionLine>& lines);

// Parses one "Char" line; false when its code or any of its six numbers is
// missing, or the code lies above 0xFF.
bool ParseFontCharLine(const ph::string& line, FontGlyphLine& glyph);

// The path of a font's glyph sheet: `bitmap` in place of the file name of the
// font `fontName` (either separator counts), whatever `bitmap` holds.
ph::string FontBitmapPath(const ph::string& fontName, const ph::string& bitmap);

} // namespace pr
