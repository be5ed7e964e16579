// String tables as the game loads them: the file read whole through the file
// system and parsed, then looked up by every name its lines could hold.
#include "foundation/FileSystem.h"
#include "foundation/StringTable.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = []
    {
        fuzz::QuietLog();
        ph::FileSystem::Instance()->SetBasePath(fuzz::Folder());
        return true;
    }();
    (void)ready;
    if (!fuzz::WriteFile(fuzz::Folder() + "table.txt", data, size))
        fuzz::Fail("cannot write the table");
    engStringTable table("table.txt");

    // Every text before a '=' on a line, blanks trimmed, as a name to look up.
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const size_t eq = text.find('=', start);
        if (eq < end)
        {
            size_t b = start, e = eq;
            while (b < e && (text[b] == ' ' || text[b] == '\t'))
                ++b;
            while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
                --e;
            if (const char* value = table.GetString(text.substr(b, e - b)))
                fuzz::Check(std::strlen(value) < 1u << 20, "a value without its terminator");
        }
        start = end + 1;
    }
    return 0;
}
