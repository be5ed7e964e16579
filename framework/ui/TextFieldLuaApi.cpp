/*
 * Gives Lua scripts the text field as a class derived from the GUI control, whose registration
 * must come first. No constructor is bound, so scripts call CreateTextField and set the field up
 * afterwards.
 */
#include "foundation/LuaApi.h"
#include "framework/ui/GUIControlLuaApi.h"
#include "framework/ui/TextField.h"

namespace
{

wf::TextField* CreateTextField()
{
    // The field starts empty and not editable; a script that wants typing must set editable
    // itself.
    return ph::AutoreleaseNew(new wf::TextField());
}

} // namespace

void RegisterTextFieldLuaApi(lua_State* L)
{
    using namespace luabind;
    using wf::TextField;
    // Methods and properties share their setters: assigning "text" posts the change notification
    // just as SetText does, and neither cuts the text to maxLength.
    module(L)[class_<TextField, wf::GUIControl>("TextField")
                  .def("GetText", &TextField::GetText)
                  .def("SetText", &TextField::SetText)
                  .property("text", &TextField::GetText, &TextField::SetText)
                  .def("IsEditable", &TextField::IsEditable)
                  .def("SetEditable", &TextField::SetEditable)
                  .property("editable", &TextField::IsEditable, &TextField::SetEditable)
                  .def("GetMaxLength", &TextField::GetMaxLength)
                  .def("SetMaxLength", &TextField::SetMaxLength)
                  .property("maxLength", &TextField::GetMaxLength, &TextField::SetMaxLength)
                  .def("GetAcceptsSeparatorCharacters", &TextField::GetAcceptsSeparatorCharacters)
                  .def("SetAcceptsSeparatorCharacters", &TextField::SetAcceptsSeparatorCharacters)
                  .property("acceptsSeparatorCharacters", &TextField::GetAcceptsSeparatorCharacters,
                            &TextField::SetAcceptsSeparatorCharacters),
              def("CreateTextField", &CreateTextField)];
}
