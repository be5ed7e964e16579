/*
 * Exposes the image button to Lua through luabind. Script numbers arrive as doubles and become int
 * frame indices before the button sees them, and a method name with its object is wrapped in an
 * action that the button retains. The remaining entries bind the button's own methods directly.
 * The class is declared with MorvexGUIElement as its base, so that class has to be registered with
 * luabind first.
 */
#include "foundation/Log.h"
#include "foundation/LuaApi.h"
#include "framework/script/InvocationScript.h"
#include "game/MorvexGUIElement.h"
#include "game/ScriptRegistrations.h"
#include "game/SimpleButton.h"
#include "game/SimpleLabel.h"
#include "render/Animation.h"

#include <climits>
#include <cmath>

namespace
{

// A frame index from a script number: one that is not a number is 0, one
// beyond the integers is held at their ends (the button logs and clamps the
// indices it cannot use).
int FrameIndex(const SimpleButton* button, double value)
{
    // Tested first because each comparison with a NaN is false: it would pass both range checks
    // below and reach the cast, whose result is then undefined.
    if (std::isnan(value))
    {
        LOG(1) << "SimpleButton \"" << button->GetName()
               << "\": SetTexture: a frame index is not a number; 0 is used";
        return 0;
    }
    // Casting a double outside the range of int is undefined, so the ends are handled before the
    // cast. 1e12 gives INT_MAX and -1e12 gives INT_MIN; in between the cast drops the fraction, so
    // 2.9 becomes 2.
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(value);
}

void SetTexture(SimpleButton* button, const ph::string& path, double normal, double pressed, double hover,
                double disabled)
{
    button->SetTexture(path, FrameIndex(button, normal), FrameIndex(button, pressed),
                       FrameIndex(button, hover), FrameIndex(button, disabled));
}

// The button becomes the only holder of the new action: object[method](object, button).
SimpleButton::Action* MethodAction(const ph::string& method, const luabind::object& object)
{
    // Returned with its creation reference still open, so the caller has to adopt it.
    return new wf::ScriptNamedInvocationTargetArg<wf::GUIElement*>(method, object);
}

void SetDoubleAction(SimpleButton* button, const ph::string& method, const luabind::object& object)
{
    // Adopt takes over the creation reference without adding one. It is dropped when this function
    // ends, after the button has retained the action; without Adopt the count would stay one too
    // high and the action would never be freed.
    const ph::Pointer<SimpleButton::Action> action(MethodAction(method, object), ph::Adopt);
    button->SetDoubleAction(action.get());
}

void SetRightAction(SimpleButton* button, const ph::string& method, const luabind::object& object)
{
    const ph::Pointer<SimpleButton::Action> action(MethodAction(method, object), ph::Adopt);
    button->SetRightAction(action.get());
}

} // namespace

void RegisterSimpleButtonLuaApi(lua_State* L)
{
    using namespace luabind;
    // With no name given to module, the class and the function land in Lua's global table. No
    // constructor is bound for the class, so scripts make a button through CreateSimpleButton.
    module(L)[class_<SimpleButton, MorvexGUIElement>("SimpleButton")
                  .def("SetTexture", &SetTexture)
                  .def("GetTexture", &SimpleButton::GetTexture)
                  .def("GetCaption", &SimpleButton::GetCaption)
                  .def("SetSwitchMode", &SimpleButton::SetSwitchMode)
                  .def("IsSwitch", &SimpleButton::IsSwitch)
                  .def("SetHoverState", &SimpleButton::SetHoverState)
                  .def("HasHoverState", &SimpleButton::HasHoverState)
                  .def("SetSwitch", &SimpleButton::SetSwitch)
                  .def("GetSwitch", &SimpleButton::GetSwitch)
                  .def("GetHitTestBoundsOnly", &SimpleButton::GetHitTestBoundsOnly)
                  .def("SetHitTestBoundsOnly", &SimpleButton::SetHitTestBoundsOnly)
                  .property("hitTestBoundsOnly", &SimpleButton::GetHitTestBoundsOnly,
                            &SimpleButton::SetHitTestBoundsOnly)
                  .def("SetActionSound", &SimpleButton::SetActionSound)
                  .def("SetHoverSound", &SimpleButton::SetHoverSound)
                  .def("attachToMouse", &SimpleButton::attachToMouse)
                  .def("detachFromMouse", &SimpleButton::detachFromMouse)
                  .def("SetDoubleAction", &SetDoubleAction)
                  .def("SetRightAction", &SetRightAction),
              def("CreateSimpleButton", &CreateSimpleButton)];
}
