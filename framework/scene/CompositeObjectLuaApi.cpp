#include "foundation/LuaApi.h"
#include "framework/scene/CompositeObject.h"
#include "framework/scene/ObjectLuaApi.h"

// "Add" and "Remove" go through the virtual table, so a subclass's own
// insertion and removal rules apply to what scripts add.
void RegisterCompositeObjectLuaApi(lua_State* L)
{
    using namespace luabind;
    module(L)[class_<wf::CompositeObject, wf::Object>("CompositeObject")
                  .def("Add", &wf::CompositeObject::Add)
                  .def("Remove", &wf::CompositeObject::Remove)
                  .def("GetChildByName", &wf::CompositeObject::GetChildByName)];
}
