#pragma once
struct lua_State;

// "SoundElement" (script-constructible) and "CreateSound"; needs "Object" first.
void RegisterSoundElementLuaApi(lua_State* L);
