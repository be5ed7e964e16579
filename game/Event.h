#pragma once
// A named happening ("InputEvent.Mouse.LeftDown", "NodeEvent.Detach"...) that a
// dispatcher hands to the listeners of its type. Counted; scripts construct
// events and may derive their own event classes from "Event".
#include "foundation/RefCounter.h"
#include "foundation/String.h"
#include "framework/script/ScriptTakeover.h"

#include <luabind/detail/make_instance.hpp>
#include <luabind/detail/policy.hpp>
#include <luabind/wrapper_base.hpp>

class EventDispatcher;

class Event : public ph::RefCounter, public luabind::wrap_base
{
public:
    enum EEventPhase
    {
        // The only phase in use.
        EventPhaseNone = 0
    };

    explicit Event(const ph::string& type);
    ~Event() override;

    // A listener asks the dispatch to go no further; Stop(false) clears it.
    void Stop(bool stop) { m_stopped = stop; }

    const ph::string& GetType() const { return m_type; }
    // The dispatcher that last dispatched the event (not owned).
    EventDispatcher* GetOrigin() const { return m_origin; }
    EEventPhase GetPhase() const { return m_phase; }
    bool IsStopped() const { return m_stopped; }

    void SetOrigin(EventDispatcher* origin) { m_origin = origin; }

    // Whether a script made the event, which then has a script object of its
    // own (with the fields of a script-derived event class).
    bool HasScriptSelf() const { return m_hasScriptSelf; }
    void SetHasScriptSelf() { m_hasScriptSelf = true; }

private:
    ph::string m_type;
    EventDispatcher* m_origin;
    EEventPhase m_phase;
    bool m_stopped;
    bool m_hasScriptSelf;
};

// Run by the binding library when a script constructs an event (found by
// argument-dependent lookup, and preferred to the library's own form for
// script-derivable classes): the event gets its script object as usual, and
// remembers that it has one.
template <class T> void inject_backref(lua_State* L, T* event, Event*)
{
    wf::KeepScriptSelf(L, *event);
    event->SetHasScriptSelf();
}

namespace luabind
{

// How an event reaches the scripts. An event that a script made is pushed as
// its script object, with its own fields. The binding library assumes that
// every object of a script-derivable class has such a script object; an event
// that the engine made has none, and pushing it the library's way would read
// through an empty reference. It goes to the script as a plain reference.
template <> struct default_converter<Event*> : detail::pointer_converter
{
    typedef default_converter type;

    using detail::pointer_converter::apply;

    void apply(lua_State* L, Event* event)
    {
        if (!event)
        {
            lua_pushnil(L);
            return;
        }
        if (event->HasScriptSelf())
        {
            detail::wrap_access::ref(*static_cast<wrap_base*>(event)).get(L);
            if (!lua_isnil(L, -1))
                return;
            // The script object was collected while the engine held the event.
            lua_pop(L, 1);
        }
        detail::make_instance(L, event);
    }
};

template <> struct default_converter<Event* const> : default_converter<Event*>
{
};
template <> struct default_converter<Event* const&> : default_converter<Event*>
{
};

} // namespace luabind
