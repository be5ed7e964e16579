/*
 * Binds MorvexGUIElement's effect, cursor and suspension calls for Lua scripts; no constructor is
 * bound, so scripts cannot create one through this class.
 */
#include "foundation/LuaApi.h"
#include "framework/ui/GUIElement.h"
#include "game/EventDispatcher.h"
#include "game/GUIEffect.h"
#include "game/MorvexGUIElement.h"
#include "game/ScriptRegistrations.h"

void RegisterMorvexGUIElementLuaApi(lua_State* L)
{
    using namespace luabind;
    // Both bases must already be registered with luabind in this state. The property shares the
    // methods' accessors, so `e.suspended = true` equals `e:SetSuspended(true)`.
    module(L)[class_<MorvexGUIElement, bases<wf::GUIElement, EventDispatcher>>("MorvexGUIElement")
                  .def("SetEffect", &MorvexGUIElement::SetEffect)
                  .def("SetCursorName", &MorvexGUIElement::SetCursorName)
                  .def("SetSuspended", &MorvexGUIElement::SetSuspended)
                  .def("IsSuspended", &MorvexGUIElement::IsSuspended)
                  .property("suspended", &MorvexGUIElement::IsSuspended, &MorvexGUIElement::SetSuspended)];
}
