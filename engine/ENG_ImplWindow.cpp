// What the engine does to its window: the window class, the geometry and the
// window itself, painting black, focus changes, the windowed/full-screen
// switch, placement, power status, and its own window procedure (the
// application shell installs its own instead).
#include "engine/ENG_Impl.h"

#include "platform/win32/Win32Input.h"
#include "platform/win32/Win32Messages.h"
#include "platform/win32/Win32Window.h"

namespace
{

// Creates the engine's window, switches it between windowed and full-screen, and turns its
// messages into input events and calls to the application. The class must be registered and the
// geometry computed before CreateEngineWindow, which uses both. The windowed flag then chooses
// between two pairs of rectangle and style, here and in SetupWindowStyle. WindowProc first offers
// a message to HandleCommonMessage and deals itself only with what that leaves open.
const UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
const LONG kWindowedStyle =
    static_cast<LONG>(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
const LONG kFullscreenStyle = static_cast<LONG>(WS_POPUP | WS_VISIBLE);
const LONG kChildStyle = static_cast<LONG>(WS_CHILD | WS_VISIBLE);

} // namespace

bool ENG_Impl::RegisterWindowClass(HMODULE module, WNDPROC procedure)
{
    WNDCLASSA wc = {};
    wc.style = kClassStyle;
    wc.lpfnWndProc = procedure;
    wc.hInstance = module;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // Without an icon name the stock application icon is used, which is loaded with a null module.
    wc.hIcon = iconName ? LoadIconA(module, iconName) : LoadIconA(nullptr, IDI_APPLICATION);
    wc.lpszClassName = kWindowClass;
    return RegisterClassA(&wc) != 0;
}

void ENG_Impl::UnregisterWindowClass(HMODULE module)
{
    UnregisterClassA(kWindowClass, module);
}

void ENG_Impl::ComputeWindowGeometry()
{
    // The outer size is the client area plus frame and caption. With a frame of 3 and a caption of
    // 19, 800x600 becomes 806x625, and on a screen 1024 wide the left edge lands at 109.
    const int width = screenWidth + GetSystemMetrics(SM_CXDLGFRAME) * 2;
    const int height = screenHeight + GetSystemMetrics(SM_CYDLGFRAME) * 2 + GetSystemMetrics(SM_CYCAPTION);
    windowedRect.left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    windowedRect.top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    windowedRect.right = windowedRect.left + width;
    windowedRect.bottom = windowedRect.top + height;
    windowedStyle = kWindowedStyle;
    fullscreenRect = {0, 0, screenWidth, screenHeight};
    fullscreenStyle = kFullscreenStyle;
    // A child window sits at its parent's origin and is forced to be windowed, because only that
    // branch of CreateEngineWindow passes the parent on.
    if (parentWindow)
    {
        windowedRect = {0, 0, width, height};
        windowedStyle = kChildStyle;
        windowed = true;
    }
}

HWND ENG_Impl::CreateEngineWindow(HMODULE module, const std::string& windowTitle)
{
    if (windowed)
    {
        const RECT& r = windowedRect;
        return CreateWindowExA(0, kWindowClass, windowTitle.c_str(), static_cast<DWORD>(windowedStyle),
                               r.left, r.top, r.right - r.left, r.bottom - r.top, parentWindow, nullptr,
                               module, nullptr);
    }
    // Made at the full-screen size at once: the device is created on this
    // window before the engine places it, and a window of no size would give
    // it a surface of one pixel until then.
    return CreateWindowExA(WS_EX_TOPMOST, kWindowClass, windowTitle.c_str(),
                           static_cast<DWORD>(fullscreenStyle), 0, 0, screenWidth, screenHeight, nullptr,
                           nullptr, module, nullptr);
}

void ENG_Impl::PaintBlack(HWND hwnd)
{
    // BeginPaint and EndPaint also mark the area as painted; without them Windows would keep
    // sending WM_PAINT.
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(hwnd, &ps);
}

void ENG_Impl::FocusChange(bool isActive)
{
    // Set before the callbacks, so they already see the new state.
    active = isActive;
    if (isActive)
    {
        if (focusGainFunc)
            focusGainFunc();
    }
    else if (focusLostFunc)
        focusLostFunc();
}

bool ENG_Impl::ToggleFullscreen()
{
    // A pending return is cancelled even if the switch is then refused, so the frame loop doesn't
    // ask again on every pass.
    returnDeadline = -1;
    returnToFullscreen = false;
    // modeChangingFunc may refuse by returning false, and then neither the mode changes nor
    // modeChangedFunc is called.
    if (modeChangingFunc && !modeChangingFunc())
        return false;
    System_SetStateBool(ENG_WINDOWED, !windowed);
    if (modeChangedFunc)
        modeChangedFunc();
    return true;
}

void ENG_Impl::Resize(int width, int height)
{
    // Only a window inside a parent follows an outside size; a top-level one keeps its set screen
    // size.
    if (!parentWindow)
        return;
    screenWidth = width;
    screenHeight = height;
    // The projection is set from the new size before GfxRestore runs.
    SetProjection(width, height);
    GfxRestore();
}

void ENG_Impl::UpdatePowerStatus()
{
    SYSTEM_POWER_STATUS ps;
    // Mains power is tested first, so a machine on mains without a battery reports ENG_PWR_AC.
    // Battery flags from 128 up mean no battery or an unknown state. Otherwise the status is the
    // charge in percent, such as 75.
    if (!getPowerStatusProc || !getPowerStatusProc(&ps))
        powerStatus = ENG_PWR_UNSUPPORTED;
    else if (ps.ACLineStatus == 1)
        powerStatus = ENG_PWR_AC;
    else if (ps.BatteryFlag >= 128)
        powerStatus = ENG_PWR_UNSUPPORTED;
    else
        powerStatus = ps.BatteryLifePercent;
}

void ENG_Impl::SetupWindowStyle()
{
    if (!window)
        return;
    const LONG exStyle = GetWindowLongA(window, GWL_EXSTYLE);
    const RECT& r = windowed ? windowedRect : fullscreenRect;
    SetWindowLongA(window, GWL_STYLE, windowed ? windowedStyle : fullscreenStyle);
    // Only the topmost bit changes; the other extended styles read above are kept.
    SetWindowLongA(window, GWL_EXSTYLE, windowed ? (exStyle & ~WS_EX_TOPMOST) : (exStyle | WS_EX_TOPMOST));
    // Windows applies a changed frame style only after SetWindowPos with SWP_FRAMECHANGED. The
    // insert-after handle sets the actual stacking order.
    SetWindowPos(window, windowed ? HWND_NOTOPMOST : HWND_TOPMOST, r.left, r.top, r.right - r.left,
                 r.bottom - r.top, SWP_FRAMECHANGED);
}

namespace
{

int ScanCode(LPARAM lparam)
{
    // Bits 16 to 23 hold the scan code: 0x001E0001 gives 0x1E.
    return static_cast<int>((lparam >> 16) & 0xFF);
}

// The button of a mouse-button message (down, up or double click).
int ButtonOf(UINT msg)
{
    switch (msg)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        return VK_LBUTTON;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        return VK_RBUTTON;
    default:
        // Callers pass only button messages, so what remains here is the middle button.
        return VK_MBUTTON;
    }
}

} // namespace

