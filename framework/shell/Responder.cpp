/*
 * Keeps the next-responder links and walks them to deliver an event. Each link is recorded at both
 * ends, as m_next here and as an entry in the target's m_linkedFrom, so either end can die and
 * undo it. The default event handlers answer false, which lets DispatchToChain move on to the next
 * responder.
 */
#include "framework/shell/Responder.h"

#include "foundation/Log.h"
#include "foundation/Pointer.h"

#include <algorithm>

namespace wf
{

Responder::Responder() : m_next(nullptr) {}

Responder::Responder(const Responder&) : m_next(nullptr) {}

Responder::~Responder()
{
    // Takes this responder out of its next one's list, which would otherwise keep a pointer to
    // freed memory.
    SetNextResponder(nullptr);
    std::vector<Responder*> linked;
    linked.swap(m_linkedFrom);
    for (Responder* previous : linked)
        previous->m_next = nullptr;
}

void Responder::SetNextResponder(Responder* next)
{
    if (next == m_next)
        return;
    if (m_next)
    {
        // A set m_next means that this responder has exactly one entry in that list, so find never
        // returns end, which erase could not take.
        std::vector<Responder*>& from = m_next->m_linkedFrom;
        from.erase(std::find(from.begin(), from.end(), this));
    }
    m_next = next;
    if (m_next)
        m_next->m_linkedFrom.push_back(this);
}

bool Responder::DispatchToChain(Responder* start, Handler handler, InputEvent* event)
{
    // A handler may take its own node or the next one out of the scene; each
    // stays alive until the walk has moved past it.
    ph::Pointer<ph::RefCounter> keepCurrent(dynamic_cast<ph::RefCounter*>(start));
    // In a chain A, B, A the handler runs once on A and once on B; the third step finds A here and
    // the walk ends unhandled.
    std::vector<Responder*> visited;
    for (Responder* responder = start; responder;)
    {
        if (std::find(visited.begin(), visited.end(), responder) != visited.end())
        {
            LOG(1) << "Responder chain loops back on itself; the event is dropped";
            return false;
        }
        visited.push_back(responder);
        Responder* next = responder->m_next;
        ph::Pointer<ph::RefCounter> keepNext(dynamic_cast<ph::RefCounter*>(next));
        if ((responder->*handler)(event))
            return true;
        responder = next;
        // Lets go of the responder just called, which may destroy it; the next one is already held
        // by keepNext.
        keepCurrent = keepNext;
    }
    return false;
}

bool Responder::HandleInput(InputEvent*)
{
    return false;
}

bool Responder::HandleLeftMouseDown(InputEvent*)
{
    return false;
}

bool Responder::HandleLeftMouseUp(InputEvent*)
{
    return false;
}

bool Responder::HandleRightMouseDown(InputEvent*)
{
    return false;
}

bool Responder::HandleRightMouseUp(InputEvent*)
{
    return false;
}

bool Responder::HandleMouseMoved(InputEvent*)
{
    return false;
}

bool Responder::HandleMouseEntered(InputEvent*)
{
    return false;
}

bool Responder::HandleMouseExited(InputEvent*)
{
    return false;
}

bool Responder::HandleMouseWheel(InputEvent*)
{
    return false;
}

bool Responder::HandleKeyDown(InputEvent*)
{
    return false;
}

bool Responder::HandleKeyUp(InputEvent*)
{
    return false;
}

bool Responder::AcceptsKeyFocus()
{
    return false;
}

// Unlike the event handlers, both focus changes answer true by default.
bool Responder::BecomeKeyFocus()
{
    return true;
}

bool Responder::ResignKeyFocus()
{
    return true;
}

} // namespace wf
