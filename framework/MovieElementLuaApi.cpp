#include "framework/MovieElementLuaApi.h"

#include "foundation/LuaApi.h"
#include "framework/MovieElement.h"

#include <stdexcept>

namespace
{

// The new element is in no autorelease pool: its creation reference goes to
// the script value, so the element lives while the script or the tree holds it
// and its movie and sound stop when the last of them lets go.
ph::Pointer<wf::MovieElement> CreateMovie()
{
    return ph::Pointer<wf::MovieElement>(new wf::MovieElement(), ph::Adopt);
}

// Scripts would otherwise reach the base class's constructor and make a
// plain sprite element under this class's name.
void RefuseConstruction(const luabind::argument&)
{
    throw std::runtime_error("MovieElement has no constructor: use CreateMovie");
}

} // namespace

void RegisterMovieElementLuaApi(lua_State* L)
{
    using namespace luabind;
    using wf::MovieElement;
    module(L)[class_<MovieElement, wf::SpriteElement, ph::Pointer<ph::RefCounter>>("MovieElement")
                  .def("__init", &RefuseConstruction)
                  .def("PlayMovie", &MovieElement::PlayMovie)
                  .def("StopMovie", &MovieElement::StopMovie)
                  .def("IsPlaying", &MovieElement::IsPlaying)
                  .def("SetRepeat", &MovieElement::SetRepeat)
                  .def("setVolume", &MovieElement::setVolume),
              def("CreateMovie", &CreateMovie)];
}
