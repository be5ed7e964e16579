#pragma once
struct lua_State;

// "CompositionElement" and "CreateCompositionElement"; needs "SpriteElement",
// "Animation" and "Animator" first.
void RegisterCompositionElementLuaApi(lua_State* L);
