#pragma once
struct lua_State;

// "Timer" (base "Object") and the factories "CreateTimer" and "CreateEchoTimer".
void RegisterTimerLuaApi(lua_State* L);
