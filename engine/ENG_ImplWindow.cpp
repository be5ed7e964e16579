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
    const int width = screenWidth + GetSystemMetrics(SM_CXDLGFRAME) * 2;
    const int height = screenHeight + GetSystemMetrics(SM_CYDLGFRAME) * 2 + GetSystemMetrics(SM_CYCAPTION);
    windowedRect.left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    windowedRect.top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    windowedRect.right = windowedRect.left + width;
    windowedRect.bottom = windowedRect.top + height;
    windowedStyle = kWindowedStyle;
    fullscreenRect = {0, 0, screenWidth, screenHeight};
    fullscreenStyle = kFullscreenStyle;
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
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(hwnd, &ps);
}

void ENG_Impl::FocusChange(bool isActive)
{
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
    returnDeadline = -1;
    returnToFullscreen = false;
    if (modeChangingFunc && !modeChangingFunc())
        return false;
    System_SetStateBool(ENG_WINDOWED, !windowed);
    if (modeChangedFunc)
        modeChangedFunc();
    return true;
}

void ENG_Impl::Resize(int width, int height)
{
    if (!parentWindow)
        return;
    screenWidth = width;
    screenHeight = height;
    SetProjection(width, height);
    GfxRestore();
}

void ENG_Impl::UpdatePowerStatus()
{
    SYSTEM_POWER_STATUS ps;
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
    SetWindowLongA(window, GWL_EXSTYLE, windowed ? (exStyle & ~WS_EX_TOPMOST) : (exStyle | WS_EX_TOPMOST));
    SetWindowPos(window, windowed ? HWND_NOTOPMOST : HWND_TOPMOST, r.left, r.top, r.right - r.left,
                 r.bottom - r.top, SWP_FRAMECHANGED);
}

LRESULT CALLBACK ENG_Impl::WindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    ENG_Impl* eng = EngineContext::engineInstance;
    if (!eng)
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    const int x = GET_X_LPARAM(lparam);
    const int y = GET_Y_LPARAM(lparam);
    const int scan = static_cast<int>((lparam >> 16) & 0xFF);
    switch (msg)
    {
    case WM_CREATE:
        return 0;
    case WM_PAINT:
        if (eng->d3d && eng->renderFunc && eng->windowed)
            eng->renderFunc();
        else
            eng->PaintBlack(hwnd);
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_ACTIVATE:
    {
        const bool isActive = LOWORD(wparam) != WA_INACTIVE && HIWORD(wparam) == 0;
        if (isActive != eng->active)
            eng->FocusChange(isActive);
        return 0;
    }
    case WM_SETCURSOR:
        if (eng->active && LOWORD(lparam) == HTCLIENT && eng->hideMouse)
            SetCursor(nullptr);
        else
            SetCursor(eng->cursor);
        return 0;
    case WM_SYSKEYDOWN:
        if (wparam == VK_F4)
        {
            if (eng->exitFunc && !eng->exitFunc())
                return 0;
            return DefWindowProcA(hwnd, msg, wparam, lparam);
        }
        if (wparam == VK_RETURN)
        {
            eng->ToggleFullscreen();
            return 0;
        }
        eng->BuildEvent(static_cast<int>(wparam), ENG_EVENT_KEYDOWN, scan,
                        (lparam & (1 << 30)) ? ENG_EVENTFLAG_REPEAT : 0, -1, -1);
        return 0;
    case WM_KEYDOWN:
        eng->BuildEvent(static_cast<int>(wparam), ENG_EVENT_KEYDOWN, scan,
                        (lparam & (1 << 30)) ? ENG_EVENTFLAG_REPEAT : 0, -1, -1);
        return 0;
    case WM_SYSKEYUP:
    case WM_KEYUP:
        eng->BuildEvent(static_cast<int>(wparam), ENG_EVENT_KEYUP, scan, 0, -1, -1);
        return 0;
    case WM_SYSCOMMAND:
        if ((wparam & 0xFFF0) == SC_CLOSE)
        {
            if (eng->exitFunc && !eng->exitFunc())
                return 0;
            eng->active = false;
        }
        break;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        eng->BuildEvent(VK_LBUTTON, ENG_EVENT_MBUTTONDOWN, 0, 0, x, y);
        return 0;
    case WM_RBUTTONDOWN:
        SetFocus(hwnd);
        eng->BuildEvent(VK_RBUTTON, ENG_EVENT_MBUTTONDOWN, 0, 0, x, y);
        return 0;
    case WM_MBUTTONDOWN:
        SetFocus(hwnd);
        eng->BuildEvent(VK_MBUTTON, ENG_EVENT_MBUTTONDOWN, 0, 0, x, y);
        return 0;
    case WM_LBUTTONDBLCLK:
        eng->BuildEvent(VK_LBUTTON, ENG_EVENT_MBUTTONDOWN, 0, ENG_EVENTFLAG_REPEAT, x, y);
        return 0;
    case WM_RBUTTONDBLCLK:
        eng->BuildEvent(VK_RBUTTON, ENG_EVENT_MBUTTONDOWN, 0, ENG_EVENTFLAG_REPEAT, x, y);
        return 0;
    case WM_MBUTTONDBLCLK:
        eng->BuildEvent(VK_MBUTTON, ENG_EVENT_MBUTTONDOWN, 0, ENG_EVENTFLAG_REPEAT, x, y);
        return 0;
    case WM_LBUTTONUP:
        eng->BuildEvent(VK_LBUTTON, ENG_EVENT_MBUTTONUP, 0, 0, x, y);
        return 0;
    case WM_RBUTTONUP:
        eng->BuildEvent(VK_RBUTTON, ENG_EVENT_MBUTTONUP, 0, 0, x, y);
        return 0;
    case WM_MBUTTONUP:
        eng->BuildEvent(VK_MBUTTON, ENG_EVENT_MBUTTONUP, 0, 0, x, y);
        return 0;
    case WM_MOUSEMOVE:
        eng->BuildEvent(0, ENG_EVENT_MOUSEMOVE, 0, 0, x, y);
        return 0;
    case WM_MOUSEWHEEL:
        eng->BuildEvent(GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA, ENG_EVENT_MOUSEWHEEL, 0, 0, x, y);
        return 0;
    case WM_SIZE:
        if (eng->parentWindow && wparam == SIZE_RESTORED)
            eng->Resize(LOWORD(lparam), HIWORD(lparam));
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}
