/*
 * Registers the sound element's script class and factory through the shared template.
 */
#include "framework/media/SoundElementLuaApi.h"

#include "framework/media/SoundElementLuaApiClass.h"

void RegisterSoundElementLuaApi(lua_State* L)
{
    luabind::module(L)[wf::track_element_lua::Scope<wf::SoundElement>("SoundElement", "CreateSound")];
}
