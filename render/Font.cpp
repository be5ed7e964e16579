/*
 * Builds a sprite per described byte value from a glyph sheet and draws text with them. Both
 * constructors end in Load, which resets the settings, parses the description and fills the glyph,
 * spacing and height tables that measuring and drawing share. Printf and PrintfBox format into one
 * static buffer and pass it to Render; PrintfBox first breaks the lines in place and moves the
 * anchor according to the alignment. A font whose description or sheet fails to load stays usable
 * but has no glyphs, so it draws nothing.
 */
#include "render/Font.h"

#include "engine/ENG.h"
#include "foundation/DamagedFiles.h"
#include "foundation/EngineContext.h"
#include "render/FontDescription.h"
#include "render/Renderer.h"
#include "render/Sprite.h"
#include "render/Texture.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace pr
{
namespace
{

// One formatting buffer shared by every font: a formatted text is drawn before
// the next one is made.
const int kFormatBufferSize = 1024;
// The text lives only until the next Printf or PrintfBox of any font, and PrintfBox edits it in
// place.
char formatBuffer[kFormatBufferSize];

const char* FormatInto(const char* format, va_list args)
{
    if (!format)
        format = "";
    // Output beyond 1023 characters is cut off.
    std::vsnprintf(formatBuffer, kFormatBufferSize, format, args);
    formatBuffer[kFormatBufferSize - 1] = 0;
    return formatBuffer;
}

ENG* FontEngine()
{
    return EngineContext::fontEngine;
}

} // namespace

// m_glyphs() zeroes the array before Load runs. Without that, the ClearGlyphs call in Load would
// release garbage pointers.
Font::Font(const ph::string& fileName) : m_glyphs()
{
    EngineContext::fontEngine = engCreate();
    ph::string text;
    uint32_t size = 0;
    void* data = FontEngine() ? FontEngine()->Resource_Load(fileName.c_str(), &size) : nullptr;
    if (data)
    {
        text.assign(static_cast<const char*>(data), size);
        FontEngine()->Resource_Free(data);
    }
    if (!data)
        ph::ReportDamagedFile("Font", fileName, "its description cannot be read");
    // A null text makes Load set the defaults and stop. An empty but readable file goes on to the
    // parser and fails there for want of a header.
    Load(nullptr, fileName, data ? text.data() : nullptr, text.size(), false);
}

Font::Font(Texture* texture, const ph::string& name, const ph::string& text) : m_glyphs()
{
    EngineContext::fontEngine = engCreate();
    Load(texture, name, text.data(), text.size(), true);
}

Font::~Font()
{
    ClearGlyphs();
    // Matches the engCreate call that each constructor makes, so every font gives back one engine
    // reference.
    if (EngineContext::fontEngine)
        EngineContext::fontEngine->Release();
}

void Font::ClearGlyphs()
{
    for (Sprite*& glyph : m_glyphs)
    {
        if (glyph)
            glyph->Release();
        glyph = nullptr;
    }
    std::memset(m_pre, 0, sizeof m_pre);
    std::memset(m_post, 0, sizeof m_post);
    m_height = 0;
}

void Font::Load(Texture* texture, const ph::string& name, const char* text, size_t size, bool builtIn)
{
    m_scale = 1;
    m_proportion = 1;
    m_spacing = 1;
    m_rotation = 0;
    m_tracking = 0;
    m_texture = texture;
    m_z = 0.5f;
    m_blend = ENG_BLEND_ALPHA;
    m_colour = 0xFFFFFFFF;
    ClearGlyphs();
    if (!text)
        return;

    std::vector<FontDescriptionLine> lines;
    if (!ParseFontDescription(text, size, name, lines))
    {
        if (FontEngine())
            FontEngine()->System_Log("Font %s has incorrect format.", name.c_str());
        if (!builtIn)
            ph::ReportDamagedFile("Font", name, "its first line is not [ENGFONT]");
        return;
    }
    if (builtIn && !m_texture)
        return; // the sheet itself failed to load
    for (const FontDescriptionLine& line : lines)
    {
        if (line.kind == FontDescriptionLine::Bitmap)
        {
            // A texture passed in, or the sheet of an earlier Bitmap line, wins; later Bitmap
            // lines are ignored.
            if (m_texture)
                continue;
            const ph::string path = FontBitmapPath(name, line.bitmap);
            DX8Texture* sheet =
                EngineContext::renderer ? EngineContext::renderer->LoadTexture(path.c_str(), false) : nullptr;
            if (!sheet)
            {
                if (FontEngine())
                    FontEngine()->System_Log("Font %s: bitmap %s cannot be loaded.", name.c_str(),
                                             line.bitmap.c_str());
                const ph::string why = path.empty() ? ph::string("it is not a file beside the font")
                                       : EngineContext::renderer ? LastTextureError()
                                                                 : ph::string("there is no renderer");
                ph::ReportDamagedFile("Font", name,
                                      "its glyph sheet " + line.bitmap + " did not load: " + why);
                // Drops glyphs made from Char lines that stood before this Bitmap line, leaving
                // the font empty rather than half built.
                ClearGlyphs();
                return;
            }
            m_texture = ph::Pointer<Texture>(sheet, ph::Adopt);
            continue;
        }
        const FontGlyphLine& g = line.glyph;
        // When a code is described twice the last line wins, and the earlier sprite has to be
        // released here. The parser has already limited the code to 0..255, so it is a valid
        // index.
        if (m_glyphs[g.code])
            m_glyphs[g.code]->Release();
        // The sprite gets the sheet as it is at this moment, so a description must name its bitmap
        // before its characters.
        m_glyphs[g.code] = new Sprite(m_texture.get(), static_cast<float>(g.x), static_cast<float>(g.y),
                                      static_cast<float>(g.width), static_cast<float>(g.height));
        m_pre[g.code] = static_cast<float>(g.pre);
        m_post[g.code] = static_cast<float>(g.post);
        if (g.height > m_height)
            m_height = static_cast<float>(g.height);
    }
}

int Font::GlyphIndex(unsigned char c) const
{
    if (m_glyphs[c])
        return c;
    if (m_glyphs[static_cast<unsigned char>('?')])
        return '?';
    return -1;
}

float Font::RawLineWidth(const char* text) const
{
    float width = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p && *p != '\n'; ++p)
    {
        const int g = GlyphIndex(*p);
        // The same sum by which Render moves its pen, so alignment matches what is drawn. With
        // tracking 0, a glyph 18 wide with pre -1 and post -1 adds 16. Bytes with neither a glyph
        // nor a '?' to replace them add nothing.
        if (g >= 0)
            width += m_tracking + m_pre[g] + m_glyphs[g]->GetWidth() + m_post[g];
    }
    return width;
}

