#pragma once
// A named happening ("InputEvent.Mouse.LeftDown", "NodeEvent.Detach"...) that a
// dispatcher hands to the listeners of its type. Counted; scripts construct
// events and may derive their own event classes from "Event".
#include "foundation/RefCounter.h"
#include "foundation/String.h"
#include "framework/script/ScriptTakeover.h"

class EventDispatcher;

class Event : public ph::RefCounter, public wf::ScriptTakeover
{
public:
    enum EEventPhase
    {
        // The only phase in use.
        EventPhaseNone = 0
    };

    explicit Event(const ph::string& type);

    // A listener asks the dispatch to go no further; Stop(false) clears it.
    void Stop(bool stop) { m_stopped = stop; }

    const ph::string& GetType() const { return m_type; }
    // The dispatcher that last dispatched the event (not owned).
    EventDispatcher* GetOrigin() const { return m_origin; }
    EEventPhase GetPhase() const { return m_phase; }
    bool IsStopped() const { return m_stopped; }

    void SetOrigin(EventDispatcher* origin) { m_origin = origin; }

private:
    ph::string m_type;
    EventDispatcher* m_origin;
    EEventPhase m_phase;
    bool m_stopped;
};

namespace luabind
{
MORVEX_SCRIPT_SIDE_CONVERTER(Event)
} // namespace luabind
