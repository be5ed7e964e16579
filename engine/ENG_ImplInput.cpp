// The input queue and the per-frame input state.
#include "engine/ENG_Impl.h"

#include "platform/win32/Win32Input.h"
#include "platform/win32/Win32Window.h"

#include <cstring>

namespace
{

// Turns window input into queued events and into a per-frame summary: which keys went down or up,
// the last key and character, the wheel total and the mouse position. BuildEvent feeds all of
// these, the Input_ getters read them during the frame, and ClearQueue empties all but the mouse
// position afterwards. Events not taken with Input_GetEvent by then are lost. InputInit must run
// once the window exists, because mouse positions are kept in client coordinates.
const BYTE kWentDown = 0x01;
// Separate bits, so a key pressed and released within one frame reports both Input_KeyDown and
// Input_KeyUp.
const BYTE kWentUp = 0x02;

// Guards each index into keyStates, as key values come from callers unchecked.
bool IsKeyCode(int key)
{
    return key >= 0 && key < 256;
}

// Returns static strings, so the caller never frees them. Runs of consecutive codes use tables and
// the rest go through the switch; a code without a name gives "?".
const char* KeyNameOf(int key)
{
    static const char* const digits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static const char* const letters[26] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                            "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const char* const numpad[10] = {"NumPad 0", "NumPad 1", "NumPad 2", "NumPad 3", "NumPad 4",
                                           "NumPad 5", "NumPad 6", "NumPad 7", "NumPad 8", "NumPad 9"};
    static const char* const functions[12] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                              "F7", "F8", "F9", "F10", "F11", "F12"};
    // The codes of the digit and letter keys equal their upper-case ASCII characters, so 'C' - 'A'
    // = 2 picks "C".
    if (key >= '0' && key <= '9')
        return digits[key - '0'];
    if (key >= 'A' && key <= 'Z')
        return letters[key - 'A'];
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)
        return numpad[key - VK_NUMPAD0];
    if (key >= VK_F1 && key <= VK_F12)
        return functions[key - VK_F1];
    switch (key)
    {
    case 1:
        return "Left Mouse Button";
    case 2:
        return "Right Mouse Button";
    case 4:
        return "Middle Mouse Button";
    case 8:
        return "Backspace";
    case 9:
        return "Tab";
    case 13:
        return "Enter";
    case 16:
        return "Shift";
    case 17:
        return "Ctrl";
    case 18:
        return "Alt";
    case 19:
        return "Pause";
    case 20:
        return "Caps Lock";
    case 27:
        return "Escape";
    case 32:
        return "Space";
    case 33:
        return "Page Up";
    case 34:
        return "Page Down";
    case 35:
        return "End";
    case 36:
        return "Home";
    case 37:
        return "Left Arrow";
    case 38:
        return "Up Arrow";
    case 39:
        return "Right Arrow";
    case 40:
        return "Down Arrow";
    case 45:
        return "Insert";
    case 46:
        return "Delete";
    case 91:
        return "Left Win";
    case 92:
        return "Right Win";
    case 93:
        return "Application";
    case 106:
        return "Multiply";
    case 107:
        return "Add";
    case 109:
        return "Subtract";
    case 110:
        return "Decimal";
    case 111:
        return "Divide";
    case 144:
        return "Num Lock";
    case 145:
        return "Scroll Lock";
    case 186:
        return "Semicolon";
    case 187:
        return "Equals";
    case 188:
        return "Comma";
    case 189:
        return "Minus";
    case 190:
        return "Period";
    case 191:
        return "Slash";
    case 192:
        return "Grave";
    case 219:
        return "Left bracket";
    case 220:
        return "Backslash";
    case 221:
        return "Right bracket";
    case 222:
        return "Apostrophe";
    default:
        return "?";
    }
}

int CharacterOf(int key, int scan, const BYTE* keyboard)
{
    if (!IsKeyCode(key))
        return 0;
    WORD chars[2] = {0, 0};
    // Only a result of exactly one character counts. Keys without a character, dead keys and pairs
    // all give 0. The keyboard array carries the shift and lock states, so the same key can give
    // 'a' or 'A'.
    return ToAscii(static_cast<UINT>(key), static_cast<UINT>(scan), keyboard, chars, 0) == 1 ? chars[0] : 0;
}

} // namespace

