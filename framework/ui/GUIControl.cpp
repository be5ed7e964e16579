/*
 * Base behaviour of clickable controls: input state, actions, sounds, attributes and clipping. A
 * left release or the key equivalent polled in Update leads to PerformClick, which checks that the
 * control is enabled, and on to FireAction, which plays the sound and invokes the action. Actions
 * may run arbitrary code, so the methods that lead to one hold a reference to the control until
 * they are done with its members.
 */
#include "framework/ui/GUIControl.h"

#include "engine/ENG.h"
#include "foundation/EngineContext.h"
#include "framework/media/AudioManager.h"
#include "render/EngineBorrow.h"
#include "render/RenderContext.h"

namespace wf
{

namespace
{

// A plain pointer that holds no reference; null until Set is called.
ControlHost* g_controlHost = nullptr;

// The context drawing goes to this frame, or null before the first one.
pr::RenderContext* CurrentRenderContext()
{
    return EngineContext::currentRenderContext ? EngineContext::currentRenderContext
                                               : EngineContext::defaultRenderContext;
}

} // namespace

ControlHost* ControlHost::Get()
{
    return g_controlHost;
}

void ControlHost::Set(ControlHost* host)
{
    g_controlHost = host;
}

// A key equivalent of -1 means none, since Update polls only values above zero.
GUIControl::GUIControl() : m_state(StateEnabled), m_tag(-1), m_keyEquivalent(-1) {}

GUIControl::~GUIControl() {}

// Null means no sound, so callers pass their members unchecked.
void GUIControl::Restart(AudioTrack* sound)
{
    if (!sound)
        return;
    ph::Pointer<AudioTrack> keep(sound);
    sound->Stop();
    sound->Play();
}

// Does not look at the enabled state; PerformClick does that. The local reference to the action
// keeps it alive even if the callback gives this control another one.
void GUIControl::FireAction()
{
    ph::Pointer<GUIControl> keepSelf(this);
    Restart(m_actionSound.get());
    ph::Pointer<Action> action = m_action;
    if (action)
        action->Invoke(this);
}

void GUIControl::PerformClick()
{
    if (!IsEnabled())
        return;
    FireAction();
}

bool GUIControl::Update(float dt)
{
    ph::Pointer<GUIControl> keepSelf(this);
    if (m_keyEquivalent > 0)
    {
        pr::EngineBorrow engine;
        if (engine && engine->Input_KeyDown(m_keyEquivalent))
            PerformClick();
    }
    // The key's action may have killed the control, in which case its children are not updated.
    // The flag is read again at the end because a child's update can do the same.
    if (m_dead)
        return false;
    UpdateChildren(dt);
    return !m_dead;
}

// Only the origin goes through the world matrix; the size is taken as it is. With a matrix that
// doubles everything, a 100 by 30 rectangle at (10, 20) gives (20, 40), still 100 by 30.
ph::Rect_t<float> GUIControl::GetDrawnRect() const
{
    ph::Vector<float> origin;
    ph::TransformPoint(origin, m_rect.origin, m_worldMatrix);
    return ph::Rect_t<float>(origin.x, origin.y, m_rect.size.x, m_rect.size.y);
}

bool GUIControl::HitTest(ph::Vector<float> point)
{
    return GetDrawnRect().Contains(point);
}

void GUIControl::OnPositionChanged(const ph::Vector<float>&)
{
    MarkTransformDirty();
    // Overwrites the origin given to SetRect but keeps the size: after SetRect(5, 5, 80, 20),
    // moving to (40, 10) gives (40, 10, 80, 20).
    m_rect.origin = m_position;
}

void GUIControl::OnAttributeChanged(const ph::string&) {}

bool GUIControl::HandleLeftMouseDown(InputEvent*)
{
    SetState(StateLeftPressed, true);
    return true;
}

bool GUIControl::HandleLeftMouseUp(InputEvent*)
{
    ph::Pointer<GUIControl> keepSelf(this);
    // Both bits must be set: the press began on this control, the mouse has not left since, and
    // the control is enabled. The over sound plays even without an action.
    if ((m_state & (StateLeftPressed | StateEnabled)) == (StateLeftPressed | StateEnabled))
    {
        if (m_action)
            PerformClick();
        Restart(m_overSound.get());
    }
    // Cleared after the action, which therefore still sees the control as pressed.
    SetState(StateLeftPressed, false);
    return true;
}

bool GUIControl::HandleRightMouseDown(InputEvent*)
{
    SetState(StateRightPressed, true);
    return true;
}

bool GUIControl::HandleRightMouseUp(InputEvent*)
{
    ph::Pointer<GUIControl> keepSelf(this);
    if ((m_state & StateRightPressed) && m_secondaryAction && IsEnabled())
    {
        ph::Pointer<Action> action = m_secondaryAction;
        action->Invoke(this);
    }
    SetState(StateRightPressed, false);
    return true;
}

bool GUIControl::HandleMouseEntered(InputEvent*)
{
    SetState(StateHover, true);
    return true;
}

bool GUIControl::HandleMouseExited(InputEvent*)
{
    // Dropping the pressed bits cancels a click when the mouse is dragged off before the release.
    SetState(StateHover | StateLeftPressed | StateRightPressed, false);
    return false;
}

void GUIControl::SetRect(float x, float y, float width, float height)
{
    m_rect = ph::Rect_t<float>(x, y, width, height);
}

void GUIControl::SetActionSound(const ph::string& name)
{
    m_actionSound = AudioManager::Instance()->GetSound(name);
}

void GUIControl::SetOverSound(const ph::string& name)
{
    m_overSound = AudioManager::Instance()->GetSound(name);
}

void GUIControl::SetAttribute(const ph::string& name, float value)
{
    // Stored before the hook runs, so an override can read the new value. Numbers and texts live
    // in separate maps, so one name can have both.
    m_numericAttributes[name] = value;
    OnAttributeChanged(name);
}

void GUIControl::SetAttribute(const ph::string& name, const ph::string& value)
{
    m_textAttributes[name] = value;
    OnAttributeChanged(name);
}

bool GUIControl::GetNumericAttribute(const ph::string& name, float& value) const
{
    const auto found = m_numericAttributes.find(name);
    // On a miss the caller's value is left untouched, so it can hold a default.
    if (found == m_numericAttributes.end())
        return false;
    value = found->second;
    return true;
}

bool GUIControl::GetTextAttribute(const ph::string& name, ph::string& value) const
{
    const auto found = m_textAttributes.find(name);
    if (found == m_textAttributes.end())
        return false;
    value = found->second;
    return true;
}

void GUIControl::BeginClip() const
{
    if (!IsClipping())
        return;
    // The clip area comes from the element's integer bounds, not from m_rect, so SetRect alone
    // does not move it.
    if (pr::RenderContext* context = CurrentRenderContext())
        context->SetClipRect(ph::Rect_t<int>(m_x, m_y, m_width, m_height));
}

void GUIControl::EndClip() const
{
    // Clipping must not be switched off between BeginClip and this call, or the rectangle stays
    // set on the context.
    if (!IsClipping())
        return;
    if (pr::RenderContext* context = CurrentRenderContext())
        context->ResetClipRect();
}

} // namespace wf
