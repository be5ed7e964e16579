#include "foundation/LuaApi.h"
#include "game/Event.h"
#include "game/EventDispatcher.h"
#include "game/ScriptRegistrations.h"

#include <luabind/detail/policy.hpp>

namespace
{

using luabind::detail::by_pointer;
using luabind::detail::pointer_converter;

// Adoption of the dispatched event: a script-made event is taken over
// (Event's script side gives up its holder's counted reference to the
// current autorelease pool and holds its script value instead), so that a
// script-derived event keeps its fields while the engine holds it.
//
// Unlike the binding library's own adoption, this gives up only a reference
// that the holder still owns. Releasing again on a second dispatch of the same
// script event would empty the holder's plain pointer, and the script's next use
// of its value would reach a null event. Holders of plain pointers (events that
// the engine made and handed to a listener) own nothing and are left alone, so
// a listener may pass its event on.
struct AdoptEventConverter : pointer_converter
{
    typedef AdoptEventConverter type;

    template <class T> T* apply(lua_State* L, by_pointer<T>, int index)
    {
        T* event = pointer_converter::apply(L, by_pointer<T>(), index);
        if (event)
            event->TakeOverScriptSide();
        return event;
    }

    template <class T> int match(lua_State* L, by_pointer<T>, int index)
    {
        return pointer_converter::match(L, by_pointer<T>(), index);
    }

    template <class T> void converter_postcall(lua_State*, T, int) {}
};

template <int N> struct AdoptEventPolicy : luabind::conversion_policy<N>
{
    static void precall(lua_State*, const luabind::index_map&) {}
    static void postcall(lua_State*, const luabind::index_map&) {}

    template <class T, class Direction> struct apply
    {
        typedef AdoptEventConverter type;
    };
};

template <int N>
luabind::detail::policy_cons<AdoptEventPolicy<N>, luabind::detail::null_type>
AdoptEvent(LUABIND_PLACEHOLDER_ARG(N))
{
    return luabind::detail::policy_cons<AdoptEventPolicy<N>, luabind::detail::null_type>();
}

} // namespace

void RegisterEventDispatcherLuaApi(lua_State* L)
{
    using namespace luabind;
    module(L)[class_<EventDispatcher>("EventDispatcher")
                  .def("addEventListener", &EventDispatcher::addEventListener)
                  .def("removeEventListener", &EventDispatcher::removeEventListener)
                  .def("dispatchEvent", &EventDispatcher::dispatchEvent, AdoptEvent(_2))];
}
