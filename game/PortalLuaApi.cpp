#include "foundation/LuaApi.h"
#include "game/GameObject.h"
#include "game/Portal.h"
#include "game/ScriptRegistrations.h"

namespace
{

constexpr char kNoConstructor[] = "Portal has no constructor";

// A portal's destination is always null (see Portal), so scripts get nil.
luabind::object GetDestination(lua_State* L, const Portal*)
{
    lua_pushnil(L);
    luabind::object nil(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return nil;
}

} // namespace

void RegisterPortalLuaApi(lua_State* L)
{
    using namespace luabind;
    module(L)[class_<Portal, GameObject>("Portal")
                  .def("__init", &ph::RefuseScriptConstruction<kNoConstructor>)
                  .def("GetDestination", &GetDestination)];
}