// Builds one event and queues it, then updates the per-frame summary. The meaning of key depends
// on type: a key or button code, or the wheel step for ENG_EVENT_MOUSEWHEEL. The switch may
// replace x and y before the shared position code below reads them.
void ENG_Impl::BuildEvent(int key, int type, int scan, int flags, int x, int y)
{
    engInputEvent ev = {};
    ev.type = type;
    keyStatesMarked = true;
    BYTE keyboard[256];
    GetKeyboardState(keyboard);

    switch (type)
    {
    case ENG_EVENT_KEYDOWN:
        // An auto-repeat does not count as going down again, so Input_KeyDown is true only in the
        // frame of the real press. The repeat is still queued and still sets lastKey.
        if (!(flags & ENG_EVENTFLAG_REPEAT) && IsKeyCode(key))
            keyStates[key] |= kWentDown;
        ev.chr = CharacterOf(key, scan, keyboard);
        ev.key = key;
        break;
    case ENG_EVENT_KEYUP:
        if (IsKeyCode(key))
            keyStates[key] |= kWentUp;
        ev.chr = CharacterOf(key, scan, keyboard);
        ev.key = key;
        break;
    case ENG_EVENT_MOUSEWHEEL:
    {
        ev.wheel = key;
        POINT pt = {x, y};
        // Wheel positions arrive in screen coordinates, so they are converted before the clamping,
        // which works in client coordinates.
        ScreenToClient(window, &pt);
        x = pt.x;
        y = pt.y;
        break;
    }
    case ENG_EVENT_MBUTTONDOWN:
        ev.key = key;
        if (IsKeyCode(key))
            keyStates[key] |= kWentDown;
        // Capture keeps mouse messages coming while a drag is outside the window. The captured
        // flag makes UpdateMouseOver report true for as long.
        SetCapture(window);
        captured = true;
        break;
    case ENG_EVENT_MBUTTONUP:
        ev.key = key;
        if (IsKeyCode(key))
            keyStates[key] |= kWentUp;
        ReleaseCapture();
        if (hideMouse)
            Input_SetMousePos(mouseX, mouseY);
        // A release is reported at the last tracked mouse position, not at the one passed in; with
        // a hidden mouse the cursor is moved back there too.
        x = static_cast<int>(mouseX);
        y = static_cast<int>(mouseY);
        captured = false;
        break;
    default: // mouse move
        ev.key = key;
        break;
    }

    ev.flags = flags;
    // The high bit of GetKeyState tells that a key is held; the low bit, used for the three lock
    // keys below, tells that it is toggled on.
    if (GetKeyState(VK_SHIFT) & 0x8000)
        ev.flags |= ENG_EVENTFLAG_SHIFT;
    if (GetKeyState(VK_CONTROL) & 0x8000)
        ev.flags |= ENG_EVENTFLAG_CTRL;
    if (GetKeyState(VK_MENU) & 0x8000)
        ev.flags |= ENG_EVENTFLAG_ALT;
    if (GetKeyState(VK_CAPITAL) & 0x1)
        ev.flags |= ENG_EVENTFLAG_CAPSLOCK;
    if (GetKeyState(VK_SCROLL) & 0x1)
        ev.flags |= ENG_EVENTFLAG_SCROLLLOCK;
    if (GetKeyState(VK_NUMLOCK) & 0x1)
        ev.flags |= ENG_EVENTFLAG_NUMLOCK;

    // (-1, -1) means "no position": the event takes the mouse position. Any
    // other position is kept inside the screen, so a drag past the left edge
    // reads 0 rather than the old position.
    if (x == -1 && y == -1)
    {
        ev.x = mouseX;
        ev.y = mouseY;
    }
    else
    {
        if (x < 0)
            x = 0;
        if (y < 0)
            y = 0;
        // The last valid pixel is one less than the size: with a width of 800, x = 800 becomes
        // 799.
        if (x >= screenWidth)
            x = screenWidth - 1;
        if (y >= screenHeight)
            y = screenHeight - 1;
        ev.x = static_cast<float>(x);
        ev.y = static_cast<float>(y);
    }

    eventQueue.push_back(ev);

    if (type == ENG_EVENT_KEYDOWN || type == ENG_EVENT_MBUTTONDOWN)
    {
        // For a mouse button ev.chr is still 0, so a click clears the last character.
        lastKey = key;
        lastChar = ev.chr;
    }
    else if (type == ENG_EVENT_MOUSEMOVE)
    {
        // Only a move changes the tracked position, and it takes the clamped values. Several wheel
        // steps in one frame add up below.
        mouseX = ev.x;
        mouseY = ev.y;
    }
    else if (type == ENG_EVENT_MOUSEWHEEL)
        wheel += ev.wheel;
}