float Font::GetStringWidth(const char* text, bool multiLine) const
{
    if (!text)
        return 0;
    if (!multiLine)
        return RawLineWidth(text) * m_scale * m_proportion;
    float widest = 0;
    const char* line = text;
    while (*line)
    {
        const float w = RawLineWidth(line);
        if (w > widest)
            widest = w;
        while (*line && *line != '\n')
            ++line;
        // Skips a whole run of breaks at once: empty lines have no width and cannot be the widest.
        while (*line == '\r' || *line == '\n')
            ++line;
    }
    return widest * m_scale * m_proportion;
}

float Font::LineStartX(float x, int align, const char* line) const
{
    switch (align & AlignHorizontal)
    {
    case AlignRight:
        return x - GetStringWidth(line, false);
    case AlignCenter:
        // Truncated so that centring moves the text by whole units: a width of 33 shifts it by 16,
        // not 16.5.
        return x - std::trunc(GetStringWidth(line, false) * 0.5f);
    default:
        return x;
    }
}

void Font::Render(float x, float y, int align, const char* text)
{
    if (!text)
        return;
    // Truncated to keep lines on whole units: scale 1.5, height 15 and spacing 1 give 22, not
    // 22.5.
    const float lineStep = std::trunc(m_scale * m_height * m_spacing);
    const float advanceScale = m_scale * m_proportion;
    float penX = LineStartX(x, align, text);
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    {
        if (*p == '\n')
        {
            y += lineStep;
            penX = LineStartX(x, align, reinterpret_cast<const char*>(p + 1));
            continue;
        }
        const int g = GlyphIndex(*p);
        if (g < 0)
            continue;
        Sprite* glyph = m_glyphs[g];
        // For pre -1, width 18, post -1 and scale 1, a pen at 100 draws the glyph at 99 and moves
        // on to 116. The pen runs along x whatever the rotation, which is applied to each glyph by
        // itself.
        const float glyphX = penX + advanceScale * m_pre[g];
        glyph->RenderEx(glyphX, y, m_rotation, advanceScale, m_scale);
        penX = glyphX + (m_post[g] + glyph->GetWidth() + m_tracking) * advanceScale;
    }
}

