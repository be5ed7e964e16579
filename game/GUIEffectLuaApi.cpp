/*
 * Gives scripts read access to the settings common to all effects; luabind needs this base
 * registered before a class that names it.
 */
#include "foundation/LuaApi.h"
#include "game/GUIEffect.h"
#include "game/ScriptRegistrations.h"

void RegisterGUIEffectLuaApi(lua_State* L)
{
    using namespace luabind;
    module(L)[class_<GUIEffect>("BaseEffect")
                  .def("IsSuspendTarget", &GUIEffect::IsSuspendTarget)
                  .def("GetDuration", &GUIEffect::GetDuration)
                  .def("GetRepeatCount", &GUIEffect::GetRepeatCount)
                  .def("IsLooped", &GUIEffect::IsLooped)];
}