bool ENG_Impl::Input_GetEvent(engInputEvent* event)
{
    if (eventQueue.empty())
        return false;
    // A null event still removes the front entry, which lets a caller skip one.
    if (event)
        *event = eventQueue.front();
    eventQueue.pop_front();
    return true;
}

void ENG_Impl::Input_GetMousePos(float* x, float* y)
{
    if (x)
        *x = mouseX;
    if (y)
        *y = mouseY;
}

// Takes client coordinates and moves the system cursor. It leaves mouseX and mouseY alone; they
// follow when a move event is built.
void ENG_Impl::Input_SetMousePos(float x, float y)
{
    POINT pt = {static_cast<LONG>(x), static_cast<LONG>(y)};
    ClientToScreen(window, &pt);
    SetCursorPos(pt.x, pt.y);
}

int ENG_Impl::Input_GetMouseWheel()
{
    return wheel;
}

bool ENG_Impl::Input_IsMouseOver()
{
    return mouseOver;
}

bool ENG_Impl::Input_KeyDown(int key)
{
    // Reads the marks gathered for this frame, whereas Input_GetKeyState asks whether the key is
    // held now.
    return IsKeyCode(key) && (keyStates[key] & kWentDown);
}

bool ENG_Impl::Input_KeyUp(int key)
{
    return IsKeyCode(key) && (keyStates[key] & kWentUp);
}

bool ENG_Impl::Input_GetKeyState(int key)
{
    return IsKeyCode(key) && (GetKeyState(key) & 0x8000);
}

const char* ENG_Impl::Input_GetKeyName(int key)
{
    return IsKeyCode(key) ? KeyNameOf(key) : "?";
}

int ENG_Impl::Input_GetKey()
{
    return lastKey;
}

int ENG_Impl::Input_GetChar()
{
    return lastChar;
}

void ENG_Impl::InputInit()
{
    POINT pt;
    GetCursorPos(&pt);
    ScreenToClient(window, &pt);
    mouseX = static_cast<float>(pt.x);
    mouseY = static_cast<float>(pt.y);
    // Wipes marks that may be left from before, so the first frame starts with no key reported.
    std::memset(keyStates, 0, sizeof keyStates);
}

void ENG_Impl::UpdateMouseOver()
{
    if (captured)
    {
        mouseOver = true;
        return;
    }
    // Runs on every loop iteration: the window under the cursor first, the
    // client rectangle only when it is the engine's window.
    POINT pt;
    GetCursorPos(&pt);
    if (WindowFromPoint(pt) != window)
    {
        mouseOver = false;
        return;
    }
    RECT rc;
    POINT origin = {0, 0};
    GetClientRect(window, &rc);
    // Client point (0, 0) in screen coordinates is the offset to subtract. With the origin at
    // (100, 50), a cursor at (110, 60) becomes (10, 10), which can be compared with the client
    // rectangle. Borders and caption fall outside it.
    ClientToScreen(window, &origin);
    pt.x -= origin.x;
    pt.y -= origin.y;
    mouseOver = pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

// Ends the input of a frame. System_Start calls it after the frame has run, so that messages
// dispatched before a frame are visible throughout it.
void ENG_Impl::ClearQueue()
{
    // Most frames bring no input: the table is wiped only after a key or
    // button marked it.
    if (keyStatesMarked)
        std::memset(keyStates, 0, sizeof keyStates);
    keyStatesMarked = false;
    if (!eventQueue.empty())
        eventQueue.clear();
    lastKey = 0;
    lastChar = 0;
    wheel = 0;
}
