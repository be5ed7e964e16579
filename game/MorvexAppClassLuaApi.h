#pragma once
struct lua_State;

// The class "MorvexApp" and "GetMorvex"; part of RegisterMorvexAppLuaApi.
void RegisterMorvexAppClassLuaApi(lua_State* L);
