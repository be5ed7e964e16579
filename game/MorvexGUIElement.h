#pragma once
// The base of the game's simple widgets: a GUI element that is also an event
// dispatcher, with a cursor of its own shown while the mouse is over it, a
// suspended flag that switches its own hit test off, a detach that announces
// itself with "NodeEvent.Detach", and GUI effects attached to its events.
#include "foundation/Pointer.h"
#include "foundation/String.h"
#include "framework/ui/GUIElement.h"
#include "game/EventDispatcher.h"

#include <cstdint>
#include <map>

namespace pr
{
class Sprite;
} // namespace pr
namespace wf
{
class Cursor;
} // namespace wf
class GUIEffect;

// A colour from four script integers in the order the caller gives them:
// ((first * 256 + second) * 256 + third) * 256 + fourth, wrapping in 32-bit
// unsigned arithmetic (components in 0..255 give 0xFFRRGGBB-style values).
uint32_t PackColour(uint32_t first, uint32_t second, uint32_t third, uint32_t fourth);
// Draws the sprite's current image stretched over the rectangle, unrotated,
// in one colour, through the engine's masked-quad call.
void RenderSpriteOverRect(pr::Sprite* sprite, const ph::Rect& rect, uint32_t colour);

// What a game GUI element needs of the game application: its cursors by name
// and the current cursor. The game application installs itself as the host
// (MorvexGUIElement::SetCursorHost); without a host no named cursor is found,
// so hovering only sets the hover state.
class MorvexCursorHost
{
public:
    virtual ~MorvexCursorHost() {}
    // Null when the game knows no cursor of that name.
    virtual wf::Cursor* GetCursorByName(const ph::string& name) = 0;
    virtual wf::Cursor* GetCursor() = 0;
    virtual void SetCursor(wf::Cursor* cursor) = 0;
};

// The hover cursor of the game's elements. Shows the host's cursor of that
// name, keeping the current one in `saved`, and plays "cursor_change" when the
// cursor changes; nothing happens without a name, a host or such a cursor.
void ShowHoverCursor(const ph::string& name, ph::Pointer<wf::Cursor>& saved);
// Makes the saved cursor current again and clears it; nothing without one.
void RestoreHoverCursor(ph::Pointer<wf::Cursor>& saved);
// Stores the element's new cursor name. While the element shows its own
// cursor (`saved` is set) it is entered again, through its virtual handler, so
// that the new cursor shows at once; `saved` keeps the cursor from before.
void RenameHoverCursor(wf::Responder& element, ph::string& cursorName, const ph::string& name,
                       ph::Pointer<wf::Cursor>& saved);

class MorvexGUIElement : public wf::GUIElement, public EventDispatcher
{
public:
    MorvexGUIElement();
    ~MorvexGUIElement() override;

    // Not owned; null removes the host.
    static void SetCursorHost(MorvexCursorHost* host);
    static MorvexCursorHost* GetCursorHost();

    // False while suspended, else the GUI element's bounds test.
    bool HitTest(ph::Vector<float> point) override;

    // Shows the named cursor (saving the current one) and sets the hover state.
    bool HandleMouseEntered(wf::InputEvent* event) override;
    // Restores the saved cursor and clears the hover and pressed states.
    bool HandleMouseExited(wf::InputEvent* event) override;

    // Dispatches "NodeEvent.Detach" on the element. Without a listener for it
    // the element dies and leaves its parent at once; with one, the listeners
    // decide (an effect on that event removes the element when it finishes).
    // Unlike the scene node's plain Detach, which scripts call.
    virtual void Detach();

    // While the mouse is over the element and its cursor shows, the new
    // cursor shows at once; leaving still restores the cursor from before.
    void SetCursorName(const ph::string& name);
    const ph::string& GetCursorName() const { return m_cursorName; }

    void SetSuspended(bool suspended) { m_suspended = suspended; }
    bool IsSuspended() const { return m_suspended; }

    // The effect starts whenever an event of that type is dispatched on the
    // element; attaching it twice runs it twice.
    void SetEffect(const ph::string& eventName, GUIEffect* effect);

    // Non-null exactly while the element shows its own cursor.
    wf::Cursor* GetSavedCursor() const { return m_savedCursor.get(); }

private:
    ph::string m_cursorName;
    ph::Pointer<wf::Cursor> m_savedCursor;
    // Kept for the widgets' layout of the class; nothing reads or fills it.
    std::map<ph::string, ph::Pointer<GUIEffect>> m_effects;
    bool m_suspended;
};
