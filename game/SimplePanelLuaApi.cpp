/*
 * Gives Lua scripts the panel class and its two factory functions through luabind. The wrappers
 * turn script doubles into what the C++ side takes: sizes are checked and become floats, colour
 * parts become 32-bit values.
 */
#include "foundation/Log.h"
#include "foundation/LuaApi.h"
#include "game/MorvexGUIElement.h"
#include "game/ScriptRegistrations.h"
#include "game/SimplePanel.h"
#include "render/Animation.h"

#include <cmath>

namespace
{

using ph::LuaNumberToDWORD;

// A size that is not a finite number would put the panel nowhere.
float Size(const char* function, double value)
{
    // NaN and both infinities fail this test and become 0. In a textured panel that 0 is then
    // replaced by the image's width or height; a solid panel keeps it.
    if (std::isfinite(value))
        return static_cast<float>(value);
    LOG(1) << function << ": a size is not a finite number; 0 is used";
    return 0.0f;
}

// Alpha comes last here but first in SetBgColor: half-transparent red is 255, 0, 0, 128 when
// creating and 128, 255, 0, 0 when setting.
SimplePanel* CreateSolid(const ph::string& name, double width, double height, double r, double g, double b,
                         double a)
{
    return CreateSimplePanelSolid(name, Size("CreateSimplePanelSolid", width),
                                  Size("CreateSimplePanelSolid", height), LuaNumberToDWORD(r),
                                  LuaNumberToDWORD(g), LuaNumberToDWORD(b), LuaNumberToDWORD(a));
}

SimplePanel* CreateTextured(const ph::string& name, double width, double height, const ph::string& path)
{
    return CreateSimplePanelTextured(name, Size("CreateSimplePanelTextured", width),
                                     Size("CreateSimplePanelTextured", height), path);
}

void SetBgColor(SimplePanel* panel, double a, double r, double g, double b)
{
    panel->SetBgColor(LuaNumberToDWORD(a), LuaNumberToDWORD(r), LuaNumberToDWORD(g), LuaNumberToDWORD(b));
}

// One packed number, not four parts; a double holds it exactly, so a panel whose colour was never
// set gives 4294967295.
double GetBgColor(const SimplePanel* panel)
{
    return panel->GetBgColor();
}

} // namespace

void RegisterSimplePanelLuaApi(lua_State* L)
{
    using namespace luabind;
    module(L)[class_<SimplePanel, MorvexGUIElement>("SimplePanel")
                  .def("GetBgTexture", &SimplePanel::GetBgTexture)
                  .def("SetBgTexture", &SimplePanel::SetBgTexture)
                  .def("GetBgColor", &GetBgColor)
                  .def("SetBgColor", &SetBgColor),
              def("CreateSimplePanelSolid", &CreateSolid), def("CreateSimplePanelTextured", &CreateTextured)];
}
