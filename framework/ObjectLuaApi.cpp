/*
 * Exposes the counted base class to Lua through plain functions that forward to the object's own
 * counting methods.
 */
#include "framework/ObjectLuaApi.h"

#include "foundation/LuaApi.h"

namespace
{

// Scripts say AddRef for Retain; each call needs a matching Release or Autorelease.
void AddRef(ph::RefCounter* object)
{
    object->Retain();
}

ph::RefCounter* Autorelease(ph::RefCounter* object)
{
    return object->Autorelease();
}

void Release(ph::RefCounter* object)
{
    object->Release();
}

} // namespace

// "Object" joins "RefCounter" here once the object tree exists.
void RegisterObjectLuaApi(lua_State* L)
{
    using namespace luabind;
    module(L)[class_<ph::RefCounter>("RefCounter")
                  .def("AddRef", &AddRef)
                  .def("Autorelease", &Autorelease)
                  .def("Release", &Release)];
}
