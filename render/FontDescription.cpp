/*
 * Turns the bytes of a font description into a list of bitmap and glyph entries in file order, and
 * builds the path of the glyph sheet. ParseFontDescription cuts the text into lines, checks the
 * header and picks a parser by each line's first word. The line parsers run a LineScanner from
 * left to right, and its steps report failure by returning false. A bad line costs only itself,
 * while a bad header rejects the whole text.
 */
#include "render/FontDescription.h"

#include "foundation/Log.h"

#include <cctype>
#include <climits>

namespace pr
{
namespace
{

const char kHeader[] = "[ENGFONT]";
const char kBitmapKey[] = "Bitmap";
const char kCharKey[] = "Char";
const int kMaxCode = 0xFF;

// Expects a character that isxdigit accepts; anything else gives a meaningless number. 'c' and 'C'
// both give 12.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

// A cursor over one line, with the few scanning steps the format needs.
class LineScanner
{
public:
    explicit LineScanner(const ph::string& line) : m_line(line), m_pos(0) {}

    void SkipSpaces()
    {
        while (m_pos < m_line.size() && std::isspace(static_cast<unsigned char>(m_line[m_pos])))
            ++m_pos;
    }

    bool Literal(char c)
    {
        SkipSpaces();
        if (m_pos < m_line.size() && m_line[m_pos] == c)
        {
            ++m_pos;
            return true;
        }
        return false;
    }

    // Matches at the cursor without skipping spaces and respects case, so an indented keyword
    // fails. The cursor moves only on a full match.
    bool Keyword(const char* word)
    {
        size_t i = 0;
        while (word[i])
        {
            if (m_pos + i >= m_line.size() || m_line[m_pos + i] != word[i])
                return false;
            ++i;
        }
        m_pos += i;
        return true;
    }

    // A decimal int as %d reads it: optional sign, at least one digit.
    // Values beyond int are clamped rather than wrapped.
    bool Int(int& value)
    {
        SkipSpaces();
        size_t p = m_pos;
        bool negative = false;
        if (p < m_line.size() && (m_line[p] == '-' || m_line[p] == '+'))
            negative = m_line[p++] == '-';
        if (p >= m_line.size() || !std::isdigit(static_cast<unsigned char>(m_line[p])))
            return false;
        long long v = 0;
        while (p < m_line.size() && std::isdigit(static_cast<unsigned char>(m_line[p])))
        {
            // Stops adding digits once past INT_MAX, so v cannot overflow, but the loop still
            // consumes the rest to leave the cursor behind the number. 99999999999 stops at
            // 9999999999 and is clamped to 2147483647.
            if (v <= INT_MAX)
                v = v * 10 + (m_line[p] - '0');
            ++p;
        }
        if (negative)
            v = -v;
        value = static_cast<int>(v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : v));
        m_pos = p;
        return true;
    }

    // Hexadecimal digits in either case; false without any. Long codes stay
    // above 0xFF instead of wrapping.
    bool Hex(int& value)
    {
        SkipSpaces();
        size_t p = m_pos;
        long long v = 0;
        while (p < m_line.size() && std::isxdigit(static_cast<unsigned char>(m_line[p])))
        {
            // C0 gives 12 * 16 + 0 = 192. 1000 stops growing at 256, which ParseFontCharLine then
            // rejects as above 0xFF.
            if (v <= kMaxCode)
                v = v * 16 + HexDigit(m_line[p]);
            ++p;
        }
        if (p == m_pos)
            return false;
        value = static_cast<int>(v);
        m_pos = p;
        return true;
    }

    // One word of non-space characters, as %s reads it.
    bool Word(ph::string& word)
    {
        SkipSpaces();
        size_t p = m_pos;
        while (p < m_line.size() && !std::isspace(static_cast<unsigned char>(m_line[p])))
            ++p;
        if (p == m_pos)
            return false;
        word = m_line.substr(m_pos, p - m_pos);
        m_pos = p;
        return true;
    }

