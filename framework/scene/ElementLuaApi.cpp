/*
 * Exposes wf::Element to Lua as a class derived from CompositeObject, so that a script moves,
 * scales, turns and fades scene nodes through the same setters as C++ code. A number or flag comes
 * twice, as a getter and setter pair and as a property over that pair, and both end in the same
 * member functions. The centre goes through two small adapters instead, because it is a whole
 * point. Once the class exists, a second stage installs direct entries for some of the methods
 * under the names they already have.
 */
#include "framework/scene/ElementLuaApi.h"

#include "foundation/LuaApi.h"
#include "framework/scene/Element.h"
#include "framework/script/LuaDirectEntry.h"

namespace
{

// A copy: a script point that referred into the element would change the
// centre behind the setter's back, and would outlive the element.
ph::Vector<float> GetCenter(const wf::Element* element)
{
    return element->GetCenter();
}

// The getter hands out a copy, so writing center.x in a script changes only that copy; a whole
// point has to be assigned to center to arrive here. SetHotSpot ends in the same
// Element::SetCenter, from two plain numbers.
void SetCenter(wf::Element* element, const ph::Vector<float>& center)
{
    element->SetCenter(center);
}

} // namespace

void RegisterElementLuaApi(lua_State* L)
{
    using namespace luabind;
    using wf::Element;
    // The scale property is not symmetric: its getter answers the larger factor, its setter writes
    // both. After SetScaleXY(2, 3) it reads 3, and assigning that back makes the scale (3, 3), so
    // a script that must keep uneven factors uses scaleX and scaleY. The z property is the number
    // that Object publishes as order.
    module(L)[class_<Element, wf::CompositeObject>("Element")
                  .def("GetX", &Element::GetX)
                  .def("SetX", &Element::SetX)
                  .property("x", &Element::GetX, &Element::SetX)
                  .property("center", &GetCenter, &SetCenter)
                  .def("SetHotSpot", &Element::SetHotSpot)
                  .def("GetY", &Element::GetY)
                  .def("SetY", &Element::SetY)
                  .property("y", &Element::GetY, &Element::SetY)
                  .def("GetZ", &Element::GetZ)
                  .def("SetZ", &Element::SetZ)
                  .property("z", &Element::GetZ, &Element::SetZ)
                  .def("SetXY", &Element::SetXY)
                  .def("GetScale", &Element::GetScale)
                  .def("SetScale", &Element::SetScale)
                  .property("scale", &Element::GetScale, &Element::SetScale)
                  .def("GetScaleX", &Element::GetScaleX)
                  .def("SetScaleX", &Element::SetScaleX)
                  .property("scaleX", &Element::GetScaleX, &Element::SetScaleX)
                  .def("GetScaleY", &Element::GetScaleY)
                  .def("SetScaleY", &Element::SetScaleY)
                  .property("scaleY", &Element::GetScaleY, &Element::SetScaleY)
                  .def("SetScaleXY", &Element::SetScaleXY)
                  .def("GetAngle", &Element::GetAngle)
                  .def("SetAngle", &Element::SetAngle)
                  .property("angle", &Element::GetAngle, &Element::SetAngle)
                  .def("GetTransparency", &Element::GetTransparency)
                  .def("SetTransparency", &Element::SetTransparency)
                  .property("transparency", &Element::GetTransparency, &Element::SetTransparency)
                  .def("GetOpacity", &Element::GetOpacity)
                  .def("SetOpacity", &Element::SetOpacity)
                  .property("opacity", &Element::GetOpacity, &Element::SetOpacity)
                  .def("GetIgnoresMouse", &Element::GetIgnoresMouse)
                  .def("SetIgnoresMouse", &Element::SetIgnoresMouse)
                  .property("ignoresMouse", &Element::GetIgnoresMouse, &Element::SetIgnoresMouse)
                  .def("GetIgnoresParentOpacity", &Element::GetIgnoresParentOpacity)
                  .def("SetIgnoresParentOpacity", &Element::SetIgnoresParentOpacity)
                  .property("ignoresParentOpacity", &Element::GetIgnoresParentOpacity,
                            &Element::SetIgnoresParentOpacity)
                  .def("LinkTo", &Element::LinkTo)
                  .def("linkWithoutOffset", &Element::linkWithoutOffset)];
    // Before the subclasses register, so that they take these entries too.
    using ph::direct_entry::Install;
    Install<&Element::GetX>(L, "GetX");
    Install<&Element::GetY>(L, "GetY");
    Install<&Element::SetX>(L, "SetX");
    Install<&Element::SetY>(L, "SetY");
    Install<&Element::SetXY>(L, "SetXY");
    Install<&Element::GetOpacity>(L, "GetOpacity");
    Install<&Element::SetOpacity>(L, "SetOpacity");
    Install<&Element::GetAngle>(L, "GetAngle");
    Install<&Element::SetAngle>(L, "SetAngle");
    Install<&Element::GetScale>(L, "GetScale");
    Install<&Element::SetScale>(L, "SetScale");
    Install<&Element::SetScaleXY>(L, "SetScaleXY");
}
