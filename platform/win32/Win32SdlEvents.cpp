// SDL's window events turned into the messages Windows would deliver.
#include "platform/win32/Win32Input.h"
#include "platform/win32/Win32Internal.h"

#include <SDL.h>

namespace
{

// Takes a position in SDL window pixels and uses it in two forms: client coordinates for the
// messages, and screen coordinates for the noted cursor. With the window's left edge at 100, a
// client x of 30 is noted as 130.
void MouseMoved(HWND hwnd, int windowX, int windowY)
{
    const POINT client = win32::ClientFromWindowPixels(hwnd, windowX, windowY);
    const int x = client.x, y = client.y;
    win32::NoteCursor(hwnd->rect.left + x, hwnd->rect.top + y);
    // The right and bottom edges are exclusive: a client area 640 wide holds x from 0 to 639.
    const bool inside =
        x >= 0 && y >= 0 && x < hwnd->rect.right - hwnd->rect.left && y < hwnd->rect.bottom - hwnd->rect.top;
    // Posted ahead of the move, so the window can choose its cursor before it handles the new
    // position. The low word carries the hit code and the high word the message that caused it.
    PostMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
                 MAKELPARAM(inside ? HTCLIENT : HTNOWHERE, WM_MOUSEMOVE));
    PostMessageA(hwnd, WM_MOUSEMOVE, win32::MouseKeyFlags(), MAKELPARAM(x, y));
}

void WindowEvent(HWND hwnd, const SDL_WindowEvent& e)
{
    // Taken before the switch changes the rectangle, so the move case can shift the window and
    // keep its size.
    const LONG width = hwnd->rect.right - hwnd->rect.left;
    const LONG height = hwnd->rect.bottom - hwnd->rect.top;
    switch (e.event)
    {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        win32::SetActiveWindow(hwnd, true, false);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        win32::SetActiveWindow(hwnd, false, false);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // The flag lets a repeated event post nothing. It also pairs the two cases: a restore that
        // follows no minimize, as after leaving the maximized state, sends no WM_SIZE.
        if (!hwnd->minimized)
        {
            hwnd->minimized = true;
            win32::SetActiveWindow(hwnd, false, true);
            PostMessageA(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
        if (hwnd->minimized)
        {
            hwnd->minimized = false;
            PostMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
        }
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        PostMessageA(hwnd, WM_PAINT, 0, 0);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // In a display mode the window covers the display, and its client
        // area keeps the mode's size.
        if (win32::InDisplayMode(hwnd))
            break;
        // When the rectangle already holds the reported size there is nothing to tell the window,
        // so no second WM_SIZE is posted.
        if (e.data1 != width || e.data2 != height)
        {
            hwnd->rect.right = hwnd->rect.left + e.data1;
            hwnd->rect.bottom = hwnd->rect.top + e.data2;
            PostMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(e.data1, e.data2));
        }
        break;
    case SDL_WINDOWEVENT_MOVED:
        if (win32::InDisplayMode(hwnd))
            break;
        // Only the stored rectangle follows the move; no message is posted for it.
        hwnd->rect = {e.data1, e.data2, e.data1 + width, e.data2 + height};
        break;
    case SDL_WINDOWEVENT_LEAVE:
        win32::NoteCursorLeft(hwnd);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // The close box is the system menu's close command.
        PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    default:
        break;
    }
}

// Mouse and window events whose SDL id belongs to no known window are dropped. Key events are not
// looked up by window here.
void Translate(const SDL_Event& e)
{
    switch (e.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        const bool numLock = (SDL_GetModState() & KMOD_NUM) != 0;
        // Num Lock decides what a keypad digit means: keypad 7 is VK_HOME with it off and
        // VK_NUMPAD0 + 7 with it on. Keys without a table row give 0 and are dropped.
        const int vk = win32::VkFromScancode(e.key.keysym.scancode, numLock);
        if (vk)
            Win32KeyInput(vk, e.type == SDL_KEYDOWN, e.key.repeat != 0, false);
        break;
    }
    case SDL_MOUSEMOTION:
        if (HWND hwnd = win32::WindowFromSdlId(e.motion.windowID))
            MouseMoved(hwnd, e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (HWND hwnd = win32::WindowFromSdlId(e.button.windowID))
        {
            // Buttons beyond these three become -1, and MouseButton is still called with that
            // value.
            const int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                               : e.button.button == SDL_BUTTON_RIGHT  ? 1
                               : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                      : -1;
            const POINT at = win32::ClientFromWindowPixels(hwnd, e.button.x, e.button.y);
            // Noted before the button is handled, so the cursor position already matches the
            // click.
            win32::NoteCursor(hwnd->rect.left + at.x, hwnd->rect.top + at.y);
            win32::MouseButton(hwnd, button, e.type == SDL_MOUSEBUTTONDOWN, at.x, at.y);
        }
        break;
    case SDL_MOUSEWHEEL:
        if (HWND hwnd = win32::WindowFromSdlId(e.wheel.windowID))
        {
            int notches = e.wheel.y;
            // A flipped wheel reports the opposite sign, so negating it gives both settings the
            // same meaning.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                notches = -notches;
            // Two notches toward the user are -2 and give -2 * 120 = -240. The value travels in
            // the high word of wParam, so a reader must take that word as a signed 16-bit number.
            const int delta = notches * WHEEL_DELTA;
            // The wheel message carries screen coordinates.
            const POINT at = win32::ClientFromWindowPixels(hwnd, e.wheel.mouseX, e.wheel.mouseY);
            const int x = hwnd->rect.left + at.x;
            const int y = hwnd->rect.top + at.y;
            PostMessageA(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(win32::MouseKeyFlags(), delta), MAKELPARAM(x, y));
        }
        break;
    case SDL_WINDOWEVENT:
        if (HWND hwnd = win32::WindowFromSdlId(e.window.windowID))
            WindowEvent(hwnd, e.window);
        break;
    // The messages are posted, not sent, so no window procedure runs inside the loop and the
    // window list is not changed while it is walked.
    case SDL_QUIT:
        // A termination request closes the windows as their close box would.
        for (HWND hwnd : win32::Windows())
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

} // namespace

namespace win32
{

// Does nothing until SDL's video is up.
void PumpSdlEvents()
{
    if (!VideoReady())
        return;
    // One pump, then what it queued: the events a loop of SDL_PollEvent
    // would hand out, without the end marker it queues and takes off again on
    // every frame.
    SDL_PumpEvents();
    SDL_Event e;
    // Takes one event at a time in queue order. Both an empty queue (0) and an error (a negative
    // result) end the loop.
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        Translate(e);
}

} // namespace win32
