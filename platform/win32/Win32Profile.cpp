/*
 * Reads and edits ini files as a list of raw lines, so that an edit can leave the other lines
 * alone. A read resolves the file name, loads the lines, locates the key and returns its value
 * trimmed and unquoted; the string and integer calls are both built on that one lookup. A write
 * loads and locates in the same way, changes the list and writes it all out through a temporary
 * file. Nothing is cached between calls, so each one sees the file as it is on disk at that
 * moment.
 */
#include "platform/win32/Win32Profile.h"

#include "platform/win32/Win32Files.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// Joining text and ending of all lines gives back the file's exact bytes. As loaded, only the last
// line can have an empty ending.
struct Line
{
    std::string text; // without its line ending
    std::string ending;
};

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

// Fails only when the file cannot be opened; an empty file succeeds with no lines. Binary mode
// keeps the CR and LF bytes as they are.
bool ReadLines(const std::string& path, std::vector<Line>& lines)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::string data;
    char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data.append(buffer, n);
    std::fclose(f);
    // CR, LF and CR LF all end a line: a file whose last line ends in a lone
    // CR must not glue the next line written onto it.
    size_t start = 0;
    while (start < data.size())
    {
        const size_t end = data.find_first_of("\r\n", start);
        Line line;
        if (end == std::string::npos)
        {
            line.text = data.substr(start);
            start = data.size();
        }
        else
        {
            line.text = data.substr(start, end - start);
            // At the last byte the comparison sees one character only, so a final lone CR counts
            // as an ending of size 1.
            const size_t endingSize = data.compare(end, 2, "\r\n") == 0 ? 2 : 1;
            line.ending = data.substr(end, endingSize);
            start = end + endingSize;
        }
        lines.push_back(line);
    }
    return true;
}

// The section name of a "[name]" line.
bool SectionOf(const std::string& text, std::string& name)
{
    const std::string t = Trim(text);
    if (t.size() < 2 || t[0] != '[')
        return false;
    // Whatever follows the first closing bracket is ignored: "[ Video ] ; x" names the section
    // "Video".
    const size_t close = t.find(']');
    if (close == std::string::npos)
        return false;
    name = Trim(t.substr(1, close - 1));
    return true;
}

// Splits at the first equals sign, so "path=a=b" has the value "a=b". A line ";x=1" parses too,
// with the key ";x", and thus does not match "x".
bool KeyOf(const std::string& text, std::string& key, std::string& value)
{
    const size_t eq = text.find('=');
    if (eq == std::string::npos)
        return false;
    key = Trim(text.substr(0, eq));
    value = Trim(text.substr(eq + 1));
    return true;
}

bool Same(const std::string& a, const char* b)
{
    return ::strcasecmp(a.c_str(), b) == 0;
}

std::string Unquote(const std::string& v)
{
    // The size test stops a single quote character from pairing with itself. One pair is removed,
    // and blanks inside it survive.
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
        return v.substr(1, v.size() - 2);
    return v;
}

// Finds the section's header line and the key's line (-1 when absent), and
// the last line of the section that holds a key.
struct Place
{
    int section = -1;
    int key = -1;
    // Starts at the header, so a section without entries gets its first key directly below it.
    int lastEntry = -1;
};

// Only the first section of a given name is searched, and the first of duplicate keys wins. The
// key may be null, the section may not. For "[A]", "x=1", "", "[B]" the last entry of A is index
// 1, so a new key goes in before the blank line.
Place Locate(const std::vector<Line>& lines, const char* section, const char* key)
{
    Place p;
    bool inside = false;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        std::string name;
        if (SectionOf(lines[i].text, name))
        {
            if (inside)
                break;
            if (Same(name, section))
            {
                inside = true;
                p.section = static_cast<int>(i);
                p.lastEntry = static_cast<int>(i);
            }
            continue;
        }
        if (!inside)
            continue;
        std::string k, v;
        if (KeyOf(lines[i].text, k, v))
        {
            p.lastEntry = static_cast<int>(i);
            if (key && p.key < 0 && Same(k, key))
                p.key = static_cast<int>(i);
        }
    }
    return p;
}

