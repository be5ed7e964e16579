/*
 * Small text routines that keep no state apart from one shared empty string. The path functions
 * work by index arithmetic on the last '/' and '.', so backslashes must go through
 * ToForwardSlashes first. Number conversions use the classic locale or a digit table, which keeps
 * their results independent of the user's regional settings.
 */
#include "foundation/StringHelpers.h"

#include <cstdarg>
#include <cstdio>
#include <locale>
#include <sstream>

namespace ph
{

const ph::string& EmptyString()
{
    // Built on the first call, so it can be used even while other static objects are being
    // constructed.
    static const ph::string empty;
    return empty;
}

ph::string IntToString(int value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

int CountLines(const ph::string& text)
{
    int lines = 1;
    for (char c : text)
        if (c == '\n')
            ++lines;
    return lines;
}

void ReverseString(ph::string& text)
{
    size_t i = 0;
    size_t j = text.size();
    // Written as i + 1 < j because j - 1 would wrap for an empty text. "abc" swaps once and leaves
    // the middle byte alone.
    while (i + 1 < j)
        std::swap(text[i++], text[--j]);
}

char ToLowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoreCase(const ph::string& a, const ph::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = a.size(); i-- > 0;)
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i]))
            return false;
    return true;
}

unsigned int ParseHex(const ph::string& text)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    // Reading stops at the first character that is no hexadecimal digit, so "1Fz" gives 31; a
    // leading "0x" is accepted.
    unsigned int value = 0;
    in >> std::hex >> value;
    return value;
}

ph::string FormatHex(unsigned int value)
{
    static const char digits[] = "0123456789ABCDEF";
    ph::string text(8, '0');
    for (int i = 7; i >= 0; --i, value >>= 4)
        text[static_cast<size_t>(i)] = digits[value & 0xF];
    return text;
}

ph::string GetFileExtension(const ph::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "data.d/ball" has no extension.
    if (dot == ph::string::npos || (slash != ph::string::npos && dot < slash))
        return EmptyString();
    return path.substr(dot + 1);
}

namespace
{

// The last '/' that starts the final component; a trailing '/' is skipped over
// and reported through end, the index one past the component's last byte.
size_t LastComponentSlash(const ph::string& path, size_t& end)
{
    end = path.size();
    if (!path.empty() && path.back() == '/')
    {
        end = path.size() - 1;
        // A path of just "/" has nothing before the slash, and end - 1 would wrap. For
        // "data/tex/", end is 8 and the slash found is at 4.
        return end == 0 ? ph::string::npos : path.rfind('/', end - 1);
    }
    return path.rfind('/');
}

} // namespace

ph::string GetFileBaseName(const ph::string& path)
{
    if (path.empty())
        return EmptyString();
    size_t end = 0;
    const size_t slash = LastComponentSlash(path, end);
    const size_t start = slash == ph::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    // Only a dot inside the final component cuts the name. In "data/.cfg" the dot is at start, so
    // the base name is empty.
    if (dot != ph::string::npos && dot >= start && dot < end)
        end = dot;
    return start < end ? path.substr(start, end - start) : EmptyString();
}

ph::string GetDirectoryName(const ph::string& path)
{
    size_t end = 0;
    const size_t slash = LastComponentSlash(path, end);
    if (slash == ph::string::npos)
        return EmptyString();
    // A slash at index 0 also gives an empty text, so "/ball" and "ball" have the same directory
    // name.
    return path.substr(0, slash);
}

void ToForwardSlashes(ph::string& path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
}

std::vector<ph::string> SplitString(const ph::string& text, const ph::string& separator)
{
    std::vector<ph::string> pieces;
    // An empty separator would be found at start each time without moving it, and the loop below
    // would never end.
    if (separator.empty())
    {
        pieces.push_back(text);
        return pieces;
    }
    size_t start = 0;
    for (;;)
    {
        const size_t found = text.find(separator, start);
        if (found == ph::string::npos)
            break;
        pieces.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    // The tail is added even when empty: "a,,b" gives "a", "", "b", and "a," gives "a", "".
    pieces.push_back(text.substr(start));
    return pieces;
}

ph::string Format(const char* format, ...)
{
    // Start-up and device report lines fit the small buffer; anything longer is
    // formatted a second time into a buffer of its own size.
    char small[1024];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy, taken beforehand.
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    ph::string text;
    if (length < 0)
        text.clear();
    else if (static_cast<size_t>(length) < sizeof small)
        text.assign(small, static_cast<size_t>(length));
    else
    {
        // The length excludes the terminator, so 1023 characters still fit the small buffer and
        // 1024 do not. The extra byte holds the terminator and is cut off afterwards.
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(&text[0], text.size(), format, again);
        text.resize(static_cast<size_t>(length));
    }
    va_end(again);
    return text;
}

} // namespace ph
