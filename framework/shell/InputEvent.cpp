/*
 * Fills every field in both constructors; the position vector is split into x and y, which
 * GetPosition joins again.
 */
#include "framework/shell/InputEvent.h"

namespace wf
{

InputEvent::InputEvent() : x(0), y(0), type(InputEventType::None), wheel(0), key(-1), chr(-1), flags(0) {}

InputEvent::InputEvent(const ph::Vector<float>& position, int wheel_, int type_, int key_, int chr_,
                       int flags_)
    : x(position.x), y(position.y), type(type_), wheel(wheel_), key(key_), chr(chr_), flags(flags_)
{
}

} // namespace wf
