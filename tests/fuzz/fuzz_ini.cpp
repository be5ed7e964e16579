// Ini files through the engine's own functions, as the game reads and writes
// its settings: a value written reads back, and every other key reads as it
// did before.
#include "engine/ENG_Impl.h"
#include "tests/fuzz/FuzzSupport.h"

#include <strings.h>

#include <cstring>
#include <utility>
#include <vector>

namespace
{

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

// Names as the game passes them: up to the first NUL, without blanks around.
std::string CName(const std::string& s)
{
    return Trim(s.substr(0, s.find('\0')));
}

// Every (section, key) the file's lines could name; CR, LF and CR LF end a line.
std::vector<std::pair<std::string, std::string>> Keys(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> keys;
    std::string section;
    bool inSection = false;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const std::string t = Trim(line);
        const size_t close = t.find(']');
        if (t.size() >= 2 && t[0] == '[' && close != std::string::npos)
        {
            section = CName(Trim(t.substr(1, close - 1)));
            inSection = true;
        }
        else if (inSection && line.find('=') != std::string::npos)
            keys.emplace_back(section, CName(Trim(line.substr(0, line.find('=')))));
        start = end + 1;
    }
    return keys;
}

bool Same(const std::string& a, const std::string& b)
{
    return ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ENG_Impl* eng = []
    {
        fuzz::QuietLog();
        ENG_Impl* e = static_cast<ENG_Impl*>(engCreate());
        e->System_SetStateString(ENG_APPPATH, fuzz::Folder().c_str());
        e->System_SetStateString(ENG_INIFILE, "app.ini");
        return e;
    }();
    if (!fuzz::WriteFile(fuzz::Folder() + "app.ini", data, size))
        fuzz::Fail("cannot write the ini file");
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::pair<std::string, std::string>> keys = Keys(text);

    // The key written: one the game writes, or the file's own first one.
    std::pair<std::string, std::string> target("SYSTEM", size % 2 ? "Screen_width" : "Title");
    if (size % 3 == 0 && !keys.empty() && !keys.front().first.empty() && !keys.front().second.empty())
        target = keys.front();
    std::vector<std::string> before;
    for (const auto& k : keys)
        before.push_back(eng->Ini_GetString(k.first.c_str(), k.second.c_str(), "<none>"));
    eng->Ini_GetInt(target.first.c_str(), target.second.c_str(), 0);
    eng->Ini_GetFloat(target.first.c_str(), target.second.c_str(), 0);

    eng->Ini_SetInt(target.first.c_str(), target.second.c_str(), 800);
    fuzz::Check(eng->Ini_GetInt(target.first.c_str(), target.second.c_str(), -1) == 800,
                "the value written does not read back");
    for (size_t i = 0; i < keys.size(); ++i)
    {
        if (Same(keys[i].first, target.first) && Same(keys[i].second, target.second))
            continue;
        const std::string after = eng->Ini_GetString(keys[i].first.c_str(), keys[i].second.c_str(), "<none>");
        fuzz::Check(after == before[i], "[" + keys[i].first + "] " + keys[i].second + " changed from \"" +
                                            before[i] + "\" to \"" + after + "\"");
    }
    return 0;
}
