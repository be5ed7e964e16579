#pragma once
struct lua_State;

// "Cursor" (no base, no constructor: scripts get cursors by plain pointer) and
// the factory "CreateCursorByTextureName". "Animation" must be registered for
// "GetAnimation" to hand its result over.
void RegisterCursorLuaApi(lua_State* L);