void ENG_Impl::QueueKeyDown(WPARAM key, LPARAM lparam)
{
    // Bit 30 is set when the key was already down, which marks an auto-repeat. The position of -1,
    // -1 goes with key events, which have none of their own.
    BuildEvent(static_cast<int>(key), ENG_EVENT_KEYDOWN, ScanCode(lparam),
               (lparam & (static_cast<LPARAM>(1) << 30)) ? ENG_EVENTFLAG_REPEAT : 0, -1, -1);
}

// Null means the message is finished and the caller must return answer. Otherwise the engine comes
// back and the caller has to handle the message.
ENG_Impl* ENG_Impl::HandleCommonMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& answer)
{
    ENG_Impl* eng = EngineContext::engineInstance;
    // Windows can send messages while no engine instance is registered; these get the default
    // treatment.
    if (!eng)
    {
        answer = DefWindowProcA(hwnd, msg, wparam, lparam);
        return nullptr;
    }
    return eng->AnswerCommonMessage(hwnd, msg, wparam, lparam, answer) ? nullptr : eng;
}

bool ENG_Impl::AnswerCommonMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& answer)
{
    // Extracted as signed values, since a position can be negative, for example on a monitor to
    // the left of the main one. They mean something only for the mouse messages below.
    const int x = GET_X_LPARAM(lparam);
    const int y = GET_Y_LPARAM(lparam);
    answer = 0;
    switch (msg)
    {
    case WM_CREATE:
        // The answer of 0 lets the creation of the window go on.
        return true;
    case WM_DESTROY:
        // Posts the WM_QUIT that System_Start turns into quitReceived.
        PostQuitMessage(0);
        return true;
    case WM_SETCURSOR:
        // The cursor is hidden only over the client area of an active window, so it stays visible
        // on the frame and caption.
        if (active && LOWORD(lparam) == HTCLIENT && hideMouse)
            SetCursor(nullptr);
        else
            SetCursor(cursor);
        return true;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        BuildEvent(static_cast<int>(wparam), ENG_EVENT_KEYUP, ScanCode(lparam), 0, -1, -1);
        return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // A click doesn't give a child window the keyboard focus by itself.
        SetFocus(hwnd);
        BuildEvent(ButtonOf(msg), ENG_EVENT_MBUTTONDOWN, 0, 0, x, y);
        return true;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        // With CS_DBLCLKS the second press of a double click arrives as this message instead of a
        // button-down, so it is queued as a press with the repeat flag.
        BuildEvent(ButtonOf(msg), ENG_EVENT_MBUTTONDOWN, 0, ENG_EVENTFLAG_REPEAT, x, y);
        return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        BuildEvent(ButtonOf(msg), ENG_EVENT_MBUTTONUP, 0, 0, x, y);
        return true;
    // One notch is 120, so 240 gives 2 and -120 gives -1; a smaller movement gives 0.
    case WM_MOUSEWHEEL:
        // Screen coordinates: BuildEvent turns them into the window's own.
        BuildEvent(GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA, ENG_EVENT_MOUSEWHEEL, 0, 0, x, y);
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK ENG_Impl::WindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    LRESULT answer = 0;
    ENG_Impl* eng = HandleCommonMessage(hwnd, msg, wparam, lparam, answer);
    if (!eng)
        return answer;
    switch (msg)
    {
    case WM_PAINT:
        // The application redraws itself only in windowed mode and once d3d exists; otherwise the
        // area is painted black. DefWindowProcA afterwards validates whatever is still marked for
        // painting.
        if (eng->d3d && eng->renderFunc && eng->windowed)
            eng->renderFunc();
        else
            eng->PaintBlack(hwnd);
        break;
    case WM_ACTIVATE:
    {
        // The high word is nonzero for a minimized window, which counts as inactive even while it
        // is being activated.
        const bool isActive = LOWORD(wparam) != WA_INACTIVE && HIWORD(wparam) == 0;
        // Only a real change is passed on, so the focus functions aren't called twice for one
        // state.
        if (isActive != eng->active)
            eng->FocusChange(isActive);
        return 0;
    }
    case WM_SYSKEYDOWN:
        if (wparam == VK_F4)
        {
            // An exitFunc that returns false swallows the key. Otherwise DefWindowProcA turns
            // Alt+F4 into SC_CLOSE, which arrives below and asks exitFunc again.
            if (eng->exitFunc && !eng->exitFunc())
                return 0;
            return DefWindowProcA(hwnd, msg, wparam, lparam);
        }
        // Alt+Enter switches the mode and isn't queued as a key event.
        if (wparam == VK_RETURN)
        {
            eng->ToggleFullscreen();
            return 0;
        }
        eng->QueueKeyDown(wparam, lparam);
        return 0;
    case WM_KEYDOWN:
        eng->QueueKeyDown(wparam, lparam);
        return 0;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of wparam itself, so they are masked off before the
        // comparison: 0xF063 still matches 0xF060.
        if ((wparam & 0xFFF0) == SC_CLOSE)
        {
            if (eng->exitFunc && !eng->exitFunc())
                return 0;
            // Switched off before DefWindowProcA goes on to close the window.
            eng->active = false;
        }
        break;
    case WM_MOUSEMOVE:
        eng->BuildEvent(0, ENG_EVENT_MOUSEMOVE, 0, 0, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
        return 0;
    case WM_SIZE:
        // lparam carries the new client size, width in the low word and height in the high word;
        // minimizing and maximizing are ignored.
        if (eng->parentWindow && wparam == SIZE_RESTORED)
            eng->Resize(LOWORD(lparam), HIWORD(lparam));
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}
