/*
 * Binds the three methods that change a clipper to Lua through luabind; no getter is bound, so
 * scripts cannot read the rectangle through this class.
 */
#include "render/RenderClipperLuaApi.h"

#include "foundation/LuaApi.h"
#include "render/RenderClipper.h"

void RegisterRenderClipperLuaApi(lua_State* L)
{
    using namespace luabind;
    using pr::RenderClipper;
    module(L)[class_<RenderClipper>("RenderClipper")
                  .def("SetClippingRect", &RenderClipper::SetClippingRect)
                  .def("ResetClippingRect", &RenderClipper::ResetClippingRect)
                  .def("AssignClippingRect", &RenderClipper::AssignClippingRect)];
}