void Font::Printf(float x, float y, int align, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* text = FormatInto(format, args);
    va_end(args);
    Render(x, y, align, text);
}

// Greedy wrapping that only turns spaces into line breaks, so the text never grows. Once a word
// makes its line too wide, the last space before it becomes the break. With every glyph 10 wide
// and a width of 50, "aa bb cc" keeps "aa bb" (exactly 50) and breaks before "cc", where the line
// would reach 80.
void Font::WrapToWidth(char* text, float width) const
{
    char* lineStart = text;
    char* lastSpace = nullptr;
    char* p = text;
    for (;;)
    {
        char* end = p;
        while (*end && *end != ' ' && *end != '\n')
            ++end;
        // The text is ended after this word for the measurement, then the character is put back.
        const char stop = *end;
        *end = 0;
        const bool tooWide = GetStringWidth(lineStart, true) > width;
        *end = stop;
        if (tooWide)
        {
            if (!lastSpace)
            {
                // The word starts its line: it stays whole, and the next word
                // goes below it. Only a following space is replaced.
                if (*end == ' ')
                    *end = '\n';
            }
            else
            {
                *lastSpace = '\n';
                lineStart = lastSpace + 1;
                lastSpace = nullptr;
            }
        }
        if (*end == '\n')
        {
            lineStart = end + 1;
            lastSpace = nullptr;
        }
        else if (*end == ' ')
            lastSpace = end;
        else
            return;
        p = end + 1;
    }
}

void Font::PrintfBox(float x, float y, float width, float height, int align, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char* text = const_cast<char*>(FormatInto(format, args));
    va_end(args);
    WrapToWidth(text, width);

    int lines = 1;
    for (const char* p = text; *p; ++p)
        lines += *p == '\n';

    // Render aligns each line around x, so x moves to the box's right edge or middle to match.
    switch (align & AlignHorizontal)
    {
    case AlignRight:
        x += width;
        break;
    case AlignCenter:
        x += std::trunc(width * 0.5f);
        break;
    default:
        break;
    }
    // Three lines of height 20 in a box 100 high leave 40, so AlignMiddle moves down by 20. Text
    // taller than the box gives a negative value and starts above it.
    const float spare = height - m_spacing * m_height * m_scale * lines;
    switch (align & AlignVertical)
    {
    case AlignBottom:
        y += spare;
        break;
    case AlignMiddle:
        y += std::trunc(spare * 0.5f);
        break;
    default:
        break;
    }
    Render(x, y, align, text);
}

void Font::SetColor(uint32_t colour)
{
    m_colour = colour;
    // Sprites hold their own colour, so the new one has to be passed to each glyph that exists.
    for (Sprite* glyph : m_glyphs)
        if (glyph)
            glyph->SetColor(colour);
}

} // namespace pr
