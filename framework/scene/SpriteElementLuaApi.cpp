#include "framework/scene/SpriteElementLuaApi.h"

#include "foundation/LuaApi.h"
#include "framework/scene/SpriteElement.h"
#include "render/Animation.h"

namespace
{

// Colours come as plain numbers; values past 2^31 or negative ones wrap as
// 32-bit unsigned values.
void SetBlendColor(wf::SpriteElement* element, double colour)
{
    element->SetBlendColor(ph::LuaNumberToDWORD(colour));
}

double GetBlendColor(const wf::SpriteElement* element)
{
    return element->GetBlendColor();
}

// The creation reference goes to the current pool: the script attaches the
// sprite (or stores it in an engine holder) before the pool ends.
wf::SpriteElement* CreateSprite()
{
    return ph::AutoreleaseNew(new wf::SpriteElement());
}

} // namespace

void RegisterSpriteElementLuaApi(lua_State* L)
{
    using namespace luabind;
    using wf::SpriteElement;
    module(L)[class_<SpriteElement, wf::Element, ph::Pointer<ph::RefCounter>>("SpriteElement")
                  .def(constructor<>())
                  .def("GetAnimation", &SpriteElement::GetAnimation)
                  .def("GetTexture", &SpriteElement::GetAnimation)
                  .def("SetAnimation", &SpriteElement::SetAnimation)
                  .def("GetBlendColor", &GetBlendColor)
                  .def("SetBlendColor", &SetBlendColor)
                  .property("blendColor", &GetBlendColor, &SetBlendColor)
                  .def("GetBlendMode", &SpriteElement::GetBlendMode)
                  .def("SetBlendMode", &SpriteElement::SetBlendMode)
                  .property("blendMode", &SpriteElement::GetBlendMode, &SpriteElement::SetBlendMode)
                  .def("GetHitTestBoundsOnly", &SpriteElement::GetHitTestBoundsOnly)
                  .def("SetHitTestBoundsOnly", &SpriteElement::SetHitTestBoundsOnly)
                  .property("hitTestBoundsOnly", &SpriteElement::GetHitTestBoundsOnly,
                            &SpriteElement::SetHitTestBoundsOnly),
              def("CreateSprite", &CreateSprite)];
}
