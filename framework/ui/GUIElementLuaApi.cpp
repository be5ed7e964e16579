#include "framework/ui/GUIElementLuaApi.h"

#include "foundation/LuaApi.h"
#include "framework/script/InvocationScript.h"
#include "framework/ui/GUIElement.h"

namespace
{

typedef wf::InvocationArg<wf::GUIElement*> Action;

// Invocations have no script class: a script gets nil without an action and
// otherwise a light handle that compares equal for the same action, which is
// all a script can do with it.
luabind::object GetAction(lua_State* L, const wf::GUIElement* element)
{
    Action* action = element->GetAction();
    if (!action)
        return luabind::object();
    lua_pushlightuserdata(L, action);
    luabind::object handle(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return handle;
}

// The element becomes the only holder of the new action.
void Install(wf::GUIElement* element, Action* action)
{
    element->SetAction(action);
    action->Release();
}

// Calls the script global `name`(element).
void SetNamedAction(wf::GUIElement* element, const ph::string& name)
{
    Install(element, new wf::ScriptNamedInvocationArg<wf::GUIElement*>(name));
}

// Calls object[name](object, element).
void SetMethodAction(wf::GUIElement* element, const ph::string& name, const luabind::object& object)
{
    Install(element, new wf::ScriptNamedInvocationTargetArg<wf::GUIElement*>(name, object));
}

void Enable(wf::GUIElement* element)
{
    element->SetEnabled(true);
}

void Disable(wf::GUIElement* element)
{
    element->SetEnabled(false);
}

} // namespace

void RegisterGUIElementLuaApi(lua_State* L)
{
    using namespace luabind;
    using wf::GUIElement;
    module(L)[class_<GUIElement, wf::Element>("GUIElement")
                  .def("GetBounds", &GUIElement::GetBounds)
                  .def("GetAction", &GetAction)
                  .def("SetAction", &SetNamedAction)
                  .def("SetAction", &SetMethodAction)
                  .def("SetBounds", &GUIElement::SetBounds)
                  .def("SetEnabled", &GUIElement::SetEnabled)
                  .def("IsEnabled", &GUIElement::IsEnabled)
                  .property("enabled", &GUIElement::IsEnabled, &GUIElement::SetEnabled)
                  .def("Enable", &Enable)
                  .def("Disable", &Disable)];
}
