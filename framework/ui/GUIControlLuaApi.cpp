#include "framework/ui/GUIControlLuaApi.h"

#include "foundation/LuaApi.h"
#include "framework/script/InvocationScript.h"
#include "framework/ui/GUIControl.h"

namespace
{

using wf::GUIControl;

// Invocations have no script class: a script gets nil without an action and
// otherwise a light handle that compares equal for the same action.
luabind::object GetAction(lua_State* L, const GUIControl* control)
{
    GUIControl::Action* action = control->GetAction();
    if (!action)
        return luabind::object();
    lua_pushlightuserdata(L, action);
    luabind::object handle(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return handle;
}

// The control becomes the only holder of the new action.
void Install(GUIControl* control, GUIControl::Action* action)
{
    control->SetAction(action);
    action->Release();
}

// Calls the script global `name`(control).
void SetNamedAction(GUIControl* control, const ph::string& name)
{
    Install(control, new wf::ScriptNamedInvocationArg<GUIControl*>(name));
}

// Calls object[name](object, control).
void SetMethodAction(GUIControl* control, const ph::string& name, const luabind::object& object)
{
    Install(control, new wf::ScriptNamedInvocationTargetArg<GUIControl*>(name, object));
}

void SetNumericAttribute(GUIControl* control, const ph::string& name, float value)
{
    control->SetAttribute(name, value);
}

void SetTextAttribute(GUIControl* control, const ph::string& name, const ph::string& value)
{
    control->SetAttribute(name, value);
}

void SetActionSound(GUIControl* control, const ph::string& name)
{
    control->SetActionSound(name);
}

void SetOverSound(GUIControl* control, const ph::string& name)
{
    control->SetOverSound(name);
}

} // namespace

void RegisterGUIControlLuaApi(lua_State* L)
{
    using namespace luabind;
    module(L)[class_<GUIControl, bases<wf::Element, pr::RenderClipper>>("GUIControl")
                  .def("SetRect", &GUIControl::SetRect)
                  .def("GetRect", &GUIControl::GetRect)
                  .def("GetTag", &GUIControl::GetTag)
                  .def("SetTag", &GUIControl::SetTag)
                  .property("tag", &GUIControl::GetTag, &GUIControl::SetTag)
                  .def("GetAction", &GetAction)
                  .def("SetAction", &SetNamedAction)
                  .def("SetAction", &SetMethodAction)
                  .def("IsEnabled", &GUIControl::IsEnabled)
                  .def("SetEnabled", &GUIControl::SetEnabled)
                  .property("enabled", &GUIControl::IsEnabled, &GUIControl::SetEnabled)
                  .def("Enable", &GUIControl::Enable)
                  .def("Disable", &GUIControl::Disable)
                  .def("SetActionSound", &SetActionSound)
                  .def("SetOverSound", &SetOverSound)
                  .def("SetAttribute", &SetNumericAttribute)
                  .def("SetAttribute", &SetTextAttribute)
                  .def("GetKeyEquivalent", &GUIControl::GetKeyEquivalent)
                  .def("SetKeyEquivalent", &GUIControl::SetKeyEquivalent)
                  .property("keyEquivalent", &GUIControl::GetKeyEquivalent, &GUIControl::SetKeyEquivalent)];
}
