#pragma once
// Script classes of the framework's controls, each registered after its base:
// "GUIControl" (bases "Element" and "RenderClipper"), "ProgressBar", "Slider",
// "TextField", "ListView" and "wfButton", with their factories.
struct lua_State;

void RegisterGUIControlLuaApi(lua_State* L);
void RegisterProgressBarLuaApi(lua_State* L);
void RegisterSliderLuaApi(lua_State* L);
void RegisterTextFieldLuaApi(lua_State* L);
void RegisterListViewLuaApi(lua_State* L);
void RegisterButtonLuaApi(lua_State* L);
