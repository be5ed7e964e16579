#pragma once
struct lua_State;

// "VoiceElement" (script-constructible) and "CreateVoice"; needs "Object" first.
void RegisterVoiceElementLuaApi(lua_State* L);
