/*
 * Exposes the linker class and its linking function to Lua; scripts see the class as
 * LinkAnimationHelper, with wf::Element as base but no constructor.
 */
#include "foundation/LuaApi.h"
#include "game/ScriptRegistrations.h"
#include "game/TransformLinker.h"

void RegisterTransformLinkerLuaApi(lua_State* L)
{
    using namespace luabind;
    module(L)[class_<TransformLinker, wf::Element>("LinkAnimationHelper")
                  .def("SetTransformTarget", &TransformLinker::SetTransformTarget)
                  .def("SetTransformSource", &TransformLinker::SetTransformSource),
              def("LinkElementsTranformations", &LinkElementsTranformations)];
}
