#pragma once
struct lua_State;

// "RefCounter" ("AddRef", "Autorelease", "Release") and "Object".
void RegisterObjectLuaApi(lua_State* L);
