#pragma once
// The script class shared by "SoundElement" and "VoiceElement", and their
// factory.
#include "foundation/LuaApi.h"
#include "framework/media/SoundElement.h"

namespace wf
{

namespace track_element_lua
{

// Script numbers are doubles: one beyond the float range reaches the track as
// an infinity of its sign, which the clamp turns into 1 or 0. Typed on the
// registered class, which is the type the script value converts to.
template <class E> void SetVolume(E* element, double volume)
{
    element->SetVolume(ph::LuaNumberToFloat(volume));
}

// The new element keeps its creation reference and goes to no pool: it lives
// until the script calls "Release" on it (or for the rest of the run), so a
// sound started on it is not cut off when the script value is collected.
template <class E> E* Create(const ph::string& name)
{
    return new E(name);
}

// The class `E` under `className` with the base "Object", held by a counted
// holder when a script constructs it, and the factory `factoryName`.
template <class E> luabind::scope Scope(const char* className, const char* factoryName)
{
    using namespace luabind;
    return class_<E, Object, ph::Pointer<ph::RefCounter>>(className)
               .def(constructor<const ph::string&>())
               .def("Play", &E::Play)
               .def("StopSound", &E::StopSound)
               .def("IsPlaying", &E::IsPlaying)
               .def("GetVolume", &E::GetVolume)
               .def("SetVolume", &SetVolume<E>)
               .property("volume", &E::GetVolume, &SetVolume<E>),
           def(factoryName, &Create<E>);
}

} // namespace track_element_lua

} // namespace wf
