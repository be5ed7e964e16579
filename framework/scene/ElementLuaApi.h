#pragma once
struct lua_State;

// "Element": transform, opacity, mouse flags and links; needs "CompositeObject"
// and "Point" first.
void RegisterElementLuaApi(lua_State* L);
