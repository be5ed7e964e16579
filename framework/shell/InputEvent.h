#pragma once
// The framework's input event: one engine input record converted to layout
// coordinates and handed to the responders. Events live on the stack of
// whoever makes them and are passed by pointer, never retained.
#include "foundation/RefCounter.h"
#include "foundation/Vector.h"

namespace wf
{

// Values of InputEvent::type.
namespace InputEventType
{
enum : int
{
    // Any other button, and blank events: no handler receives these.
    None = 0,
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    RightMouseDown = 3,
    RightMouseUp = 4,
    MouseMove = 5,
    MouseWheel = 6,
    KeyDown = 7,
    KeyUp = 8,
};
}

// Modifier bits of InputEvent::flags, the engine's own values.
namespace InputEventFlag
{
enum : int
{
    Shift = 0x01,
    Ctrl = 0x02,
    Alt = 0x04,
    CapsLock = 0x08,
    ScrollLock = 0x10,
    NumLock = 0x20,
    // An auto-repeated key-down, or the button-down of a double click.
    Repeat = 0x40,
};
}

class InputEvent : public ph::RefCounter
{
public:
    // A blank event, for calling a handler outside the routing: no position,
    // type None, and key and character -1, which no real key has.
    InputEvent();
    InputEvent(const ph::Vector<float>& position, int wheel, int type, int key, int chr, int flags);

    ph::Vector<float> GetPosition() const { return ph::Vector<float>(x, y); }

    float x, y;
    int type;
    int wheel;
    int key;
    int chr;
    int flags;
};

} // namespace wf
