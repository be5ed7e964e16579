#pragma once
struct lua_State;

// "DebugLog"(text): the text, split at line ends, into the debug console.
void RegisterDebugLogLuaApi(lua_State* L);
