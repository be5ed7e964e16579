#pragma once
struct lua_State;

// "AudioManager", "GetAudioManager", "PlaySound", and the load and volume functions.
void RegisterAudioManagerLuaApi(lua_State* L);
