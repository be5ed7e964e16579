/*
 * Exposes the button to scripts as wfButton, derived from the control class, whose binding must be
 * registered before this one. Scripts can make a button through the constructor or through
 * CreateButton, which differ in who holds the creation reference.
 */
#include "foundation/LuaApi.h"
#include "framework/ui/Button.h"
#include "framework/ui/GUIControlLuaApi.h"
#include "framework/ui/TextField.h"

namespace
{

using wf::Button;

// The creation reference goes to the current pool.
Button* CreateButton(const ph::string& name, const ph::string& textureName)
{
    // The button outlives the pool only if something else, such as a parent, has retained it by
    // then.
    return ph::AutoreleaseNew(new Button(name, textureName));
}

// This function and SetAnimation give each SetTexture overload a name of its own; scripts see one
// SetTexture, chosen by the argument's type.
void SetTextureByName(Button* button, const ph::string& textureName)
{
    button->SetTexture(textureName);
}

void SetAnimation(Button* button, pr::Animation* animation)
{
    button->SetTexture(animation);
}

} // namespace

void RegisterButtonLuaApi(lua_State* L)
{
    using namespace luabind;
    module(L)[class_<Button, wf::GUIControl, ph::Pointer<ph::RefCounter>>("wfButton")
                  .def(constructor<const ph::string&, const ph::string&>())
                  .def("GetCaption", &Button::GetCaption)
                  .def("GetHint", &Button::GetHint)
                  .def("GetTitle", &Button::GetTitle)
                  .def("SetTitle", &Button::SetTitle)
                  .property("title", &Button::GetTitle, &Button::SetTitle)
                  .def("SetTexture", &SetTextureByName)
                  .def("SetTexture", &SetAnimation)
                  .def("GetTexture", &Button::GetTexture)
                  .def("SetMode", &Button::SetMode),
              def("CreateButton", &CreateButton)];
}
