/*
 * Gives Lua scripts the text label and its factory function through luabind, with wrappers only
 * for the colours, which scripts set as four numbers, alpha first, but read back as one packed
 * number.
 */
#include "foundation/LuaApi.h"
#include "game/MorvexGUIElement.h"
#include "game/ScriptRegistrations.h"
#include "game/SimpleLabel.h"

namespace
{

// Script numbers wrap into 32 bits as the colour arithmetic expects.
void SetTextColor(SimpleLabel* label, double a, double r, double g, double b)
{
    label->SetTextColor(ph::LuaNumberToDWORD(a), ph::LuaNumberToDWORD(r), ph::LuaNumberToDWORD(g),
                        ph::LuaNumberToDWORD(b));
}

void SetBgColor(SimpleLabel* label, double a, double r, double g, double b)
{
    label->SetBgColor(ph::LuaNumberToDWORD(a), ph::LuaNumberToDWORD(r), ph::LuaNumberToDWORD(g),
                      ph::LuaNumberToDWORD(b));
}

// Returned as a double, which holds any 32-bit value exactly: the initial opaque white,
// 0xFFFFFFFF, reaches the script as 4294967295.
double GetTextColor(const SimpleLabel* label)
{
    return label->GetTextColor();
}

double GetBgColor(const SimpleLabel* label)
{
    return label->GetBgColor();
}

} // namespace

void RegisterSimpleLabelLuaApi(lua_State* L)
{
    using namespace luabind;
    // SetFont does not cause a new measure, so a script that changes the font calls SetText
    // afterwards to have the bounds fit it; the font scale, tracking and spacing never enter the
    // measured size.
    module(L)[class_<SimpleLabel, MorvexGUIElement>("SimpleLabel")
                  .def("SetTextAlignment", &SimpleLabel::SetTextAlignment)
                  .def("GetText", &SimpleLabel::GetText)
                  .def("SetText", &SimpleLabel::SetText)
                  .def("GetTextColor", &GetTextColor)
                  .def("SetTextColor", &SetTextColor)
                  .def("GetBgColor", &GetBgColor)
                  .def("SetBgColor", &SetBgColor)
                  .def("SetFont", &SimpleLabel::SetFont)
                  .def("SetFontScale", &SimpleLabel::SetFontScale)
                  .def("SetFontTracking", &SimpleLabel::SetFontTracking)
                  .def("SetFontSpacing", &SimpleLabel::SetFontSpacing),
              def("CreateSimpleLabel", &CreateSimpleLabel)];
}