    // A quoted character: "A", and """ for the quote itself.
    bool Quoted(int& code)
    {
        SkipSpaces();
        // The middle character is taken as it is, so a quoted space, comma or quote works. On a
        // mismatch the cursor stays in front of the code, which lets ParseFontCharLine try Hex
        // from the same place.
        if (m_pos + 2 >= m_line.size() || m_line[m_pos] != '"' || m_line[m_pos + 2] != '"')
            return false;
        code = static_cast<unsigned char>(m_line[m_pos + 1]);
        m_pos += 3;
        return true;
    }

private:
    // Held by reference: the line has to outlive the scanner.
    const ph::string& m_line;
    size_t m_pos;
};

bool StartsWith(const ph::string& line, const char* prefix)
{
    return line.compare(0, ph::string(prefix).size(), prefix) == 0;
}

bool ParseBitmapLine(const ph::string& line, ph::string& name)
{
    LineScanner scan(line);
    return scan.Keyword(kBitmapKey) && scan.Literal('=') && scan.Word(name);
}

} // namespace

bool ParseFontCharLine(const ph::string& line, FontGlyphLine& glyph)
{
    LineScanner scan(line);
    if (!scan.Keyword(kCharKey) || !scan.Literal('='))
        return false;
    // Filled in a local copy, so the caller's glyph is untouched when the line turns out to be
    // malformed.
    FontGlyphLine g;
    if (!scan.Quoted(g.code) && !scan.Hex(g.code))
        return false;
    if (g.code > kMaxCode)
        return false;
    // In the order the file gives them; whatever follows the sixth number is ignored.
    int* numbers[6] = {&g.x, &g.y, &g.width, &g.height, &g.pre, &g.post};
    for (int* n : numbers)
        if (!scan.Literal(',') || !scan.Int(*n))
            return false;
    glyph = g;
    return true;
}

bool ParseFontDescription(const char* text, size_t size, const ph::string& name,
                          std::vector<FontDescriptionLine>& lines)
{
    lines.clear();
    size_t pos = 0;
    int lineNumber = 0;
    bool first = true;
    while (pos < size)
    {
        size_t end = pos;
        while (end < size && text[end] != '\r' && text[end] != '\n')
            ++end;
        const ph::string line(text + pos, end - pos);
        // A CR LF pair ends one line; any further breaks are empty lines.
        pos = end;
        // "a", CR, LF, CR, LF, "b" makes three lines, the second empty. Empty lines still count,
        // so the numbers in the log match the file.
        if (pos < size && text[pos] == '\r')
            ++pos;
        if (pos < size && text[pos] == '\n')
            ++pos;
        ++lineNumber;

        if (first)
        {
            // An exact comparison: even a trailing space after the header rejects the description.
            if (line != kHeader)
                return false;
            first = false;
            continue;
        }
        if (line.empty())
            continue;
        FontDescriptionLine entry;
        if (StartsWith(line, kBitmapKey))
        {
            entry.kind = FontDescriptionLine::Bitmap;
            if (!ParseBitmapLine(line, entry.bitmap))
            {
                LOG(1) << "Font " << name << ": bitmap line " << lineNumber << " has no file name";
                continue;
            }
        }
        else if (StartsWith(line, kCharKey))
        {
            entry.kind = FontDescriptionLine::Char;
            if (!ParseFontCharLine(line, entry.glyph))
            {
                LOG(1) << "Font " << name << ": malformed glyph line " << lineNumber << " skipped";
                continue;
            }
        }
        else
            continue;
        // File order matters to Font::Load, which gives each glyph the sheet known when its entry
        // comes up.
        lines.push_back(entry);
    }
    // Still true only if there was no line at all, so an empty text fails as well.
    return !first;
}

ph::string FontBitmapPath(const ph::string& fontName, const ph::string& bitmap)
{
    // Font files are content like the scripts: a name that climbs out of the
    // font's folder, or an absolute one, is taken as the font gives it.
    ph::string relative = bitmap;
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    const size_t cut = fontName.find_last_of("/\\");
    // The font's part keeps its last separator: "fonts/menu.fnt" with "a\b.png" gives
    // "fonts/a/b.png". A font name without a folder yields the bitmap name alone.
    return (cut == ph::string::npos ? ph::string() : fontName.substr(0, cut + 1)) + relative;
}

} // namespace pr
