#pragma once
struct lua_State;

// "CompositionSequence" and "CreateCompositionSequence"; needs
// "CompositionElement" and "RenderClipper" first.
void RegisterCompositionSequenceLuaApi(lua_State* L);
