#pragma once
struct lua_State;

// "MLog"(level, text) and "MSetLogLevel"(level).
void RegisterLogLuaApi(lua_State* L);
