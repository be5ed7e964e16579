#pragma once
// Script classes "Sprite" and "Animation" and the functions that make
// animations: "CreateAnimationByTextureName", "Animation", "CreateAnimation".
struct lua_State;

void RegisterSpriteLuaApi(lua_State* L);
