#pragma once
struct lua_State;

// "DoFile", "GetMousePosY", "GetMousePosX", then the class "Application"
// (base "CompositeObject", no constructor: scripts get the one application
// by plain pointer) and "GetApplication".
void RegisterApplicationLuaApi(lua_State* L);
