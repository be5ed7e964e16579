/*
 * Gives scripts the fade effect class and, in place of a constructor, a creating function.
 */
#include "foundation/LuaApi.h"
#include "game/GUIEffect.h"
#include "game/ScriptRegistrations.h"

void RegisterFadeEffectLuaApi(lua_State* L)
{
    using namespace luabind;
    module(L)[class_<FadeEffect, GUIEffect>("FadeEffect"), def("CreateFadeEffect", &CreateFadeEffect)];
}
