#include "framework/scene/ObjectLuaApi.h"

#include "foundation/LuaApi.h"
#include "framework/scene/CompositeObject.h"
#include "framework/script/LuaDirectEntry.h"
#include "framework/script/ScriptTakeover.h"

#include <cinttypes>
#include <cstdio>
#include <string>

namespace
{

// The script's own references to an object with a script side are counted
// there: a give-back beyond them uses up its creation reference, which the
// engine then no longer takes.
wf::ScriptTakeover* ScriptSideOf(ph::RefCounter* object)
{
    return dynamic_cast<wf::ScriptTakeover*>(object);
}

void AddRef(ph::RefCounter* object)
{
    if (wf::ScriptTakeover* side = ScriptSideOf(object))
        side->OnScriptAddRef();
    object->Retain();
}

// Answers the script's own value rather than a pointer converted anew: for an
// object of a script-derivable class made by the engine, that conversion would
// read a script side the object does not have.
luabind::object Autorelease(const luabind::object& self)
{
    ph::RefCounter* object = luabind::object_cast<ph::RefCounter*>(self);
    if (object)
    {
        if (wf::ScriptTakeover* side = ScriptSideOf(object))
            side->OnScriptRelease();
        object->Autorelease();
    }
    return self;
}

void Release(ph::RefCounter* object)
{
    if (wf::ScriptTakeover* side = ScriptSideOf(object))
        side->OnScriptRelease();
    object->Release();
}

// Typed as the base, so that a script sees any parent through "Object" (or
// its most-derived registered class).
wf::Object* Parent(wf::Object* object)
{
    return object->Parent();
}

// "Object " and the address, as a full-width upper-case hexadecimal number.
std::string ObjectToString(wf::Object* object)
{
    char text[48];
    std::snprintf(text, sizeof text, "Object %0*" PRIXPTR, static_cast<int>(2 * sizeof(void*)),
                  reinterpret_cast<uintptr_t>(object));
    return text;
}

} // namespace

void RegisterObjectLuaApi(lua_State* L)
{
    using namespace luabind;
    module(L)[class_<ph::RefCounter>("RefCounter")
                  .def("AddRef", &AddRef)
                  .def("Autorelease", &Autorelease)
                  .def("Release", &Release),
              class_<wf::Object, ph::RefCounter>("Object")
                  .def("Destroy", &wf::Object::Destroy)
                  .def("GetName", &wf::Object::GetName)
                  .def("SetName", &wf::Object::SetName)
                  .property("name", &wf::Object::GetName, &wf::Object::SetName)
                  .property("order", &wf::Object::GetZ, &wf::Object::SetZ)
                  .def("IsVisible", &wf::Object::IsVisible)
                  .def("SetVisible", &wf::Object::SetVisible)
                  .def("Hide", &wf::Object::Hide)
                  .def("Show", &wf::Object::Show)
                  .property("visible", &wf::Object::IsVisible, &wf::Object::SetVisible)
                  .def("IsPaused", &wf::Object::IsPaused)
                  .def("SetPaused", &wf::Object::SetPaused)
                  .def("Go", &wf::Object::Go)
                  .def("Stop", &wf::Object::Stop)
                  .property("paused", &wf::Object::IsPaused, &wf::Object::SetPaused)
                  .def("AttachTo", &wf::Object::AttachTo)
                  .def("Detach", &wf::Object::Detach)
                  .def("Parent", &Parent)
                  .def("__tostring", &ObjectToString)];
    // Before the subclasses register, so that they take these entries too.
    ph::direct_entry::Install<&wf::Object::IsVisible>(L, "IsVisible");
    ph::direct_entry::Install<&wf::Object::SetVisible>(L, "SetVisible");
}
