#pragma once
#include <cstdint>

struct lua_State;
namespace luabind
{
namespace adl
{
class object;
}
using adl::object;
} // namespace luabind

// "Point", "Rect", "TableToDWORD" and "TestPointInRect".
void RegisterGeometryLuaApi(lua_State* L);

namespace wf
{
// A colour table {r=, g=, b=[, a=]} as 0xAARRGGBB; 0xFFFFFFFF when it is not one.
uint32_t TableToDWORD(const luabind::object& value);
bool TestPointInRect(float px, float py, float x, float y, float w, float h);
} // namespace wf
