/*
 * Exposes mouse cursors to Lua, with new ones coming from a factory function. Scripts may turn a
 * cursor, and assigning angle passes through SetAngle's finite check, but they can only read its
 * name and animation.
 */
#include "framework/ui/CursorLuaApi.h"

#include "foundation/LuaApi.h"
#include "framework/ui/Cursor.h"

void RegisterCursorLuaApi(lua_State* L)
{
    using namespace luabind;
    using wf::Cursor;
    // "name" has no setter, so assigning it is a script error.
    module(L)[class_<Cursor>("Cursor")
                  .def("GetAngle", &Cursor::GetAngle)
                  .def("SetAngle", &Cursor::SetAngle)
                  .property("angle", &Cursor::GetAngle, &Cursor::SetAngle)
                  .def("GetName", &Cursor::GetName)
                  .property("name", &Cursor::GetName)
                  .def("GetAnimation", &Cursor::GetAnimation),
              def("CreateCursorByTextureName", &Cursor::CreateByTextureName)];
}
