#pragma once
// The input handlers of everything that can receive input (every element and
// the application), and the next-responder link that chains them: an event
// that a responder leaves unhandled goes on to its next responder.
//
// The handler order below is fixed; each answers true when it handled the
// event, which ends the walk along the chain.
#include <vector>

namespace wf
{

class InputEvent;

class Responder
{
public:
    typedef bool (Responder::*Handler)(InputEvent* event);

    Responder();
    // A copy starts unlinked: links belong to the responder they were set on.
    Responder(const Responder&);
    Responder& operator=(const Responder&) { return *this; }

    virtual bool HandleInput(InputEvent* event);
    virtual bool HandleLeftMouseDown(InputEvent* event);
    virtual bool HandleLeftMouseUp(InputEvent* event);
    virtual bool HandleRightMouseDown(InputEvent* event);
    virtual bool HandleRightMouseUp(InputEvent* event);
    virtual bool HandleMouseMoved(InputEvent* event);
    virtual bool HandleMouseEntered(InputEvent* event);
    virtual bool HandleMouseExited(InputEvent* event);
    virtual bool HandleMouseWheel(InputEvent* event);
    virtual bool HandleKeyDown(InputEvent* event);
    virtual bool HandleKeyUp(InputEvent* event);
    virtual bool AcceptsKeyFocus();
    virtual bool BecomeKeyFocus();
    virtual bool ResignKeyFocus();

    // Not owning. A responder that dies clears every link that points at it,
    // so a chain never leads to a freed responder.
    Responder* GetNextResponder() const { return m_next; }
    void SetNextResponder(Responder* next);

    // Calls the handler on start, then on each next responder (read before
    // the call) until one answers true or the chain ends. True when handled.
    // A null start handles nothing; a chain that loops back stops at the
    // first responder it would visit twice.
    static bool DispatchToChain(Responder* start, Handler handler, InputEvent* event);

protected:
    // Responders are destroyed as the objects they are part of, never through
    // this interface.
    ~Responder();

private:
    Responder* m_next;
    // The responders whose next responder is this one.
    std::vector<Responder*> m_linkedFrom;
};

} // namespace wf
