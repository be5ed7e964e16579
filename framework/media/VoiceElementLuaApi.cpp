/*
 * Builds the voice bindings from the shared track template, in Lua's global scope because
 * luabind::module gets no name.
 */
#include "framework/media/VoiceElementLuaApi.h"

#include "framework/media/SoundElementLuaApiClass.h"
#include "framework/media/VoiceElement.h"

void RegisterVoiceElementLuaApi(lua_State* L)
{
    luabind::module(L)[wf::track_element_lua::Scope<wf::VoiceElement>("VoiceElement", "CreateVoice")];
}
