#pragma once
struct lua_State;

// "GUIElement": bounds, enabled state and the action; needs "Element" and
// "Rect" first.
void RegisterGUIElementLuaApi(lua_State* L);
