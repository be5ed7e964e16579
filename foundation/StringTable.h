#pragma once
// One table of user-visible texts, read from a "[ENGSTRINGTABLE]" file of
// name = "value" lines. The newest entry of a name wins.
#include "foundation/String.h"

#include <vector>

class engStringTable
{
public:
    // Reads the file (relative to the base folder). A missing file gives an
    // empty table; a malformed one keeps the entries before the fault.
    explicit engStringTable(const ph::string& fileName);
    engStringTable() {}

    // The value, or null when the name is unknown (names compare exactly).
    const char* GetString(const ph::string& name) const;
    void AddString(const ph::string& name, const ph::string& value);

    // Parses a whole file's text into the table; false when it is malformed.
    bool Parse(const char* text, size_t size);

private:
    struct Entry
    {
        ph::string name;
        ph::string value;
    };
    // Oldest first; lookups scan from the back.
    std::vector<Entry> m_entries;
};
