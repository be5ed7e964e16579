/*
 * Registers VoiceElement and its CreateVoice factory with Lua through the shared track element
 * template.
 */
#include "framework/VoiceElementLuaApi.h"

#include "framework/SoundElementLuaApiClass.h"
#include "framework/VoiceElement.h"

void RegisterVoiceElementLuaApi(lua_State* L)
{
    luabind::module(L)[wf::track_element_lua::Scope<wf::VoiceElement>("VoiceElement", "CreateVoice")];
}
