// The shell's window procedure, which turns the window's messages into the
// engine's input events and window changes, and the low-level keyboard hook
// that lets Win+Tab leave full screen.
#include "framework/shell/ApplicationWin32.h"

#include "engine/ENG_Impl.h"
#include "foundation/EngineContext.h"
#include "platform/win32/Win32Messages.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"

namespace wf
{
namespace
{

const LRESULT kWantsAllKeys = DLGC_WANTARROWS | DLGC_WANTALLKEYS;
const LPARAM kWasDownBit = static_cast<LPARAM>(1) << 30;
const float kReturnDelay = 1.0f; // seconds after the window is active again

// The last queued move: a move to the same place queues nothing.
POINT lastMove = {0, 0};

bool IsWindowsKey(WPARAM key)
{
    return key == VK_LWIN || key == VK_RWIN;
}

bool Held(int key)
{
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

// The Windows keys never reach the game.
void QueueKeyDown(ENG_Impl* eng, WPARAM key, LPARAM lParam)
{
    if (!IsWindowsKey(key))
        eng->QueueKeyDown(key, lParam);
}

// After Win+Tab left full screen: once the window is active again it goes
// back one second later; leaving it again within that second minimises it.
void UpdatePendingReturn(ENG_Impl* eng, HWND hwnd, bool isActive)
{
    const bool minimise = eng->returnToFullscreen && !isActive && eng->windowed && eng->returnDeadline > 0;
    if (eng->returnToFullscreen && isActive && eng->windowed)
        eng->returnDeadline = eng->Timer_GetTime() + kReturnDelay;
    else
        eng->returnDeadline = -1;
    // Cleared first: minimising sends another deactivation.
    if (minimise)
        ShowWindow(hwnd, SW_MINIMIZE);
}

LRESULT Activate(ENG_Impl* eng, HWND hwnd, WPARAM wParam)
{
    const bool isActive = LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0;
    if (eng->d3d && isActive != eng->active)
        eng->FocusChange(isActive);
    UpdatePendingReturn(eng, hwnd, isActive);
    return 0;
}

LRESULT SystemKeyDown(ENG_Impl* eng, HWND hwnd, WPARAM key, LPARAM lParam)
{
    switch (key)
    {
    case VK_F4:
        return DefWindowProcA(hwnd, WM_SYSKEYDOWN, key, lParam);
    case VK_RETURN:
        // Only the press itself: a held Alt+Enter would switch back and forth.
        if (lParam & kWasDownBit)
            return 0;
        return eng->ToggleFullscreen() ? 1 : 0;
    case VK_TAB:
        return 0;
    default:
        QueueKeyDown(eng, key, lParam);
        return 0;
    }
}

LRESULT SystemCommand(ENG_Impl* eng, HWND hwnd, WPARAM command, LPARAM lParam)
{
    if (command == SC_CLOSE)
    {
        ApplicationWin32* shell = EngineContext::shell;
        if (shell && !shell->QueryExit())
            return 0;
        eng->active = false;
    }
    return DefWindowProcA(hwnd, WM_SYSCOMMAND, command, lParam);
}

LRESULT MouseMove(ENG_Impl* eng, LPARAM lParam)
{
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    if (x == lastMove.x && y == lastMove.y)
        return 0;
    eng->BuildEvent(0, ENG_EVENT_MOUSEMOVE, 0, 0, x, y);
    lastMove = {x, y};
    return 0;
}

// Sends the held Windows key and Tab again, so that the desktop gets the
// Win+Tab it was denied while the game was full screen. When no Windows key
// is held any more, full screen comes back at once instead.
bool SendWinTabAgain(ENG_Impl* eng)
{
    const bool left = Held(VK_LWIN);
    if (!left && !Held(VK_RWIN))
    {
        eng->ToggleFullscreen();
        return false;
    }
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = left ? VK_LWIN : VK_RWIN;
    inputs[1].type = INPUT_KEYBOARD;
    inputs[1].ki.wVk = VK_TAB;
    SendInput(2, inputs, sizeof(INPUT));
    return true;
}

bool HasTaskSwitcher()
{
    OSVERSIONINFOA os = {};
    os.dwOSVersionInfoSize = sizeof os;
    return GetVersionExA(&os) && os.dwMajorVersion > 5;
}

} // namespace

void ApplicationWin32::ForgetLastMove()
{
    lastMove = {0, 0};
}

LRESULT CALLBACK ApplicationWin32::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT answer = 0;
    ENG_Impl* eng = ENG_Impl::HandleCommonMessage(hwnd, message, wParam, lParam, answer);
    if (!eng)
        return answer;
    switch (message)
    {
    case WM_SIZE:
        if (eng->d3d && wParam == SIZE_RESTORED)
            eng->Resize(LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_ACTIVATE:
        return Activate(eng, hwnd, wParam);
    case WM_PAINT:
        if (eng->d3d && eng->device)
        {
            if (eng->renderFunc && eng->windowed)
                eng->renderFunc();
        }
        else
            eng->PaintBlack(hwnd);
        break;
    case WM_GETDLGCODE:
        return kWantsAllKeys;
    case WM_KEYDOWN:
        QueueKeyDown(eng, wParam, lParam);
        return 0;
    case WM_SYSKEYDOWN:
        return SystemKeyDown(eng, hwnd, wParam, lParam);
    case WM_SYSCOMMAND:
        return SystemCommand(eng, hwnd, wParam, lParam);
    case WM_MOUSEMOVE:
        return MouseMove(eng, lParam);
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK ApplicationWin32::KeyboardHookProc(int code, WPARAM message, LPARAM data)
{
    ENG_Impl* eng = EngineContext::engineInstance;
    const KBDLLHOOKSTRUCT* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    if (eng && eng->active && code == HC_ACTION && message == WM_KEYDOWN && key && key->vkCode == VK_TAB &&
        (Held(VK_LWIN) || Held(VK_RWIN)) && HasTaskSwitcher() && !eng->windowed)
    {
        if (eng->ToggleFullscreen() && SendWinTabAgain(eng))
            eng->returnToFullscreen = true;
        return 1;
    }
    ApplicationWin32* shell = EngineContext::shell;
    return CallNextHookEx(shell ? shell->m_keyboardHook : nullptr, code, message, data);
}

} // namespace wf
