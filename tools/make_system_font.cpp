// Generator of the engine's built-in "SystemFont": renders DejaVu Sans into a
// 512x512 white-on-transparent glyph sheet and writes its "[ENGFONT]"
// description, plus a C++ file that embeds both in the binary.
//
// Run by hand through tools/make_system_font.sh; the outputs are committed.
//
// With a name, a glyph height, a digit advance and a colour it makes a font of
// the game's data instead: NAME.png (the glyphs in that colour) and NAME.fnt,
// whose "Bitmap" line names the sheet beside it; nothing is embedded.
//
// Metrics the rest of the engine relies on: a glyph for every byte 0x20..0xFF
// (the bytes are Windows-1252 characters), every glyph 32 pixels tall with
// pre- and post-advance -1, rows whose top edges lie 33 pixels apart, and the
// widths that text measured in the built-in font depends on: the digits and
// 'A' (and so C0) 18 pixels wide, FF 16. Four cells are fixed: '0' at (233, 1),
// 'A' at (51, 34), C0 at (413, 166) and FF at (291, 265); the other glyphs are
// packed around them. The em is sized so that 'A' advances
// 16 pixels; the digits are tabular, each centred in a cell of that advance.
// A data font sizes its em on the digit advance it is given instead.
#include <stb_image_write.h>
#include <stb_truetype.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const int kSheetSize = 512;
int gGlyphHeight = 32;
int gRowPitch = 33; // glyph height plus a one-pixel gutter
const int kColumnGutter = 1;
const int kMargin = 1;
const int kPre = -1;
const int kPost = -1;
int gDigitAdvance = 16;
// The character whose advance sizes the em, and that advance in pixels.
unsigned gSizingChar = 'A';
int gSizingAdvance = 16;

// The cells of the built-in font that its description states: text measured
// in it and stored layouts depend on where these glyphs are.
struct PinnedCell
{
    int code, x, y;
};
const PinnedCell kPinnedCells[] = {{'0', 233, 1}, {'A', 51, 34}, {0xC0, 413, 166}, {0xFF, 291, 265}};

// Windows-1252 bytes 0x80..0x9F; 0 marks the five unassigned bytes.
const unsigned kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

unsigned CodepointOf(int byte)
{
    if (byte >= 0x80 && byte < 0xA0)
    {
        unsigned cp = kCp1252High[byte - 0x80];
        return cp ? cp : 0xFFFD;
    }
    return static_cast<unsigned>(byte);
}

std::vector<unsigned char> ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const void* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

struct Glyph
{
    int code, x, y, w;
};

std::string CharLine(const Glyph& g)
{
    std::ostringstream line;
    line << "Char=";
    if (g.code > 0x20 && g.code < 0x7F)
        line << '"' << static_cast<char>(g.code) << '"';
    else
    {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", g.code);
        line << hex;
    }
    line << ',' << g.x << ',' << g.y << ',' << g.w << ',' << gGlyphHeight << ',' << kPre << ',' << kPost;
    return line.str();
}

