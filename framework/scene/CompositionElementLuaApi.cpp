/*
 * Exposes composition elements to scripts as a subclass of the sprite element. Scripts make them
 * through the free function, since the class's "__init" is bound to a refusal that carries the
 * message below.
 */
#include "framework/scene/CompositionElementLuaApi.h"

#include "foundation/LuaApi.h"
#include "framework/scene/CompositionElement.h"
#include "render/Animation.h"

namespace
{

using wf::CompositionElement;

// A named array, because a string literal cannot be a template argument.
constexpr char kNoConstructor[] = "CompositionElement has no constructor: use CreateCompositionElement";

pr::Animation* GetTexture(const CompositionElement* element)
{
    return element->GetAnimation();
}

// Kept for the scripts that call it: a composition element's transform parent
// is set by its sequence's parent information instead.
void SetParentElement(CompositionElement*, CompositionElement*) {}

CompositionElement* CreateCompositionElement(const ph::string& textureName)
{
    // The wf:: qualifier is needed: without it the name would find this wrapper itself and
    // recurse.
    return wf::CreateCompositionElement(textureName);
}

} // namespace

void RegisterCompositionElementLuaApi(lua_State* L)
{
    using namespace luabind;
    module(L)[class_<CompositionElement, wf::SpriteElement>("CompositionElement")
                  .def("__init", &ph::RefuseScriptConstruction<kNoConstructor>)
                  .def("GetTexture", &GetTexture)
                  .def("GetEffector", &CompositionElement::GetEffector)
                  .def("SetParentElement", &SetParentElement),
              def("CreateCompositionElement", &CreateCompositionElement)];
}
