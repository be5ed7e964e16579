#pragma once
// The default string table, chosen by the scripts, and any number of named
// tables. Lookups never fail: a missing text comes back as a marked key.
#include "foundation/String.h"
#include "foundation/StringTable.h"

#include <map>
#include <memory>

class StringTableManager
{
public:
    static StringTableManager& Instance();

    // Replaces the default table with the file's, then adds the built-in texts,
    // which win over the file's entries of the same name.
    void SetStringTable(const ph::string& fileName);
    // The value, "$" + key when the key is missing, "$" without a default table.
    ph::string GetLocalizedString(const ph::string& key) const;
    // Loads a table without built-ins under a name, replacing one of that name.
    void SetNamedStringTable(const ph::string& fileName, const ph::string& tableName);
    // The value; "|" + table + "|$" + key when the key is missing; "$|" + table
    // + "|" when no table has that name.
    ph::string GetLocalizedStringFromTable(const ph::string& key, const ph::string& tableName) const;

private:
    StringTableManager();
    // Takes the table, then adds the built-in texts to it.
    void SetDefaultTable(engStringTable* table);

    std::map<ph::string, std::unique_ptr<engStringTable>> m_namedTables;
    std::unique_ptr<engStringTable> m_defaultTable;
};