bool WriteLines(const std::string& path, const std::vector<Line>& lines)
{
    const std::string temp = path + ".tmp-ini";
    FILE* f = Win32CreateTemporaryFile(temp);
    if (!f)
        return false;
    bool ok = true;
    for (const Line& l : lines)
    {
        // A short write only clears the flag; the open file and the flag then go to
        // Win32ReplaceFile together.
        if (std::fwrite(l.text.data(), 1, l.text.size(), f) != l.text.size() ||
            std::fwrite(l.ending.data(), 1, l.ending.size(), f) != l.ending.size())
            ok = false;
    }
    return Win32ReplaceFile(f, ok, temp, path);
}

} // namespace

std::string Win32GetProfileString(const char* section, const char* key, const char* defaultValue,
                                  const char* fileName, bool* found)
{
    // Cleared first so that each early return below reports a missing key correctly.
    if (found)
        *found = false;
    // Windows drops trailing blanks of the default.
    std::string def = defaultValue ? defaultValue : "";
    while (!def.empty() && (def.back() == ' ' || def.back() == '\t'))
        def.pop_back();
    std::vector<Line> lines;
    if (!section || !key || !fileName || !ReadLines(Win32ResolveFileName(fileName), lines))
        return def;
    const Place p = Locate(lines, section, key);
    if (p.key < 0)
        return def;
    std::string k, v;
    KeyOf(lines[static_cast<size_t>(p.key)].text, k, v);
    if (found)
        *found = true;
    return Unquote(v);
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR result, DWORD size,
                               LPCSTR fileName)
{
    if (!result || size == 0)
        return 0;
    const std::string value = Win32GetProfileString(section, key, defaultValue, fileName);
    // One byte is kept for the terminator: "abcdef" with size 5 copies "abcd" and returns 4.
    const size_t n = value.size() < size ? value.size() : size - 1;
    std::memcpy(result, value.data(), n);
    result[n] = 0;
    return static_cast<DWORD>(n);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName)
{
    bool found = false;
    const std::string value = Win32GetProfileString(section, key, "", fileName, &found);
    if (!found)
        return static_cast<UINT>(defaultValue);
    // The default serves only a missing key. A present value without leading digits, such as
    // "abc", gives 0, and "-1" wraps to the largest UINT.
    return static_cast<UINT>(std::atoi(value.c_str()));
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName)
{
    if (!section || !fileName)
        return FALSE;
    const std::string path = Win32ResolveFileName(fileName);
    std::vector<Line> lines;
    ReadLines(path, lines); // a missing file is made
    // New lines take the ending of the file's first line, or CR LF when there is none to copy.
    std::string ending = "\r\n";
    if (!lines.empty() && !lines.front().ending.empty())
        ending = lines.front().ending;
    const Place p = Locate(lines, section, key);

    if (!key)
    {
        if (p.section < 0)
            return TRUE;
        // The header and its lines up to the next section go.
        size_t end = static_cast<size_t>(p.section) + 1;
        std::string name;
        // Comments and blank lines before the next header belong to the section and go with it.
        while (end < lines.size() && !SectionOf(lines[end].text, name))
            ++end;
        lines.erase(lines.begin() + p.section, lines.begin() + static_cast<long>(end));
        return WriteLines(path, lines) ? TRUE : FALSE;
    }
    if (!value)
    {
        if (p.key < 0)
            return TRUE;
        lines.erase(lines.begin() + p.key);
        return WriteLines(path, lines) ? TRUE : FALSE;
    }

    const std::string entry = std::string(key) + "=" + value;
    // Only the text is replaced, so the line keeps its own ending.
    if (p.key >= 0)
        lines[static_cast<size_t>(p.key)].text = entry;
    else if (p.section >= 0)
    {
        Line& last = lines[static_cast<size_t>(p.lastEntry)];
        // An entry without an ending is the file's last line; the new entry would otherwise be
        // glued onto it.
        if (last.ending.empty())
            last.ending = ending;
        // The insert may move the vector's storage, so the reference taken above must not be used
        // after it.
        lines.insert(lines.begin() + p.lastEntry + 1, Line{entry, ending});
    }
    else
    {
        if (!lines.empty() && lines.back().ending.empty())
            lines.back().ending = ending;
        lines.push_back(Line{"[" + std::string(section) + "]", ending});
        lines.push_back(Line{entry, ending});
    }
    return WriteLines(path, lines) ? TRUE : FALSE;
}
