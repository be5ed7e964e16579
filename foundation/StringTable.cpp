#include "foundation/StringTable.h"

#include "foundation/DamagedFiles.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"

#include <cstring>

namespace
{

const char Header[] = "[ENGSTRINGTABLE]";
const size_t HeaderSize = sizeof Header - 1;
// Longer names and values are cut to these lengths.
const size_t MaxNameLength = 63;
const size_t MaxValueLength = 8191;

// The file's white space, tested byte by byte: the texts are 8-bit, and the C
// classification functions are undefined for negative chars.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

class Cursor
{
public:
    Cursor(const char* text, size_t size) : m_p(text), m_end(text + size) {}

    bool AtEnd() const { return m_p >= m_end; }
    char Peek() const { return *m_p; }
    char Take() { return *m_p++; }
    void SkipBlanks()
    {
        while (!AtEnd() && IsBlank(*m_p))
            ++m_p;
    }
    // Up to and including the next line break (LF or CR).
    void SkipLine()
    {
        while (!AtEnd())
        {
            const char c = Take();
            if (c == '\n' || c == '\r')
                return;
        }
    }

private:
    const char* m_p;
    const char* m_end;
};

ph::string ReadName(Cursor& in)
{
    ph::string name;
    while (!in.AtEnd() && in.Peek() != '=' && !IsBlank(in.Peek()))
    {
        const char c = in.Take();
        if (name.size() < MaxNameLength)
            name += c;
    }
    return name;
}

// The text after the opening quote, up to the closing quote or the end. A line
// break inside the quotes joins the lines with one blank.
ph::string ReadValue(Cursor& in)
{
    ph::string value;
    auto append = [&value](char c)
    {
        if (value.size() < MaxValueLength)
            value += c;
    };
    while (!in.AtEnd())
    {
        char c = in.Take();
        if (c == '"')
            break;
        if (c == '\\')
        {
            if (in.AtEnd())
                break;
            c = in.Take();
            append(c == 'n' ? '\n' : c);
        }
        else if (c == '\n' || c == '\r')
        {
            while (!value.empty() && IsBlank(value.back()))
                value.pop_back();
            in.SkipBlanks();
            append(' ');
        }
        else
            append(c);
    }
    return value;
}

} // namespace

engStringTable::engStringTable(const ph::string& fileName)
{
    ph::IInputStream* stream = ph::FileSystem::Instance()->OpenInput(fileName);
    if (!stream)
    {
        // Every text of the game would show as its key.
        if (!fileName.empty())
            ph::ReportDamagedFile("String table", fileName, "the file is missing");
        return;
    }
    const int size = stream->GetSize();
    const char* text = size > 0 ? static_cast<const char*>(stream->GetData()) : nullptr;
    if (!Parse(text, text ? static_cast<size_t>(size) : 0))
        LOG(0) << "String table " << fileName << " has incorrect format.";
    stream->Release();
}

const char* engStringTable::GetString(const ph::string& name) const
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if (it->name == name)
            return it->value.c_str();
    return nullptr;
}

void engStringTable::AddString(const ph::string& name, const ph::string& value)
{
    m_entries.push_back(Entry{name, value});
}

bool engStringTable::Parse(const char* text, size_t size)
{
    if (!text || size < HeaderSize || std::memcmp(text, Header, HeaderSize) != 0)
        return false;
    // The byte after the header, normally its line break, is skipped unread.
    const size_t start = size > HeaderSize ? HeaderSize + 1 : HeaderSize;
    Cursor in(text + start, size - start);
    for (;;)
    {
        in.SkipBlanks();
        if (in.AtEnd())
            return true;
        if (in.Peek() == ';')
        {
            in.SkipLine();
            continue;
        }
        const ph::string name = ReadName(in);
        if (in.AtEnd())
            return true;
        in.SkipBlanks();
        if (in.AtEnd() || in.Take() != '=')
            return false;
        in.SkipBlanks();
        if (in.AtEnd() || in.Take() != '"')
            return false;
        AddString(name, ReadValue(in));
    }
}
