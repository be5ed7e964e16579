// Font descriptions as the game loads them: parsed, their glyphs built on a
// sheet, and every "Bitmap" path resolved beside the font file, where it must
// stay.
#include "render/Font.h"
#include "render/FontDescription.h"
#include "render/Texture.h"
#include "tests/fuzz/FuzzDevice.h"

#include <string>

namespace
{

// The folder must be the font name's own folder with its closing separator, since it is compared
// as a plain prefix and then cut off. An empty folder matches everything, so the whole path goes
// through the later checks.
void CheckBesideFont(const ph::string& fontName, const ph::string& folder, const ph::string& bitmap)
{
    const ph::string path = pr::FontBitmapPath(fontName, bitmap);
    // An empty path means there is no file to load, so it passes.
    if (path.empty())
        return;
    fuzz::Check(path.compare(0, folder.size(), folder) == 0, "bitmap path " + path + " leaves " + folder);
    const ph::string rest = path.substr(folder.size());
    // The second character is tested for a colon to catch drive paths such as "C:x".
    fuzz::Check(!rest.empty() && rest[0] != '/' && rest[0] != '\\' && (rest.size() < 2 || rest[1] != ':'),
                "bitmap path " + path + " is absolute");
    size_t start = 0;
    // Whole components are compared: "a/../b" gives "a", then ".." and fails, while "..a" passes.
    // After the last component, start becomes size + 1, which ends the loop.
    while (start <= rest.size())
    {
        size_t end = rest.find_first_of("/\\", start);
        if (end == ph::string::npos)
            end = rest.size();
        fuzz::Check(rest.compare(start, end - start, "..") != 0, "bitmap path " + path + " climbs out");
        start = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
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
            CheckBesideFont("data/fonts/fuzz.fnt", "data/fonts/", line.bitmap);
            CheckBesideFont("data\\fonts\\fuzz.fnt", "data\\fonts\\", line.bitmap);
            CheckBesideFont("fuzz.fnt", "", line.bitmap);
        }
        else
            fuzz::Check(line.glyph.code >= 0 && line.glyph.code <= 0xFF, "a glyph code out of range");
    }

    pr::Font* font = new pr::Font(sheet, "data/fonts/fuzz.fnt", ph::string(text, size));
    std::string all;
    // Starts at 1 because a zero would end the C string before the other 255 codes.
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    font->GetStringWidth(all.c_str());
    font->GetStringWidth("two\nlines", true);
    font->Release();
    return 0;
}
