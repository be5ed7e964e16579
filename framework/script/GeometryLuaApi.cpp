/*
 * Gives Lua scripts points and rectangles as classes, plus two stateless helpers that pack a
 * colour table into one integer and test a point against a rectangle. The rectangle's edges and
 * extents go through small free functions that the registration binds as methods.
 */
#include "framework/script/GeometryLuaApi.h"

#include "foundation/LuaApi.h"
#include "foundation/Rect.h"

namespace wf
{
namespace
{

// A field of a colour table as an integer; false when missing or not a number.
bool ReadComponent(const luabind::object& table, const char* key, uint32_t& out)
{
    luabind::object field = table[key];
    // The exact type test turns away numeric strings such as "12", which Lua would otherwise
    // convert.
    if (luabind::type(field) != LUA_TNUMBER)
        return false;
    out = ph::LuaNumberToDWORD(luabind::object_cast<double>(field));
    return true;
}

float MinX(const ph::Rect& r)
{
    return r.GetMinX();
}
float MinY(const ph::Rect& r)
{
    return r.GetMinY();
}
float MaxX(const ph::Rect& r)
{
    return r.GetMaxX();
}
float MaxY(const ph::Rect& r)
{
    return r.GetMaxY();
}
float Width(const ph::Rect& r)
{
    return r.GetWidth();
}
float Height(const ph::Rect& r)
{
    return r.GetHeight();
}

} // namespace

uint32_t TableToDWORD(const luabind::object& value)
{
    if (luabind::type(value) != LUA_TTABLE)
        return 0xFFFFFFFFu;
    uint32_t r = 0, g = 0, b = 0, a = 255;
    // A table lacking red, green or blue gives the same value as opaque white, so callers cannot
    // tell the two apart.
    if (!ReadComponent(value, "r", r) || !ReadComponent(value, "g", g) || !ReadComponent(value, "b", b))
        return 0xFFFFFFFFu;
    if (!ReadComponent(value, "a", a))
        a = 255;
    // With no alpha given, {r=1, g=2, b=3} packs to 0xFF010203. Nothing is masked, so a component
    // above 255 carries into the next byte.
    return a * 16777216u + r * 65536u + g * 256u + b;
}

bool TestPointInRect(float px, float py, float x, float y, float w, float h)
{
    const float maxX = x + w;
    const float maxY = y + h;
    // All four edges count as inside. With x=10 and w=-5 the test asks for 10 <= px <= 5, which no
    // point meets.
    return x <= px && px <= maxX && y <= py && py <= maxY;
}

} // namespace wf

void RegisterGeometryLuaApi(lua_State* L)
{
    using namespace luabind;
    module(L)[class_<ph::Vector<float>>("Point")
                  .def(constructor<float, float>())
                  .def_readwrite("x", &ph::Vector<float>::x)
                  .def_readwrite("y", &ph::Vector<float>::y),
              class_<ph::Rect_t<float>>("Rect")
                  .def_readwrite("origin", &ph::Rect_t<float>::origin)
                  .def_readwrite("size", &ph::Rect_t<float>::size)
                  .def("minX", &wf::MinX)
                  .def("minY", &wf::MinY)
                  .def("maxX", &wf::MaxX)
                  .def("maxY", &wf::MaxY)
                  .def("width", &wf::Width)
                  .def("height", &wf::Height),
              def("TableToDWORD", &wf::TableToDWORD), def("TestPointInRect", &wf::TestPointInRect)];
}
