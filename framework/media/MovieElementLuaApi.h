#pragma once
struct lua_State;

// "MovieElement" (made only by "CreateMovie") and "CreateMovie"; needs
// "SpriteElement" first.
void RegisterMovieElementLuaApi(lua_State* L);
