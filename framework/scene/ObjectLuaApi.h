#pragma once
struct lua_State;

// "RefCounter" ("AddRef", "Autorelease", "Release") and "Object".
void RegisterObjectLuaApi(lua_State* L);
// "CompositeObject" ("Add", "Remove", "GetChildByName"); needs "Object" first.
void RegisterCompositeObjectLuaApi(lua_State* L);
