/*
 * Keeps two 256-entry key tables, one updated as input arrives and one as messages are taken from
 * the queue, and answers the Windows key, mouse and cursor calls from them. A key enters at
 * Win32KeyInput, also when SendInput makes it: the newest hook may swallow it, otherwise the
 * arrival table changes and a message is posted. The second table catches up when
 * NoteRetrievedMessage sees that message, so GetKeyState can lag behind GetAsyncKeyState. Mouse
 * buttons take the same two steps through MouseButton, without the hooks. Capture, cursor, hooks
 * and click memory live in file-level variables shared by the functions.
 */
#include "platform/win32/Win32Input.h"

#include "platform/win32/Win32Internal.h"
#include "platform/win32/Win32Time.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

namespace
{

BYTE keyState[256];   // as of the last message taken from the queue
BYTE asyncState[256]; // as input arrives
POINT cursorPos = {0, 0};
// While false, GetCursorPos reports a far-off point instead of cursorPos, which keeps its last
// value.
bool cursorInside = false;
HWND captureWindow = nullptr;
HCURSOR currentCursor = nullptr;
// The cursor shows while this is 0 or more and currentCursor is not null; SetCursor and ShowCursor
// both apply that rule.
int cursorShowCount = 0;

struct HookRecord
{
    HHOOK handle;
    HOOKPROC proc;
};
// Newest first; CallNextHookEx relies on this order to find the next older hook.
std::vector<HookRecord> hooks;
int nextHookId = 1;

// Double clicks: the same button again within the time and the box.
struct ClickRecord
{
    // The press a following one is compared with. It counts only while armed is true, so a default
    // record never makes a double click.
    HWND hwnd = nullptr;
    int button = 0;
    DWORD time = 0;
    int x = 0, y = 0;
    bool armed = false;
};
ClickRecord lastClick;

const BYTE kHeld = 0x80;
const BYTE kToggled = 0x01;

// Changes only the held bit, so the toggle bit of a lock key survives its press and release. Codes
// outside 1 to 255 are ignored.
void SetHeld(BYTE* table, int vk, bool down)
{
    if (vk <= 0 || vk > 255)
        return;
    if (down)
        table[vk] |= kHeld;
    else
        table[vk] &= static_cast<BYTE>(~kHeld);
}

// A generic modifier is held while either side is: letting go of left Shift with right Shift still
// down leaves VK_SHIFT held.
void UpdateGeneric(BYTE* table)
{
    SetHeld(table, VK_SHIFT, (table[VK_LSHIFT] | table[VK_RSHIFT]) & kHeld);
    SetHeld(table, VK_CONTROL, (table[VK_LCONTROL] | table[VK_RCONTROL]) & kHeld);
    SetHeld(table, VK_MENU, (table[VK_LMENU] | table[VK_RMENU]) & kHeld);
}

void NoteKey(BYTE* table, int vk, bool down, bool toggles)
{
    if (vk <= 0 || vk > 255)
        return;
    // Read before SetHeld changes the bit. A lock key flips only on the step from up to down, so a
    // Caps Lock held through five repeats flips once.
    const bool wasDown = table[vk] & kHeld;
    if (toggles && down && !wasDown && (vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL))
        table[vk] ^= kToggled;
    SetHeld(table, vk, down);
    switch (vk)
    {
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
        // The generic modifier follows its left and right keys.
        UpdateGeneric(table);
        break;
    case VK_SHIFT:
        // Releasing the generic code clears both sides too; otherwise the next UpdateGeneric would
        // find a side still held and set the generic key again.
        if (!down)
            table[VK_LSHIFT] = table[VK_RSHIFT] = 0;
        break;
    case VK_CONTROL:
        if (!down)
            table[VK_LCONTROL] = table[VK_RCONTROL] = 0;
        break;
    case VK_MENU:
        if (!down)
            table[VK_LMENU] = table[VK_RMENU] = 0;
        break;
    default:
        break;
    }
}

// Answers 0 for keys without a shifted character of their own, such as Space and Enter; ToAscii
// then falls back to UsPlain.
char UsShifted(UINT vk)
{
    // Indexed by the digit on the key, so the string starts with the character above 0: key '2'
    // gives digits[2], '@'.
    static const char digits[] = ")!@#$%^&*(";
    if (vk >= '0' && vk <= '9')
        return digits[vk - '0'];
    switch (vk)
    {
    case VK_OEM_1:
        return ':';
    case VK_OEM_PLUS:
        return '+';
    case VK_OEM_COMMA:
        return '<';
    case VK_OEM_MINUS:
        return '_';
    case VK_OEM_PERIOD:
        return '>';
    case VK_OEM_2:
        return '?';
    case VK_OEM_3:
        return '~';
    case VK_OEM_4:
        return '{';
    case VK_OEM_5:
        return '|';
    case VK_OEM_6:
        return '}';
    case VK_OEM_7:
        return '"';
    default:
        return 0;
    }
}

char UsPlain(UINT vk)
{
    // The virtual-key codes of the digit keys equal their ASCII codes, so the code itself is the
    // character.
    if (vk >= '0' && vk <= '9')
        return static_cast<char>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return static_cast<char>('0' + vk - VK_NUMPAD0);
    switch (vk)
    {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_BACK:
        return '\b';
    case VK_TAB:
        return '\t';
    case VK_ESCAPE:
        return 27;
    case VK_MULTIPLY:
        return '*';
    case VK_ADD:
        return '+';
    case VK_SUBTRACT:
        return '-';
    case VK_DECIMAL:
        return '.';
    case VK_DIVIDE:
        return '/';
    case VK_OEM_1:
        return ';';
    case VK_OEM_PLUS:
        return '=';
    case VK_OEM_COMMA:
        return ',';
    case VK_OEM_MINUS:
        return '-';
    case VK_OEM_PERIOD:
        return '.';
    case VK_OEM_2:
        return '/';
    case VK_OEM_3:
        return '`';
    case VK_OEM_4:
        return '[';
    case VK_OEM_5:
        return '\\';
    case VK_OEM_6:
        return ']';
    case VK_OEM_7:
        return '\'';
    default:
        return 0;
    }
}

} // namespace

