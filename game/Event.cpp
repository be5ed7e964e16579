/*
 * Starts an event unstopped and without an origin until it is dispatched.
 */
#include "game/Event.h"

Event::Event(const ph::string& type)
    : m_type(type), m_origin(nullptr), m_phase(EventPhaseNone), m_stopped(false)
{
}
