#include "game/MorvexGUIElement.h"

#include "engine/ENG.h"
#include "foundation/AutoreleasePool.h"
#include "framework/media/AudioManager.h"
#include "framework/shell/InputEvent.h"
#include "framework/ui/Cursor.h"
#include "game/Event.h"
#include "game/GUIEffect.h"
#include "render/EngineBorrow.h"
#include "render/Sprite.h"

namespace
{

MorvexCursorHost* g_cursorHost = nullptr;

// Looked up at each change rather than cached: a cached plain pointer would
// dangle once the sound is removed from the audio manager.
void PlayCursorChangeSound()
{
    wf::AudioTrack* sound = wf::AudioManager::Instance()->GetSound("cursor_change");
    if (!sound)
        return;
    // Stopped first, so that moving quickly across several elements restarts the sound each time.
    sound->Stop();
    sound->Play();
}

} // namespace

uint32_t PackColour(uint32_t first, uint32_t second, uint32_t third, uint32_t fourth)
{
    // Multiplying by 256 shifts by one byte: 255, 128, 0, 64 gives 0xFF800040. A component above
    // 255 carries into the one before it.
    return ((first * 256u + second) * 256u + third) * 256u + fourth;
}

void RenderSpriteOverRect(pr::Sprite* sprite, const ph::Rect& rect, uint32_t colour)
{
    engQuad quad;
    sprite->GetLocalQuad(&quad);
    const float left = rect.origin.x, top = rect.origin.y;
    const float right = left + rect.size.x, bottom = top + rect.size.y;
    const ph::Vector<float> corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    pr::DrawQuadAt(quad, corners, colour);
}

MorvexGUIElement::MorvexGUIElement() : m_suspended(false) {}

MorvexGUIElement::~MorvexGUIElement()
{
    m_effects.clear();
    // Released without restoring it: the application keeps its own cursor.
    m_savedCursor = nullptr;
}

void MorvexGUIElement::SetCursorHost(MorvexCursorHost* host)
{
    g_cursorHost = host;
}

MorvexCursorHost* MorvexGUIElement::GetCursorHost()
{
    return g_cursorHost;
}

bool MorvexGUIElement::HitTest(ph::Vector<float> point)
{
    if (m_suspended)
        return false;
    return wf::GUIElement::HitTest(point);
}

void ShowHoverCursor(const ph::string& name, ph::Pointer<wf::Cursor>& saved)
{
    MorvexCursorHost* host = g_cursorHost;
    if (name.empty() || !host)
        return;
    wf::Cursor* cursor = host->GetCursorByName(name);
    if (!cursor)
        return;
    // Retained before the sound runs: nothing it does can take the cursor
    // away from under the switch.
    const ph::Pointer<wf::Cursor> keep(cursor);
    wf::Cursor* current = host->GetCursor();
    // Saved even when the named cursor is already current, since a set pointer marks the element
    // as showing its own cursor. The early returns above leave it untouched.
    saved = current;
    if (cursor != current)
        PlayCursorChangeSound();
    host->SetCursor(cursor);
}

void RestoreHoverCursor(ph::Pointer<wf::Cursor>& saved)
{
    if (!saved)
        return;
    const ph::Pointer<wf::Cursor> restored = saved;
    // Cleared before the host is called, while the local copy keeps the cursor alive through the
    // switch. Without a host the saved cursor is simply let go.
    saved = nullptr;
    if (g_cursorHost)
        g_cursorHost->SetCursor(restored.get());
}

bool MorvexGUIElement::HandleMouseEntered(wf::InputEvent*)
{
    ShowHoverCursor(m_cursorName, m_savedCursor);
    SetState(StateHover, true);
    return true;
}

bool MorvexGUIElement::HandleMouseExited(wf::InputEvent*)
{
    RestoreHoverCursor(m_savedCursor);
    // The pressed states go too, so a button held while the mouse leaves does not keep the element
    // looking pressed.
    SetState(StateHover | StateLeftPressed | StateRightPressed, false);
    return true;
}

void RenameHoverCursor(wf::Responder& element, ph::string& cursorName, const ph::string& name,
                       ph::Pointer<wf::Cursor>& saved)
{
    // Stored first, because the entry handler called below reads the new name.
    cursorName = name;
    if (!saved)
        return;
    const ph::Pointer<wf::Cursor> original = saved;
    const ph::Pointer<wf::InputEvent> blank(new wf::InputEvent(), ph::Adopt);
    // Through the virtual table, so that a widget's own entry runs too.
    element.HandleMouseEntered(blank.get());
    // The second entry saved the element's own cursor as the one to restore. Renaming from "hand"
    // to "zoom" over an arrow would otherwise leave the hand behind on exit; this puts the arrow
    // back.
    saved = original;
}

void MorvexGUIElement::SetCursorName(const ph::string& name)
{
    RenameHoverCursor(*this, m_cursorName, name, m_savedCursor);
}

void MorvexGUIElement::Detach()
{
    // A listener may take the element out of the tree; it lives until the
    // dispatch is over.
    const ph::Pointer<MorvexGUIElement> keep(this);
    Event* event = new Event("NodeEvent.Detach");
    event->Autorelease();
    // True means a listener has taken over, so the element stays in the tree for now.
    if (dispatchEvent(event))
        return;
    m_dead = true;
    if (Parent())
        Parent()->Remove(this);
}

void MorvexGUIElement::SetEffect(const ph::string& eventName, GUIEffect* effect)
{
    // The effect is registered as an ordinary listener, so one attached to "NodeEvent.Detach"
    // makes Detach leave the removal to it.
    addEventListener(eventName, effect);
}
