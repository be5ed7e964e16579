#pragma once
// The built-in "SystemFont": its glyph sheet (PNG) and its "[ENGFONT]"
// description, embedded by the generated SystemFontData.cpp.

namespace pr
{

extern const unsigned char kSystemFontPng[];
extern const unsigned kSystemFontPngSize;
extern const unsigned char kSystemFontDescription[];
extern const unsigned kSystemFontDescriptionSize;

} // namespace pr
