#include "framework/media/MovieElementLuaApi.h"

#include "foundation/LuaApi.h"
#include "framework/media/MovieElement.h"

namespace
{

// The new element is in no autorelease pool: its creation reference goes to
// the script value, so the element lives while the script or the tree holds it
// and its movie and sound stop when the last of them lets go.
ph::Pointer<wf::MovieElement> CreateMovie()
{
    return ph::Pointer<wf::MovieElement>(new wf::MovieElement(), ph::Adopt);
}

constexpr char kNoConstructor[] = "MovieElement has no constructor: use CreateMovie";

} // namespace

void RegisterMovieElementLuaApi(lua_State* L)
{
    using namespace luabind;
    using wf::MovieElement;
    module(L)[class_<MovieElement, wf::SpriteElement, ph::Pointer<ph::RefCounter>>("MovieElement")
                  .def("__init", &ph::RefuseScriptConstruction<kNoConstructor>)
                  .def("PlayMovie", &MovieElement::PlayMovie)
                  .def("StopMovie", &MovieElement::StopMovie)
                  .def("IsPlaying", &MovieElement::IsPlaying)
                  .def("SetRepeat", &MovieElement::SetRepeat)
                  .def("setVolume", &MovieElement::setVolume),
              def("CreateMovie", &CreateMovie)];
}