void AppendByteArray(std::ostringstream& out, const char* name, const unsigned char* data, size_t size)
{
    out << "extern const unsigned char " << name << "[] = {";
    for (size_t i = 0; i < size; ++i)
    {
        if (i % 16 == 0)
            out << "\n   ";
        out << ' ' << static_cast<unsigned>(data[i]) << ',';
    }
    out << "\n};\n";
    out << "extern const unsigned " << name << "Size = " << size << ";\n\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 7)
    {
        std::fprintf(stderr, "usage: %s FONT.ttf OUTPUT_DIR [NAME GLYPH_HEIGHT DIGIT_ADVANCE RRGGBB]\n",
                     argv[0]);
        return 2;
    }
    const bool dataFont = argc == 7;
    unsigned colour = 0xFFFFFF;
    std::string fontName = "SystemFont";
    if (dataFont)
    {
        fontName = argv[3];
        gGlyphHeight = std::atoi(argv[4]);
        gDigitAdvance = std::atoi(argv[5]);
        colour = static_cast<unsigned>(std::strtoul(argv[6], nullptr, 16)) & 0xFFFFFF;
        if (fontName.empty() || fontName.find('/') != std::string::npos || gGlyphHeight < 4 ||
            gGlyphHeight > 48 || gDigitAdvance < 2 || gDigitAdvance > gGlyphHeight)
        {
            std::fprintf(stderr, "bad name or sizes\n");
            return 2;
        }
        gRowPitch = gGlyphHeight + 1;
        gSizingChar = '0';
        gSizingAdvance = gDigitAdvance;
    }
    const unsigned char red = static_cast<unsigned char>(colour >> 16);
    const unsigned char green = static_cast<unsigned char>(colour >> 8);
    const unsigned char blue = static_cast<unsigned char>(colour);
    std::vector<unsigned char> ttf = ReadFile(argv[1]);
    stbtt_fontinfo font;
    if (ttf.empty() || !stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)))
    {
        std::fprintf(stderr, "cannot read font %s\n", argv[1]);
        return 1;
    }

    // Size the em so that the sizing character advances exactly gSizingAdvance pixels.
    int sizingAdvance = 0, sizingBearing = 0;
    stbtt_GetCodepointHMetrics(&font, static_cast<int>(gSizingChar), &sizingAdvance, &sizingBearing);
    const float scale = static_cast<float>(gSizingAdvance) / sizingAdvance;
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &lineGap);
    const float inkHeight = (ascent - descent) * scale;
    const int baseline = static_cast<int>(std::lround((gGlyphHeight - inkHeight) * 0.5f + ascent * scale));

    // The cells first: each glyph's width and the shift of its ink, then its
    // place on the sheet.
    struct Metrics
    {
        int cellW, shift;
    };
    std::vector<Metrics> metrics;
    for (int code = 0x20; code <= 0xFF; ++code)
    {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font, static_cast<int>(CodepointOf(code)), &advance, &bearing);
        int penAdvance = static_cast<int>(std::lround(advance * scale));
        int shift = 0; // of the ink within the cell
        if (code >= '0' && code <= '9')
        {
            shift = static_cast<int>(std::lround((gDigitAdvance - advance * scale) / 2));
            penAdvance = gDigitAdvance;
        }
        metrics.push_back(Metrics{penAdvance - kPre - kPost, shift});
    }
    const auto metricsOf = [&metrics](int code) { return metrics[static_cast<size_t>(code - 0x20)]; };

    // The built-in font's fixed cells are taken first; the other glyphs are
    // packed in byte order around them.
    std::vector<Glyph> glyphs;
    std::vector<Glyph> pinned;
    if (!dataFont)
        for (const PinnedCell& cell : kPinnedCells)
            pinned.push_back(Glyph{cell.code, cell.x, cell.y, metricsOf(cell.code).cellW});
    int penX = kMargin, rowY = kMargin;
    for (int code = 0x20; code <= 0xFF; ++code)
    {
        const int cellW = metricsOf(code).cellW;
        const Glyph* fixed = nullptr;
        for (const Glyph& p : pinned)
            if (p.code == code)
                fixed = &p;
        if (fixed)
        {
            glyphs.push_back(*fixed);
            continue;
        }
        for (bool moved = true; moved;)
        {
            moved = false;
            if (penX + cellW + kMargin > kSheetSize)
            {
                penX = kMargin;
                rowY += gRowPitch;
            }
            for (const Glyph& p : pinned)
                if (p.y == rowY && penX < p.x + p.w + kColumnGutter && p.x < penX + cellW + kColumnGutter)
                {
                    penX = p.x + p.w + kColumnGutter;
                    moved = true;
                }
        }
        if (rowY + gGlyphHeight > kSheetSize)
        {
            std::fprintf(stderr, "glyphs do not fit the sheet\n");
            return 1;
        }
        glyphs.push_back(Glyph{code, penX, rowY, cellW});
        penX += cellW + kColumnGutter;
    }

    std::vector<unsigned char> rgba(kSheetSize * kSheetSize * 4, 0);
    int lastRow = 0;
    for (const Glyph& g : glyphs)
    {
        lastRow = g.y > lastRow ? g.y : lastRow;
        const unsigned cp = CodepointOf(g.code);
        const int shift = metricsOf(g.code).shift;
        int bw = 0, bh = 0, bx = 0, by = 0;
        unsigned char* bitmap =
            stbtt_GetCodepointBitmap(&font, scale, scale, static_cast<int>(cp), &bw, &bh, &bx, &by);
        // The glyph's origin sits one pixel into its cell: the pre-advance of -1
        // puts it back on the pen.
        for (int j = 0; j < bh; ++j)
            for (int i = 0; i < bw; ++i)
            {
                const int cx = -kPre + shift + bx + i, cy = baseline + by + j;
                if (cx < 0 || cx >= g.w || cy < 0 || cy >= gGlyphHeight)
                    continue;
                unsigned char* p = &rgba[((g.y + cy) * kSheetSize + g.x + cx) * 4];
                p[0] = red;
                p[1] = green;
                p[2] = blue;
                p[3] = bitmap[j * bw + i];
            }
        stbtt_FreeBitmap(bitmap, nullptr);
    }

    // Transparent pixels keep the glyph colour too, so that linear filtering
    // at glyph edges never blends in black.
    for (size_t i = 0; i < rgba.size(); i += 4)
    {
        rgba[i] = red;
        rgba[i + 1] = green;
        rgba[i + 2] = blue;
    }

    stbi_write_png_compression_level = 9;
    std::vector<unsigned char> pngBytes;
    auto sink = [](void* context, void* data, int size)
    {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    };
    if (!stbi_write_png_to_func(sink, &pngBytes, kSheetSize, kSheetSize, 4, rgba.data(), kSheetSize * 4))
    {
        std::fprintf(stderr, "PNG encoding failed\n");
        return 1;
    }

    std::string description = "[ENGFONT]\r\n";
    if (dataFont)
        description += "Bitmap=" + fontName + ".png\r\n";
    for (const Glyph& g : glyphs)
        description += CharLine(g) + "\r\n";

    const unsigned char* png = pngBytes.data();
    const int pngSize = static_cast<int>(pngBytes.size());
    const std::string dir = argv[2];
    if (dataFont)
    {
        if (!WriteFile(dir + "/" + fontName + ".png", png, static_cast<size_t>(pngSize)) ||
            !WriteFile(dir + "/" + fontName + ".fnt", description.data(), description.size()))
        {
            std::fprintf(stderr, "cannot write into %s\n", dir.c_str());
            return 1;
        }
        std::printf("%s: %zu glyphs, PNG %d bytes\n", fontName.c_str(), glyphs.size(), pngSize);
        return 0;
    }
    std::ostringstream cpp;
    cpp << "// Generated by tools/make_system_font.sh from DejaVu Sans. Do not edit.\n"
        << "// clang-format off\n"
        << "#include \"render/SystemFontData.h\"\n\nnamespace pr\n{\n\n";
    AppendByteArray(cpp, "kSystemFontPng", png, static_cast<size_t>(pngSize));
    AppendByteArray(cpp, "kSystemFontDescription", reinterpret_cast<const unsigned char*>(description.data()),
                    description.size());
    cpp << "} // namespace pr\n";
    const std::string source = cpp.str();

    bool ok = WriteFile(dir + "/SystemFont.png", png, static_cast<size_t>(pngSize)) &&
              WriteFile(dir + "/SystemFont.fnt", description.data(), description.size()) &&
              WriteFile(dir + "/SystemFontData.cpp", source.data(), source.size());
    if (!ok)
    {
        std::fprintf(stderr, "cannot write into %s\n", dir.c_str());
        return 1;
    }
    std::printf("SystemFont: %zu glyphs, %d rows, PNG %d bytes, description %zu bytes\n", glyphs.size(),
                (lastRow - kMargin) / gRowPitch + 1, pngSize, description.size());
    return 0;
}