namespace win32
{

// A double-click message counts as a press, because the second press of a pair is posted only in
// that form; without those cases the button would read as up until its release.
void NoteRetrievedMessage(const MSG& msg)
{
    switch (msg.message)
    {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        NoteKey(keyState, static_cast<int>(msg.wParam), true, true);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        NoteKey(keyState, static_cast<int>(msg.wParam), false, true);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetHeld(keyState, VK_LBUTTON, true);
        break;
    case WM_LBUTTONUP:
        SetHeld(keyState, VK_LBUTTON, false);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        SetHeld(keyState, VK_RBUTTON, true);
        break;
    case WM_RBUTTONUP:
        SetHeld(keyState, VK_RBUTTON, false);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        SetHeld(keyState, VK_MBUTTON, true);
        break;
    case WM_MBUTTONUP:
        SetHeld(keyState, VK_MBUTTON, false);
        break;
    default:
        break;
    }
}

void NoteAsyncKey(int vk, bool down)
{
    // Passes false for toggles: arriving keys change held bits only, and the toggles GetKeyState
    // reports follow the retrieved messages.
    NoteKey(asyncState, vk, down, false);
}

void NoteCursor(int screenX, int screenY)
{
    cursorPos = {screenX, screenY};
    cursorInside = true;
}

void NoteCursorLeft(HWND hwnd)
{
    // The window that has the capture still follows the mouse beyond its edges, so its cursor
    // position stays valid.
    if (captureWindow && captureWindow == hwnd)
        return;
    cursorInside = false;
}

void InitToggleKeys(bool caps, bool num, bool scroll)
{
    // Assigns the whole byte, so the held bit of these three keys is cleared as well.
    keyState[VK_CAPITAL] = asyncState[VK_CAPITAL] = caps ? kToggled : 0;
    keyState[VK_NUMLOCK] = asyncState[VK_NUMLOCK] = num ? kToggled : 0;
    keyState[VK_SCROLL] = asyncState[VK_SCROLL] = scroll ? kToggled : 0;
}

// Buttons count as of the last message retrieved, Shift and Control as of the input's arrival.
UINT MouseKeyFlags()
{
    UINT flags = 0;
    if (keyState[VK_LBUTTON] & kHeld)
        flags |= MK_LBUTTON;
    if (keyState[VK_RBUTTON] & kHeld)
        flags |= MK_RBUTTON;
    if (keyState[VK_MBUTTON] & kHeld)
        flags |= MK_MBUTTON;
    if (asyncState[VK_SHIFT] & kHeld)
        flags |= MK_SHIFT;
    if (asyncState[VK_CONTROL] & kHeld)
        flags |= MK_CONTROL;
    return flags;
}

void MouseButton(HWND hwnd, int button, bool down, int x, int y)
{
    // button: 0 left, 1 right, 2 middle
    static const UINT downMsg[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT upMsg[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static const UINT dblMsg[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    static const int vk[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    if (button < 0 || button > 2 || !IsWindow(hwnd))
        return;
    SetHeld(asyncState, vk[button], down);
    const LPARAM pos = MAKELPARAM(x, y);
    if (!down)
    {
        PostMessageA(hwnd, upMsg[button], MouseKeyFlags(), pos);
        return;
    }
    // The unsigned difference below stays right when the millisecond clock wraps: a press at
    // 0xFFFFFFF0 and one at 0x10 are 0x20, or 32, apart.
    const DWORD now = timeGetTime();
    // The system metric is the full width of the box around the first press, so half of it is
    // allowed to each side.
    const int boxX = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
    const int boxY = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    const bool dbl = lastClick.armed && lastClick.hwnd == hwnd && lastClick.button == button &&
                     now - lastClick.time <= GetDoubleClickTime() && std::abs(x - lastClick.x) <= boxX &&
                     std::abs(y - lastClick.y) <= boxY;
    // The class must ask for double clicks; the engine's class does.
    PostMessageA(hwnd, dbl ? dblMsg[button] : downMsg[button], MouseKeyFlags(), pos);
    // A double click ends the pair: a third press is a plain press again.
    lastClick = ClickRecord{hwnd, button, now, x, y, !dbl};
}

} // namespace win32

// The cursor, its position, the show count and the installed hooks are left as they are.
void Win32ResetInputState()
{
    std::fill(keyState, keyState + 256, BYTE(0));
    std::fill(asyncState, asyncState + 256, BYTE(0));
    captureWindow = nullptr;
    lastClick = ClickRecord();
}

SHORT GetKeyState(int key)
{
    if (key <= 0 || key > 255)
        return 0;
    const BYTE s = keyState[key];
    // Bit 15 is the sign bit of a SHORT, so a held key gives a negative number, and callers may
    // test for less than 0.
    return static_cast<SHORT>(((s & kHeld) ? 0x8000 : 0) | (s & kToggled));
}

SHORT GetAsyncKeyState(int key)
{
    if (key <= 0 || key > 255)
        return 0;
    return static_cast<SHORT>((asyncState[key] & kHeld) ? 0x8000 : 0);
}

BOOL GetKeyboardState(PBYTE state)
{
    if (!state)
        return FALSE;
    // The caller's buffer must have room for 256 bytes.
    std::copy(keyState, keyState + 256, state);
    return TRUE;
}

// Works from the table passed in, not from the live key state; a null table means no key held and
// no toggle on.
int ToAscii(UINT key, UINT, const BYTE* state, WORD* chars, UINT)
{
    if (!chars || key > 255)
        return 0;
    BYTE none[256] = {};
    const BYTE* s = state ? state : none;
    const bool shift = s[VK_SHIFT] & kHeld;
    const bool ctrl = s[VK_CONTROL] & kHeld;
    const bool alt = s[VK_MENU] & kHeld;
    const bool caps = s[VK_CAPITAL] & kToggled;
    int c = 0;
    if (ctrl && alt)
        c = 0; // the US layout has no AltGr characters
    else if (key >= 'A' && key <= 'Z')
    {
        // Ctrl with a letter gives its control code, whatever Shift and Caps Lock say: Ctrl+C is
        // 'C' - 'A' + 1 = 3. Without Ctrl, Shift and Caps Lock cancel each other, so both together
        // give a small letter.
        if (ctrl)
            c = static_cast<int>(key - 'A' + 1);
        else
            c = (shift != caps) ? static_cast<int>(key) : static_cast<int>(key - 'A' + 'a');
    }
    else if (ctrl)
    {
        switch (key)
        {
        case VK_OEM_4:
            c = 27;
            break;
        case VK_OEM_5:
            c = 28;
            break;
        case VK_OEM_6:
            c = 29;
            break;
        case VK_RETURN:
            c = '\n';
            break;
        case VK_BACK:
            c = 127;
            break;
        case VK_SPACE:
            c = ' ';
            break;
        case VK_ESCAPE:
            c = 27;
            break;
        default:
            c = 0;
            break;
        }
    }
    else if (shift && UsShifted(key))
        c = static_cast<unsigned char>(UsShifted(key));
    else if (!(shift && key >= VK_NUMPAD0 && key <= VK_NUMPAD9))
        c = static_cast<unsigned char>(UsPlain(key));
    // Zero stands for no character here, and chars is then left untouched.
    if (!c)
        return 0;
    chars[0] = static_cast<WORD>(c);
    return 1;
}

HWND SetCapture(HWND hwnd)
{
    HWND old = captureWindow;
    if (!IsWindow(hwnd))
        return old;
    captureWindow = hwnd;
    if (hwnd->sdl)
        SDL_CaptureMouse(SDL_TRUE);
    return old;
}

// IsWindow comes before the look at sdl, since the window may have been destroyed while it had the
// capture.
BOOL ReleaseCapture()
{
    if (captureWindow && IsWindow(captureWindow) && captureWindow->sdl)
        SDL_CaptureMouse(SDL_FALSE);
    captureWindow = nullptr;
    return TRUE;
}

HWND GetCapture()
{
    return captureWindow;
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    *point = cursorInside ? cursorPos : POINT{-32768, -32768};
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    // Stored at once, so a GetCursorPos right after this call sees the new position without
    // waiting for a mouse event.
    cursorPos = {x, y};
    HWND hwnd = WindowFromPoint(cursorPos);
    cursorInside = hwnd != nullptr;
    if (hwnd && hwnd->sdl)
    {
        // SDL wants a position in the window's own pixels, which differ from client coordinates
        // while a display mode is in force.
        const POINT at = win32::WindowPixelsFromClient(hwnd, x - hwnd->rect.left, y - hwnd->rect.top);
        SDL_WarpMouseInWindow(hwnd->sdl, at.x, at.y);
    }
    return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    // Static objects, so the same name gives the same pointer on each call, and an SDL cursor
    // stored in one by SetCursor is kept. Callers must not delete them.
    static HCURSOR__ arrow{32512, nullptr}, ibeam{32513, nullptr}, wait{32514, nullptr},
        cross{32515, nullptr}, hand{32649, nullptr};
    if (instance || !IS_INTRESOURCE(name))
        return nullptr;
    // The name is a small number carried in a pointer, as MAKEINTRESOURCEA builds it, and must not
    // be read as text.
    switch (reinterpret_cast<ULONG_PTR>(name))
    {
    case 32512:
        return &arrow;
    case 32513:
        return &ibeam;
    case 32514:
        return &wait;
    case 32515:
        return &cross;
    case 32649:
        return &hand;
    default:
        return nullptr;
    }
}

static SDL_SystemCursor SdlCursorFor(int id)
{
    switch (id)
    {
    case 32513:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514:
        return SDL_SYSTEM_CURSOR_WAIT;
    case 32515:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32649:
        return SDL_SYSTEM_CURSOR_HAND;
    default:
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR old = currentCursor;
    // Recorded even before video is up, so GetCursor and the return value of the next call are
    // right without SDL.
    currentCursor = cursor;
    if (!win32::VideoReady())
        return old;
    if (!cursor)
    {
        SDL_ShowCursor(SDL_DISABLE);
        return old;
    }
    // The SDL cursor is made on first use and kept in the record; if creation fails the field
    // stays null and the next call tries again.
    if (!cursor->sdlCursor && cursor->systemId)
        cursor->sdlCursor = SDL_CreateSystemCursor(SdlCursorFor(cursor->systemId));
    if (cursor->sdlCursor)
        SDL_SetCursor(static_cast<SDL_Cursor*>(cursor->sdlCursor));
    // Choosing a cursor does not override ShowCursor: with a count of -1 it stays hidden until the
    // count is back at 0.
    if (cursorShowCount >= 0)
        SDL_ShowCursor(SDL_ENABLE);
    return old;
}

HCURSOR GetCursor()
{
    return currentCursor;
}

int ShowCursor(BOOL show)
{
    cursorShowCount += show ? 1 : -1;
    if (win32::VideoReady())
        SDL_ShowCursor(cursorShowCount >= 0 && currentCursor ? SDL_ENABLE : SDL_DISABLE);
    return cursorShowCount;
}

HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE, DWORD)
{
    if (idHook != WH_KEYBOARD_LL || !proc)
        return nullptr;
    // The handle is a running number in pointer form, starting at 1 so that it differs from null.
    // It must never be dereferenced.
    HHOOK handle = reinterpret_cast<HHOOK>(static_cast<intptr_t>(nextHookId++));
    // The newest hook is called first.
    hooks.insert(hooks.begin(), HookRecord{handle, proc});
    return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    for (auto it = hooks.begin(); it != hooks.end(); ++it)
        if (it->handle == hook)
        {
            hooks.erase(it);
            return TRUE;
        }
    return FALSE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    // Looks up the caller's own place and calls the one after it. The oldest hook, or a handle no
    // longer in the list, gets 0, which lets the key pass.
    for (size_t i = 0; i < hooks.size(); ++i)
        if (hooks[i].handle == hook)
            return i + 1 < hooks.size() ? hooks[i + 1].proc(code, wParam, lParam) : 0;
    return 0;
}

bool Win32KeyInput(int vk, bool down, bool repeat, bool injected)
{
    if (vk <= 0 || vk > 255)
        return false;
    // The Alt key itself is tested by code, because its own press is not yet in the table at this
    // point.
    const bool alt = (asyncState[VK_MENU] & kHeld) || vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU;
    // Alt makes a system key unless Ctrl is held too, so Ctrl+Alt combinations arrive as plain key
    // messages; F10 is a system key even alone.
    const bool sys = (alt && !(asyncState[VK_CONTROL] & kHeld)) || vk == VK_F10;
    const UINT scan = win32::ScanFromVk(vk);
    const bool extended = win32::IsExtendedVk(vk, 0);
    if (!hooks.empty())
    {
        KBDLLHOOKSTRUCT data{static_cast<DWORD>(vk), scan,
                             static_cast<DWORD>((extended ? LLKHF_EXTENDED : 0) |
                                                (injected ? LLKHF_INJECTED : 0) | (alt ? LLKHF_ALTDOWN : 0) |
                                                (down ? 0 : LLKHF_UP)),
                             timeGetTime(), 0};
        const WPARAM msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        // Only the newest hook is called from here; older ones run if it passes the key on with
        // CallNextHookEx. The data is on the stack and valid only during the call. A swallowed key
        // leaves the held state unchanged and posts nothing.
        if (hooks.front().proc(HC_ACTION, msg, reinterpret_cast<LPARAM>(&data)) != 0)
            return false;
    }
    win32::NoteAsyncKey(vk, down);
    // Messages carry the generic modifier codes.
    int msgVk = vk;
    if (vk == VK_LSHIFT || vk == VK_RSHIFT)
        msgVk = VK_SHIFT;
    else if (vk == VK_LCONTROL || vk == VK_RCONTROL)
        msgVk = VK_CONTROL;
    else if (vk == VK_LMENU || vk == VK_RMENU)
        msgVk = VK_MENU;
    HWND target = win32::KeyTarget();
    if (!target)
        return true;
    // Low word: repeat count 1; bits 16 to 23: scan code; then bit 24 extended, 29 Alt, 30 was
    // down before, 31 released. With scan code 0x1E and no Alt, a first press gives 0x001E0001 and
    // the release 0xC01E0001.
    LPARAM lp = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
    if (extended)
        lp |= 1 << 24;
    if (alt)
        lp |= 1 << 29;
    if (repeat || !down)
        lp |= 1 << 30;
    if (!down)
        lp |= static_cast<LPARAM>(1u << 31);
    const UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    PostMessageA(target, message, static_cast<WPARAM>(msgVk), lp);
    return true;
}

UINT SendInput(UINT count, INPUT* inputs, int size)
{
    // A size other than this INPUT's means the caller's array has another layout, so nothing is
    // read from it.
    if (!inputs || size != static_cast<int>(sizeof(INPUT)))
        return 0;
    UINT sent = 0;
    for (UINT i = 0; i < count; ++i)
    {
        // Entries of other types are skipped and not counted, while a key swallowed by a hook
        // still counts as sent.
        if (inputs[i].type != INPUT_KEYBOARD)
            continue;
        const bool down = !(inputs[i].ki.dwFlags & KEYEVENTF_KEYUP);
        const int vk = inputs[i].ki.wVk;
        // A press of a key already held is marked as a repeat; the table is read afresh for each
        // entry, so two presses in one array give a press and a repeat.
        const bool repeat = down && (asyncState[vk & 0xFF] & kHeld);
        Win32KeyInput(vk, down, repeat, true);
        ++sent;
    }
    return sent;
}
