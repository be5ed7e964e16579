#pragma once
// Script class "RenderClipper": the clip rectangle of GUI controls and
// composition sequences, which list it as a second base.
struct lua_State;

void RegisterRenderClipperLuaApi(lua_State* L);
