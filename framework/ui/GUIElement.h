#pragma once
// A rectangle of the GUI with its state (enabled, hover, pressed) and an
// action that subclasses invoke when clicked. Its world rectangle is its
// bounds' origin placed by the world matrix, sized by its own scale only.
#include "foundation/Pointer.h"
#include "foundation/Rect.h"
#include "framework/scene/Element.h"
#include "framework/script/Invocation.h"

namespace wf
{

class GUIElement : public Element
{
public:
    enum
    {
        StateEnabled = 1,
        StateHover = 2,
        StateLeftPressed = 4,
        StateRightPressed = 8
    };

    GUIElement();
    ~GUIElement() override;

    bool UpdateTransform(unsigned stamp) override;
    bool HitTest(ph::Vector<float> point) override;

    // The button handlers track the pressed state and answer whether the
    // element is enabled; entering and leaving track the hover state.
    bool HandleLeftMouseDown(InputEvent* event) override;
    bool HandleLeftMouseUp(InputEvent* event) override;
    bool HandleRightMouseDown(InputEvent* event) override;
    bool HandleRightMouseUp(InputEvent* event) override;
    bool HandleMouseEntered(InputEvent* event) override;
    bool HandleMouseExited(InputEvent* event) override;

    void SetBounds(float x, float y, float w, float h);
    ph::Rect GetBounds() const { return m_bounds; }
    const ph::Rect& GetWorldBounds() const { return m_worldBounds; }

    bool IsEnabled() const { return (m_state & StateEnabled) != 0; }
    void SetEnabled(bool enabled) { SetState(StateEnabled, enabled); }
    unsigned GetState() const { return m_state; }

    // Stored here, invoked by subclasses.
    InvocationArg<GUIElement*>* GetAction() const { return m_action.get(); }
    void SetAction(InvocationArg<GUIElement*>* action) { m_action = action; }

protected:
    void SetState(unsigned bits, bool on) { m_state = on ? (m_state | bits) : (m_state & ~bits); }

    unsigned m_state;
    ph::Pointer<InvocationArg<GUIElement*>> m_action;
    ph::Rect m_bounds;
    ph::Rect m_worldBounds;
};

} // namespace wf
