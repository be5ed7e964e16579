#include "framework/ui/GUIElement.h"

namespace wf
{

GUIElement::GUIElement() : m_state(StateEnabled) {}

GUIElement::~GUIElement() {}

bool GUIElement::UpdateTransform(unsigned stamp)
{
    const bool changed = Element::UpdateTransform(stamp);
    if (changed)
    {
        ph::Vector<float> origin;
        ph::TransformPoint(origin, m_bounds.origin, m_worldMatrix);
        m_worldBounds =
            ph::Rect(origin.x, origin.y, m_bounds.size.x * m_scale.x, m_bounds.size.y * m_scale.y);
    }
    return changed;
}

bool GUIElement::HitTest(ph::Vector<float> point)
{
    return m_worldBounds.Contains(point);
}

bool GUIElement::HandleLeftMouseDown(InputEvent*)
{
    SetState(StateLeftPressed, true);
    return IsEnabled();
}

bool GUIElement::HandleLeftMouseUp(InputEvent*)
{
    SetState(StateLeftPressed, false);
    return IsEnabled();
}

bool GUIElement::HandleRightMouseDown(InputEvent*)
{
    SetState(StateRightPressed, true);
    return IsEnabled();
}

bool GUIElement::HandleRightMouseUp(InputEvent*)
{
    SetState(StateRightPressed, false);
    return IsEnabled();
}

bool GUIElement::HandleMouseEntered(InputEvent*)
{
    SetState(StateHover, true);
    return true;
}

bool GUIElement::HandleMouseExited(InputEvent*)
{
    SetState(StateHover | StateLeftPressed | StateRightPressed, false);
    return true;
}

void GUIElement::SetBounds(float x, float y, float w, float h)
{
    m_bounds = ph::Rect(x, y, w, h);
    MarkTransformDirty();
}

} // namespace wf
