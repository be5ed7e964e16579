#pragma once
struct lua_State;

// "Animator" (script-constructible), "CreateAnimator" and
// "MakePositionKeysBySpline"; needs "Object" first, and "Point" before a
// script makes spline keys.
void RegisterAnimatorLuaApi(lua_State* L);
