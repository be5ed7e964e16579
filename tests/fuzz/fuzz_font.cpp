// Font descriptions as the game loads them: parsed, their glyphs built on a
// sheet, and every "Bitmap" name taken in the font file's folder.
#include "render/Font.h"
#include "render/FontDescription.h"
#include "render/Texture.h"
#include "tests/fuzz/FuzzDevice.h"

#include <string>

namespace
{

// The folder must stay exactly as the font name spells it, while backslashes in the bitmap name
// become '/': font "data\fonts\fuzz.fnt" with bitmap "sub\a.png" must give "data\fonts\sub/a.png".
void CheckInFontFolder(const ph::string& fontName, const ph::string& folder, const ph::string& bitmap)
{
    ph::string name = bitmap;
    for (char& c : name)
        if (c == '\\')
            c = '/';
    const ph::string path = pr::FontBitmapPath(fontName, bitmap);
    fuzz::Check(path == folder + name, "bitmap path " + path + " is not the bitmap's name in " + folder);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Made on the first input and kept for the whole process, so later inputs skip the device
    // set-up and build their fonts on the same sheet.
    static pr::DX8Texture* sheet = []
    {
        fuzz::QuietLog();
        return new pr::DX8Texture(256, 256, fuzz::RecordingDevice());
    }();
    const char* text = reinterpret_cast<const char*>(data);
    std::vector<pr::FontDescriptionLine> lines;
    pr::ParseFontDescription(text, size, "fuzz.fnt", lines);
    for (const pr::FontDescriptionLine& line : lines)
    {
        if (line.kind == pr::FontDescriptionLine::Bitmap)
        {
            CheckInFontFolder("data/fonts/fuzz.fnt", "data/fonts/", line.bitmap);
            CheckInFontFolder("data\\fonts\\fuzz.fnt", "data\\fonts\\", line.bitmap);
            // With no folder in the font name, the path must be the bitmap name alone.
            CheckInFontFolder("fuzz.fnt", "", line.bitmap);
        }
        else
            fuzz::Check(line.glyph.code >= 0 && line.glyph.code <= 0xFF, "a glyph code out of range");
    }

    pr::Font* font = new pr::Font(sheet, "data/fonts/fuzz.fnt", ph::string(text, size));
    std::string all;
    // Starts at 1 because a zero byte would end the C string early; the int counter can reach 256,
    // so code 255 is included.
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    font->GetStringWidth(all.c_str());
    font->GetStringWidth("two\nlines", true);
    font->Release();
    return 0;
}
