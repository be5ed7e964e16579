#include "game/Event.h"

Event::Event(const ph::string& type)
    : m_type(type), m_origin(nullptr), m_phase(EventPhaseNone), m_stopped(false), m_hasScriptSelf(false)
{
}

Event::~Event()
{
    // An event a listener kept may outlive the Lua state that made it.
    if (m_hasScriptSelf)
        wf::ReleaseScriptObject(*static_cast<luabind::wrap_base*>(this));
}
