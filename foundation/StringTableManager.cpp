/*
 * Answers text lookups from one default table and a set of named ones, and turns a miss into a
 * visible marked key. The constructor and SetStringTable both hand a fresh table to
 * SetDefaultTable, which owns it from then on and adds the built-in texts. Named tables hold their
 * file's entries alone and are replaced whole.
 */
#include "foundation/StringTableManager.h"

namespace
{

struct BuiltInText
{
    const char* key;
    const char* text;
};

// The program's own system messages, present in every default table.
const BuiltInText BuiltInTexts[] = {
    {"NO_SOUND_CARD", "Sound card not detected. The game will continue without audio."},
    {"WARNING", "Warning!"},
    {"FORCING_FULLSCREEN", "Your screen resolution is not supported for windowed game mode.\nGame will be "
                           "automatically switched to "
                           "full screen."},
    {"CANNOT_SWITCH_WINDOWED",
     "The game cannot be switched to windowed mode\nbecause your screen resolution is not supported."},
};

const char MissingMarker[] = "$";

} // namespace

StringTableManager& StringTableManager::Instance()
{
    static StringTableManager instance;
    return instance;
}

StringTableManager::StringTableManager()
{
    // Until a script chooses a file the default table holds the built-in texts
    // only. No file is asked for: a file without a name would be reported
    // missing at every start.
    SetDefaultTable(new engStringTable());
}

void StringTableManager::SetStringTable(const ph::string& fileName)
{
    // The old table goes before the new file is read, so the two are never held together.
    m_defaultTable.reset();
    SetDefaultTable(new engStringTable(fileName));
}

void StringTableManager::SetDefaultTable(engStringTable* table)
{
    m_defaultTable.reset(table);
    // Added after the file's entries because lookups scan from the newest: with a WARNING of its
    // own in the file, the key still reads "Warning!".
    for (const BuiltInText& builtIn : BuiltInTexts)
        m_defaultTable->AddString(builtIn.key, builtIn.text);
}

ph::string StringTableManager::GetLocalizedString(const ph::string& key) const
{
    if (!m_defaultTable)
        return MissingMarker;
    const char* value = m_defaultTable->GetString(key);
    // Only null is a miss: an entry with an empty value comes back empty, an unknown PLAY as
    // "$PLAY".
    return value ? ph::string(value) : MissingMarker + key;
}

void StringTableManager::SetNamedStringTable(const ph::string& fileName, const ph::string& tableName)
{
    // The name is registered even when the file is missing, so lookups then give "|menu|$PLAY"
    // rather than "$|menu|".
    m_namedTables[tableName].reset(new engStringTable(fileName));
}

ph::string StringTableManager::GetLocalizedStringFromTable(const ph::string& key,
                                                           const ph::string& tableName) const
{
    const auto found = m_namedTables.find(tableName);
    if (found == m_namedTables.end())
        return MissingMarker + ("|" + tableName + "|");
    const char* value = found->second->GetString(key);
    return value ? ph::string(value) : "|" + tableName + "|" + MissingMarker + key;
}
