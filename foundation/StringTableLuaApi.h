#pragma once
struct lua_State;

// "SetStringTable"(file), "GetLocalizedString"(key [, table]) and
// "SetNamedStringTable"(file, table).
void RegisterStringTableLuaApi(lua_State* L);
