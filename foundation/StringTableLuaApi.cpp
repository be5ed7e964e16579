/*
 * Makes the shared string table manager callable from Lua scripts. Each wrapper fetches the single
 * instance when called, so scripts need no object, and tables set by a script are seen by every
 * later lookup.
 */
#include "foundation/StringTableLuaApi.h"

#include "foundation/LuaApi.h"
#include "foundation/StringTableManager.h"

namespace
{

void SetStringTable(const ph::string& fileName)
{
    StringTableManager::Instance().SetStringTable(fileName);
}

ph::string GetLocalizedString(const ph::string& key)
{
    return StringTableManager::Instance().GetLocalizedString(key);
}

ph::string GetLocalizedStringFromTable(const ph::string& key, const ph::string& tableName)
{
    return StringTableManager::Instance().GetLocalizedStringFromTable(key, tableName);
}

void SetNamedStringTable(const ph::string& fileName, const ph::string& tableName)
{
    StringTableManager::Instance().SetNamedStringTable(fileName, tableName);
}

} // namespace

// The unnamed module puts the functions among the script's globals. luabind must already have been
// opened on L.
void RegisterStringTableLuaApi(lua_State* L)
{
    using namespace luabind;
    // luabind picks the "GetLocalizedString" overload by the number of arguments.
    module(L)[def("SetStringTable", &SetStringTable), def("GetLocalizedString", &GetLocalizedString),
              def("GetLocalizedString", &GetLocalizedStringFromTable),
              def("SetNamedStringTable", &SetNamedStringTable)];
}
