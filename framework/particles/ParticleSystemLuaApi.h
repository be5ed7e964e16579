#pragma once
struct lua_State;

// "ParticleSystem" (no constructor) and "CreateParticleSystem"; needs
// "Element", "Rect" and "Animation" first.
void RegisterParticleSystemLuaApi(lua_State* L);
