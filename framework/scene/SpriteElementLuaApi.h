#pragma once
struct lua_State;

// "SpriteElement" (script-constructible) and "CreateSprite"; needs "Element"
// and "Animation" first.
void RegisterSpriteElementLuaApi(lua_State* L);
