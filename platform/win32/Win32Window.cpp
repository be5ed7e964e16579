/*
 * Keeps the registered window classes and the list of living windows, and answers the Windows
 * window calls from them. A class is registered first; creating a window then makes a record with
 * its geometry, style and procedure, plus a hidden SDL window unless it is a child or detached.
 * Later calls change the record first and then bring SDL into line with it, mostly through
 * PlaceWindow and ShowWindow. Changes are told to the window's procedure with SendMessageA, which
 * may call back into this code, so state is updated before most of these messages. The list
 * decides what counts as a window, while the focus and active window are shared by all the calls.
 */
#include "platform/d3d8/D3D8Window.h"
#include "platform/win32/Win32Input.h"
#include "platform/win32/Win32Internal.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace
{

// A registered class together with its own copy of the name, so the caller's string need not
// outlive the registration.
struct ClassRecord
{
    WNDCLASSA wc;
    // wc.lpszClassName points into this string, so a record must stay where it is. The nodes of a
    // std::map do not move when others are added or erased.
    std::string name;
};

// Keyed by the lower-cased name, because Windows compares class names without regard to case.
std::map<std::string, ClassRecord>& Classes()
{
    static std::map<std::string, ClassRecord> classes;
    return classes;
}

// Looked up on every frame (IsWindow), so a plain global rather than a
// function-local one with its guard.
std::vector<HWND> windowList;

std::vector<HWND>& WindowList()
{
    return windowList;
}

// Read when a window is created and when the screen's size is asked for; switching it leaves
// existing windows as they are.
bool detachedWindows = false;
// Must be cleared when its window leaves the list, or IsWindow would go on accepting a freed
// handle.
HWND lastFoundWindow = nullptr; // IsWindow's answer for the last window it found
HWND focusWindow = nullptr;
HWND activeWindow = nullptr;

// Null reads as an empty string. The cast to unsigned char matters: std::tolower is undefined for
// the negative values that bytes above 0x7F can have as plain char.
std::string Lower(const char* text)
{
    std::string s = text ? text : "";
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The drivers that open nothing on a screen, used only when asked for: by
// SDL_VIDEODRIVER, or by the headless switch of the tests.
bool IsHiddenDriver(const char* driver)
{
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// SDL_GetHint also reads the environment variable of the hint's name. An empty driver name does
// not count as asking, but MORVEX_HEADLESS counts as soon as it is set, whatever its value.
bool HiddenDriverAsked()
{
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return (asked && *asked) || std::getenv("MORVEX_HEADLESS");
}

// Why no window can open, once a start of SDL's video found no display; the
// start-up that needed the window fails and gives this as its cause. Video is
// not tried again: each try probes every driver, and some of them print a
// complaint of their own each time.
std::string noDisplay;

// The first cause is kept. A set but unanswered DISPLAY of ":5" gives "cannot open a display:
// DISPLAY=:5 does not answer".
void NoDisplay()
{
    if (!noDisplay.empty())
        return;
    const char* display = std::getenv("DISPLAY");
    noDisplay = display && *display
                    ? std::string("cannot open a display: DISPLAY=") + display + " does not answer"
                    : std::string("cannot open a display: DISPLAY is not set");
}

LONG Width(const RECT& r)
{
    return r.right - r.left;
}

LONG Height(const RECT& r)
{
    return r.bottom - r.top;
}

} // namespace

namespace win32
{

// Brings the SDL window into line with the record's style and rectangle; a detached or child
// window has nothing to bring into line. While a display mode is in force the window covers the
// display, and its own rectangle is not applied.
void PlaceWindow(HWND hwnd)
{
    if (!hwnd->sdl)
        return;
    if (InDisplayMode(hwnd))
    {
        CoverDisplay(hwnd);
        return;
    }
    UncoverDisplay(hwnd);
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared. A style
    // with WS_BORDER alone (0x00800000) stays borderless.
    SDL_SetWindowBordered(hwnd->sdl, (hwnd->style & WS_CAPTION) == WS_CAPTION ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(hwnd->sdl, (hwnd->exStyle & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
    // Only what differs is asked for: a window manager puts a window that
    // leaves full screen back where it was, and a move asked for while the
    // frame it adds is still on its way would land the window a frame's
    // width off that place.
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(hwnd->sdl, &x, &y);
    SDL_GetWindowSize(hwnd->sdl, &width, &height);
    if (x != hwnd->rect.left || y != hwnd->rect.top)
        SDL_SetWindowPosition(hwnd->sdl, hwnd->rect.left, hwnd->rect.top);
    // SDL takes no size below 1, while the record may hold an empty rectangle. Comparing with the
    // raised size keeps a 0 x 0 window from being resized again on every call.
    const int wantWidth = std::max<LONG>(1, Width(hwnd->rect)),
              wantHeight = std::max<LONG>(1, Height(hwnd->rect));
    if (width != wantWidth || height != wantHeight)
        SDL_SetWindowSize(hwnd->sdl, wantWidth, wantHeight);
}

const std::vector<HWND>& Windows()
{
    return WindowList();
}

HWND WindowFromSdlId(uint32_t id)
{
    for (HWND w : WindowList())
        if (w->sdl && w->sdlId == id)
            return w;
    return nullptr;
}

// Without a focus window, keys go to the window that was created first of those still living, so
// they are not lost; null only when there is no window.
HWND KeyTarget()
{
    if (focusWindow && IsWindow(focusWindow))
        return focusWindow;
    return WindowList().empty() ? nullptr : WindowList().front();
}

// Sends WM_ACTIVATE when the state changes, or when the window is minimized. The globals are set
// first, so a procedure that asks GetActiveWindow already sees the new answer. Losing activation
// leaves focusWindow alone, and KeyTarget still finds the window.
void SetActiveWindow(HWND hwnd, bool active, bool minimized)
{
    if (!IsWindow(hwnd))
        return;
    const bool isActive = activeWindow == hwnd;
    if (active == isActive && !minimized)
        return;
    if (active)
    {
        activeWindow = hwnd;
        focusWindow = hwnd;
    }
    else if (isActive)
        activeWindow = nullptr;
    // The low word tells the activation, the high word whether the window is minimized: minimizing
    // sends 0x00010000.
    if (active != isActive || minimized)
        SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(active ? WA_ACTIVE : WA_INACTIVE, minimized ? 1 : 0), 0);
}

bool VideoReady()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

// Starts SDL's video at the first need. Success is seen through VideoReady and failure through
// noDisplay, so both are settled after one try.
bool EnsureVideo()
{
    if (VideoReady())
        return true;
    if (!noDisplay.empty())
        return false;
    // Windows' double-click rules are applied by the layer itself; closing the
    // last window must not quit behind the window procedure's back.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Keeps SDL from minimizing a full-screen window when it loses the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // "0" leaves SDL's own handlers in place, which turn SIGINT and SIGTERM into a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        NoDisplay();
        return false;
    }
    // SDL falls back on a driver that draws where nobody sees when no display
    // opens: a game started so would run unseen for ever.
    if (!HiddenDriverAsked() && IsHiddenDriver(SDL_GetCurrentVideoDriver()))
    {
        // Video must be shut down again here: otherwise VideoReady would say yes at the next call,
        // and windows would open on the unseen driver.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        NoDisplay();
        return false;
    }
    return true;
}

// SDL takes titles in UTF-8. Byte 0x80 is looked up as 0x20AC and becomes E2 82 AC; byte 0xE9
// stands for itself and becomes C3 A9. The five bytes that Windows-1252 leaves undefined map to
// their own value. Three output bytes are enough, as no value in the table exceeds 0xFFFF.
std::string Cp1252ToUtf8(const std::string& text)
{
    // The bytes 0x80..0x9F of Windows-1252 that differ from Latin-1.
    static const uint16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    std::string out;
    for (unsigned char c : text)
    {
        unsigned code = c;
        if (c >= 0x80 && c < 0xA0)
            code = high[c - 0x80];
        if (code < 0x80)
            out += static_cast<char>(code);
        else if (code < 0x800)
        {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

} // namespace win32

void Win32SetDetachedWindows(bool detached)
{
    detachedWindows = detached;
}

SDL_Window* Win32GetSDLWindow(HWND hwnd)
{
    return IsWindow(hwnd) ? hwnd->sdl : nullptr;
}

// Answers 0 for a missing name or procedure, and for a name already taken in any mix of case.
ATOM RegisterClassA(const WNDCLASSA* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc)
        return 0;
    const std::string key = Lower(windowClass->lpszClassName);
    if (Classes().count(key))
        return 0;
    ClassRecord& record = Classes()[key];
    record.wc = *windowClass;
    record.name = windowClass->lpszClassName;
    // The assignment of wc brought the caller's pointer along; it is turned to the record's own
    // copy.
    record.wc.lpszClassName = record.name.c_str();
    record.wc.lpszMenuName = nullptr;
    // The count already includes the new class, so the first one gets 0xC001.
    return static_cast<ATOM>(0xC000 + Classes().size());
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE)
{
    const std::string key = Lower(className);
    auto it = Classes().find(key);
    if (it == Classes().end())
        return FALSE;
    for (HWND w : WindowList())
        if (Lower(w->className.c_str()) == key)
            return FALSE; // Windows refuses while a window of the class exists
    Classes().erase(it);
    return TRUE;
}

// Null when the class is unknown, when no SDL window can be made, or when the procedure answers
// WM_CREATE with -1. The window is shown last, once its procedure has accepted it.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU, HINSTANCE instance, LPVOID)
{
    auto it = Classes().find(Lower(className));
    if (it == Classes().end())
        return nullptr;
    // CW_USEDEFAULT in x or width decides for the pair: the y or height given with it is ignored.
    if (x == CW_USEDEFAULT)
        x = y = 0;
    if (width == CW_USEDEFAULT)
        width = height = 0;

    // The handle is the record itself. Until it is in the list a failure can simply delete it;
    // afterwards it must go through DestroyWindow.
    HWND hwnd = new HWND__;
    hwnd->className = it->second.name;
    hwnd->proc = it->second.wc.lpfnWndProc;
    hwnd->instance = instance;
    hwnd->style = static_cast<LONG>(style);
    hwnd->exStyle = static_cast<LONG>(exStyle);
    hwnd->title = title ? title : "";
    hwnd->parent = parent;
    hwnd->icon = it->second.wc.hIcon;
    hwnd->classCursor = it->second.wc.hCursor;
    // A child's position is given relative to its parent, but rectangles are kept in screen
    // coordinates: a child at (10, 20) in a parent at (100, 50) is stored at (110, 70).
    if (parent && IsWindow(parent) && (style & WS_CHILD))
    {
        x += parent->rect.left;
        y += parent->rect.top;
    }
    hwnd->rect = {x, y, x + width, y + height};

    if (!detachedWindows && !(style & WS_CHILD))
    {
        if (!win32::EnsureVideo())
        {
            delete hwnd;
            return nullptr;
        }
        // The device layer makes its GL context on this window; some drivers
        // fix the pixel format when the window is made.
        D3D8PrepareWindowAttributes();
        // Hidden at first, so nothing appears on screen before WM_CREATE has been answered.
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
        if ((style & WS_CAPTION) != WS_CAPTION)
            flags |= SDL_WINDOW_BORDERLESS;
        if (exStyle & WS_EX_TOPMOST)
            flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        hwnd->sdl = SDL_CreateWindow(win32::Cp1252ToUtf8(hwnd->title).c_str(), x, y, std::max(1, width),
                                     std::max(1, height), flags);
        if (!hwnd->sdl)
        {
            delete hwnd;
            return nullptr;
        }
        hwnd->sdlId = SDL_GetWindowID(hwnd->sdl);
        // The lock keys may be on before the program starts, so their state is taken from SDL when
        // a window is made while the list is empty. This needs video up, which EnsureVideo has
        // seen to.
        if (WindowList().empty())
        {
            const SDL_Keymod mod = SDL_GetModState();
            win32::InitToggleKeys(mod & KMOD_CAPS, mod & KMOD_NUM, false);
        }
    }
    // Must come before WM_CREATE: the calls here refuse a handle that is not in the list, and the
    // procedure may well use some while it handles the message.
    WindowList().push_back(hwnd);

    if (SendMessageA(hwnd, WM_CREATE, 0, 0) == -1)
    {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (style & WS_VISIBLE)
    {
        // The bit is cleared so that ShowWindow sets it together with the visible flag; the two
        // have to agree.
        hwnd->style &= ~WS_VISIBLE;
        ShowWindow(hwnd, SW_SHOW);
    }
    return hwnd;
}

BOOL IsWindow(HWND hwnd)
{
    // Asked several times a frame, nearly always about the same window.
    if (!hwnd)
        return FALSE;
    // The null test has to come first: with nothing cached, lastFoundWindow is null and would
    // match a null handle.
    if (hwnd == lastFoundWindow)
        return TRUE;
    const auto& list = WindowList();
    if (std::find(list.begin(), list.end(), hwnd) == list.end())
        return FALSE;
    lastFoundWindow = hwnd;
    return TRUE;
}

// The handle stays valid through WM_ACTIVATE and WM_DESTROY, so the procedure can still use it.
// After that every shared reference to the record is dropped, and the record is freed last.
BOOL DestroyWindow(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return FALSE;
    if (activeWindow == hwnd)
    {
        activeWindow = nullptr;
        SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    }
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (focusWindow == hwnd)
        focusWindow = nullptr;
    win32::NoteCursorLeft(hwnd);
    auto& list = WindowList();
    // From here the handle is no window any more, provided the cached answer below is cleared too.
    list.erase(std::find(list.begin(), list.end(), hwnd));
    if (lastFoundWindow == hwnd)
        lastFoundWindow = nullptr;
    // Messages still queued name this handle, so they have to go before the record is deleted.
    win32::DropMessages(hwnd);
    if (hwnd->sdl)
        SDL_DestroyWindow(hwnd->sdl);
    delete hwnd;
    return TRUE;
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of a system command itself, so they are masked off:
        // 0xF063 still counts as SC_CLOSE (0xF060).
        switch (wParam & 0xFFF0)
        {
        case SC_CLOSE:
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    case WM_CLOSE:
        // The record is gone when this returns, so hwnd must not be used after it.
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam is set while Alt is held down.
        if (wParam == VK_F4 && (lParam & (1 << 29)))
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SETCURSOR:
        // The low word of lParam is the hit-test result.
        if (LOWORD(lParam) == HTCLIENT && IsWindow(hwnd))
        {
            SetCursor(hwnd->classCursor);
            return TRUE;
        }
        return FALSE;
    default:
        return 0;
    }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// The result is whether the window was visible before, not success: the first showing of a window
// answers FALSE.
BOOL ShowWindow(HWND hwnd, int command)
{
    if (!IsWindow(hwnd))
        return FALSE;
    const BOOL wasVisible = hwnd->visible ? TRUE : FALSE;
    switch (command)
    {
    case SW_HIDE:
        hwnd->visible = false;
        hwnd->style &= ~WS_VISIBLE;
        if (hwnd->sdl)
            SDL_HideWindow(hwnd->sdl);
        // Sends WM_ACTIVATE only if this window was the active one.
        win32::SetActiveWindow(hwnd, false, false);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        hwnd->visible = true;
        hwnd->minimized = true;
        hwnd->style |= WS_VISIBLE;
        if (hwnd->sdl)
        {
            SDL_ShowWindow(hwnd->sdl);
            SDL_MinimizeWindow(hwnd->sdl);
        }
        // When minimizing, WM_ACTIVATE comes before WM_SIZE; on the way back, WM_SIZE comes first
        // and then WM_ACTIVATE.
        win32::SetActiveWindow(hwnd, false, true);
        SendMessageA(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    default: // SW_SHOW, SW_SHOWNORMAL, SW_RESTORE, SW_SHOWMAXIMIZED
    {
        const bool wasMinimized = hwnd->minimized;
        hwnd->visible = true;
        hwnd->minimized = false;
        hwnd->style |= WS_VISIBLE;
        if (hwnd->sdl)
        {
            SDL_ShowWindow(hwnd->sdl);
            // Asked for only after minimizing, because SDL_RestoreWindow also undoes a maximized
            // state.
            if (wasMinimized)
                SDL_RestoreWindow(hwnd->sdl);
        }
        if (wasMinimized)
            SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Width(hwnd->rect), Height(hwnd->rect)));
        if (!(hwnd->style & WS_CHILD))
            win32::SetActiveWindow(hwnd, true, false);
        break;
    }
    }
    return wasVisible;
}

// Sends WM_PAINT straight to the procedure, whether or not anything was invalidated;
// InvalidateRect puts it in the queue instead.
BOOL UpdateWindow(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return FALSE;
    SendMessageA(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL IsIconic(HWND hwnd)
{
    return IsWindow(hwnd) && hwnd->minimized ? TRUE : FALSE;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text)
{
    if (!IsWindow(hwnd))
        return FALSE;
    hwnd->title = text ? text : "";
    if (hwnd->sdl)
        SDL_SetWindowTitle(hwnd->sdl, win32::Cp1252ToUtf8(hwnd->title).c_str());
    return TRUE;
}

// The size includes the closing zero: with room for 5, "Morvex" is cut to "Morv" and the result is
// 4. std::string::copy writes no terminator, so it is added by hand.
int GetWindowTextA(HWND hwnd, LPSTR text, int size)
{
    if (!IsWindow(hwnd) || !text || size <= 0)
        return 0;
    const size_t n = std::min(hwnd->title.size(), static_cast<size_t>(size - 1));
    hwnd->title.copy(text, n);
    text[n] = 0;
    return static_cast<int>(n);
}

LONG GetWindowLongA(HWND hwnd, int index)
{
    if (!IsWindow(hwnd))
        return 0;
    if (index == GWL_STYLE)
        return hwnd->style;
    if (index == GWL_EXSTYLE)
        return hwnd->exStyle;
    return 0;
}

// Returns the previous value. An index other than the two style words changes nothing and answers
// 0, the same as a bad handle.
LONG SetWindowLongA(HWND hwnd, int index, LONG value)
{
    if (!IsWindow(hwnd))
        return 0;
    LONG old = 0;
    if (index == GWL_STYLE)
    {
        old = hwnd->style;
        // The visible bit follows ShowWindow, not the style word.
        hwnd->style = (value & ~WS_VISIBLE) | (hwnd->visible ? WS_VISIBLE : 0);
    }
    else if (index == GWL_EXSTYLE)
    {
        old = hwnd->exStyle;
        hwnd->exStyle = value;
    }
    // Like Windows, a frame change shows only after SetWindowPos.
    return old;
}

// Changes this window's own copy of the icon or cursor, taken from the class at creation; other
// windows of the class keep theirs.
ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    if (!IsWindow(hwnd))
        return 0;
    ULONG_PTR old = 0;
    if (index == GCL_HICON)
    {
        old = reinterpret_cast<ULONG_PTR>(hwnd->icon);
        hwnd->icon = reinterpret_cast<HICON>(value);
    }
    else if (index == GCL_HCURSOR)
    {
        old = reinterpret_cast<ULONG_PTR>(hwnd->classCursor);
        hwnd->classCursor = reinterpret_cast<HCURSOR>(value);
    }
    return old;
}

// Works in a fixed order: the record, then the SDL window, then showing or hiding, then WM_SIZE. A
// window shown by this call therefore appears at its new place.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    if (!IsWindow(hwnd))
        return FALSE;
    const RECT old = hwnd->rect;
    if (!(flags & SWP_NOZORDER))
    {
        if (insertAfter == HWND_TOPMOST)
            hwnd->exStyle |= WS_EX_TOPMOST;
        else if (insertAfter == HWND_NOTOPMOST)
            hwnd->exStyle &= ~WS_EX_TOPMOST;
    }
    if (!(flags & SWP_NOMOVE))
    {
        // Right and bottom are set first, since Width and Height still need the old left and top.
        // Moving 100..740 to x = 0 gives right = 640; with left set first the width would read 740
        // and the window would grow.
        hwnd->rect.right = x + Width(hwnd->rect);
        hwnd->rect.bottom = y + Height(hwnd->rect);
        hwnd->rect.left = x;
        hwnd->rect.top = y;
    }
    if (!(flags & SWP_NOSIZE))
    {
        hwnd->rect.right = hwnd->rect.left + width;
        hwnd->rect.bottom = hwnd->rect.top + height;
    }
    win32::PlaceWindow(hwnd);
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    // Only a change of size is told; a plain move sends no message.
    if (Width(old) != Width(hwnd->rect) || Height(old) != Height(hwnd->rect))
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Width(hwnd->rect), Height(hwnd->rect)));
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    if (!IsWindow(hwnd) || !rect)
        return FALSE;
    *rect = hwnd->rect;
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    if (!IsWindow(hwnd) || !rect)
        return FALSE;
    *rect = {0, 0, Width(hwnd->rect), Height(hwnd->rect)};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point)
{
    if (!IsWindow(hwnd) || !point)
        return FALSE;
    point->x += hwnd->rect.left;
    point->y += hwnd->rect.top;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point)
{
    if (!IsWindow(hwnd) || !point)
        return FALSE;
    point->x -= hwnd->rect.left;
    point->y -= hwnd->rect.top;
    return TRUE;
}

// Null clears the focus. The result is the window that had it before, and it is also null for a
// bad handle. No focus message is sent from here.
HWND SetFocus(HWND hwnd)
{
    HWND old = focusWindow;
    if (hwnd && !IsWindow(hwnd))
        return nullptr;
    focusWindow = hwnd;
    if (hwnd && hwnd->sdl)
        SDL_RaiseWindow(hwnd->sdl);
    return old;
}

HWND GetFocus()
{
    return focusWindow;
}

HWND GetActiveWindow()
{
    return activeWindow;
}

// Knows only this program's windows, so it is null while none of them is active.
HWND GetForegroundWindow()
{
    return activeWindow;
}

int GetSystemMetrics(int index)
{
    switch (index)
    {
    case SM_CXSCREEN:
    case SM_CYSCREEN:
    {
        // Detached windows (tests) see a fixed 1920x1080 screen; otherwise
        // the desktop's size, which needs SDL's video up.
        SDL_DisplayMode mode;
        int w = 1920, h = 1080;
        // Without a display the fixed size is the answer here as well.
        if (!detachedWindows && win32::EnsureVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0)
        {
            w = mode.w;
            h = mode.h;
        }
        return index == SM_CXSCREEN ? w : h;
    }
    // How far apart, in pixels, the two clicks of a double click may be; 4 is the usual value on
    // Windows.
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    default:
        // Windows have no frame or caption here.
        return 0;
    }
}

UINT GetDoubleClickTime()
{
    // Milliseconds, the default on Windows.
    return 500;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint)
{
    if (!IsWindow(hwnd) || !paint)
        return nullptr;
    // A device context is just the window handle under another type, which is why GetDeviceCaps
    // can cast it back and EndPaint has nothing to release.
    paint->hdc = reinterpret_cast<HDC>(hwnd);
    paint->fErase = FALSE;
    paint->rcPaint = {0, 0, Width(hwnd->rect), Height(hwnd->rect)};
    return paint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*)
{
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH)
{
    // The window's pixels belong to the device layer's GL context; until it
    // draws, the window shows whatever the platform clears it to.
    return dc && rect ? 1 : 0;
}

// Only the address matters, as a distinct non-null handle for each object: BLACK_BRUSH gives
// &stock[4]. An index outside 0..7 gives null.
HGDIOBJ GetStockObject(int object)
{
    static int stock[8];
    return object >= 0 && object < 8 ? &stock[object] : nullptr;
}

HDC GetDC(HWND hwnd)
{
    return IsWindow(hwnd) ? reinterpret_cast<HDC>(hwnd) : nullptr;
}

int ReleaseDC(HWND hwnd, HDC dc)
{
    return IsWindow(hwnd) && dc == reinterpret_cast<HDC>(hwnd) ? 1 : 0;
}

int GetDeviceCaps(HDC dc, int index)
{
    HWND hwnd = reinterpret_cast<HWND>(dc);
    // The cast is checked against the list before anything is read through it, so a null or
    // unknown context answers 0.
    if (!IsWindow(hwnd))
        return 0;
    SDL_DisplayMode mode = {};
    // A detached or child window has no SDL window to ask, so it reports the screen's size, 32
    // bits and 60 Hz.
    const bool known = hwnd->sdl && SDL_GetWindowDisplayMode(hwnd->sdl, &mode) == 0;
    switch (index)
    {
    case HORZRES:
        return known ? mode.w : GetSystemMetrics(SM_CXSCREEN);
    case VERTRES:
        return known ? mode.h : GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL:
        return known ? static_cast<int>(SDL_BITSPERPIXEL(mode.format)) : 32;
    case VREFRESH:
        return known && mode.refresh_rate > 1 ? mode.refresh_rate : 60;
    default:
        return 0;
    }
}

BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL)
{
    if (!IsWindow(hwnd))
        return FALSE;
    // Only queued: the painting happens when the message is dispatched, not before this returns.
    PostMessageA(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

HICON LoadIconA(HINSTANCE, LPCSTR name)
{
    // Serves only for its address, a lasting non-null handle for the application icon.
    static HCURSOR__ application;
    if (name == IDI_APPLICATION)
        return &application;
    return nullptr;
}

HWND WindowFromPoint(POINT point)
{
    const auto& list = WindowList();
    // Searched from the newest window back, so later windows count as lying on top and a child is
    // found before its parent. The right and bottom edges lie outside: a window from 0 to 640
    // holds x = 639 but not 640.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
    {
        HWND w = *it;
        if (w->visible && !w->minimized && point.x >= w->rect.left && point.x < w->rect.right &&
            point.y >= w->rect.top && point.y < w->rect.bottom)
            return w;
    }
    return nullptr;
}

const char* Win32DisplayProblem()
{
    // The pointer stays good once there is a cause, as NoDisplay does not change the text a second
    // time.
    return noDisplay.c_str();
}
