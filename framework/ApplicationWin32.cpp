// The shell's life cycle and the engine start-up it performs in place of the
// engine's own: window class, window, timer, power status, input, device.
#include "framework/ApplicationWin32.h"

#include "engine/ENG_Impl.h"
#include "foundation/EngineContext.h"
#include "foundation/Log.h"
#include "foundation/StringHelpers.h"
#include "platform/win32/Win32Messages.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Time.h"
#include "platform/win32/Win32Window.h"

namespace wf
{
namespace
{

const char* const kWindowClass = "ENG__WNDCLASS";
// CS_DBLCLKS makes Windows send the double-click messages that the window procedure queues as
// repeated presses; without it a second quick click would arrive as an ordinary press.
const UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
const LONG kWindowedStyle =
    static_cast<LONG>(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
const LONG kFullscreenStyle = static_cast<LONG>(WS_POPUP | WS_VISIBLE);
const LONG kChildStyle = static_cast<LONG>(WS_CHILD | WS_VISIBLE);

void LogSystem()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    LOG(2) << ph::Format("Date: %02d.%02d.%d, %02d:%02d:%02d", now.wDay, now.wMonth, now.wYear, now.wHour,
                         now.wMinute, now.wSecond);
    OSVERSIONINFOA os = {};
    // Windows reads the size to tell which structure it was given and fails the call without it.
    // The structure is zeroed first, so a failed call logs 0.0.0.
    os.dwOSVersionInfoSize = sizeof os;
    GetVersionExA(&os);
    LOG(2) << ph::Format("OS: Windows %ld.%ld.%ld", static_cast<long>(os.dwMajorVersion),
                         static_cast<long>(os.dwMinorVersion), static_cast<long>(os.dwBuildNumber));
    MEMORYSTATUS memory;
    GlobalMemoryStatus(&memory);
    LOG(2) << ph::Format("Memory: %ldK total, %ldK free", static_cast<long>(memory.dwTotalPhys / 1024),
                         static_cast<long>(memory.dwAvailPhys / 1024));
}

bool RegisterWindowClass(ENG_Impl* eng, HMODULE module)
{
    WNDCLASSA wc = {};
    wc.style = kClassStyle;
    wc.lpfnWndProc = &ApplicationWin32::WindowProc;
    wc.hInstance = module;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hIcon = eng->iconName ? LoadIconA(module, eng->iconName) : LoadIconA(nullptr, IDI_APPLICATION);
    wc.lpszClassName = kWindowClass;
    return RegisterClassA(&wc) != 0;
}

// The windowed and full-screen rectangles and styles, as the engine places
// the window when the mode changes.
void ComputeWindowGeometry(ENG_Impl* eng)
{
    // The outer size is the drawing area plus a frame on both sides and, in height, the caption.
    // With a frame of 3 and a caption of 19, 800x600 becomes 806x625; centred on a 1024x768
    // desktop its corner is at (109, 71). A window larger than the desktop gets a negative corner.
    const int width = eng->screenWidth + GetSystemMetrics(SM_CXDLGFRAME) * 2;
    const int height =
        eng->screenHeight + GetSystemMetrics(SM_CYDLGFRAME) * 2 + GetSystemMetrics(SM_CYCAPTION);
    eng->windowedRect.left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    eng->windowedRect.top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    eng->windowedRect.right = eng->windowedRect.left + width;
    eng->windowedRect.bottom = eng->windowedRect.top + height;
    eng->windowedStyle = kWindowedStyle;
    eng->fullscreenRect = {0, 0, eng->screenWidth, eng->screenHeight};
    eng->fullscreenStyle = kFullscreenStyle;
    // A child window is placed in its parent's coordinates, hence the corner at (0, 0). Forcing
    // windowed mode also makes CreateEngineWindow take its first branch, the only one that passes
    // the parent on.
    if (eng->parentWindow)
    {
        eng->windowedRect = {0, 0, width, height};
        eng->windowedStyle = kChildStyle;
        eng->windowed = true;
    }
}

HWND CreateEngineWindow(ENG_Impl* eng, HMODULE module, const ph::string& title)
{
    if (eng->windowed)
    {
        const RECT& r = eng->windowedRect;
        return CreateWindowExA(0, kWindowClass, title.c_str(), static_cast<DWORD>(eng->windowedStyle), r.left,
                               r.top, r.right - r.left, r.bottom - r.top, eng->parentWindow, nullptr, module,
                               nullptr);
    }
    // Made at the full-screen size at once: the device is created on this
    // window before the engine places it, and a window of no size would give
    // it a surface of one pixel until then.
    return CreateWindowExA(WS_EX_TOPMOST, kWindowClass, title.c_str(),
                           static_cast<DWORD>(eng->fullscreenStyle), 0, 0, eng->screenWidth,
                           eng->screenHeight, nullptr, nullptr, module, nullptr);
}

void StartTimingAndPower(ENG_Impl* eng)
{
    // Asks for a timer resolution of one millisecond, which timeGetTime, the source of the frame
    // clock, depends on.
    timeBeginPeriod(1);
    eng->Random_Seed(0);
    // The function is looked up at run time, and the pointer is null when the lookup fails. It has
    // to be stored before UpdatePowerStatus takes the first reading.
    eng->kernel32Module = LoadLibraryA("kernel32.dll");
    eng->getPowerStatusProc = eng->kernel32Module ? reinterpret_cast<GetSystemPowerStatusProc>(GetProcAddress(
                                                        eng->kernel32Module, "GetSystemPowerStatus"))
                                                  : nullptr;
    eng->UpdatePowerStatus();
}

// Runs as the last step of Init, so that the time spent opening the window and creating the device
// is not counted into the first frame. Both start marks share one reading of the clock.
void ResetClock(ENG_Impl* eng)
{
    eng->time = 0;
    eng->frameStart = eng->fpsStart = timeGetTime();
    eng->frameCounter = 0;
    eng->elapsed = 0;
    eng->fps = 0;
    eng->loopDepth = 0;
}

} // namespace

ApplicationWin32::ApplicationWin32()
    : m_moduleHandle(GetModuleHandleA(nullptr)), m_windowHandle(nullptr), m_keyboardHook(nullptr)
{
}

ApplicationWin32::~ApplicationWin32()
{
    // The entry is cleared only while it still names this shell, so one registered later by
    // another shell stays. With no entry, the window procedure closes the window without asking.
    if (EngineContext::shell == this)
        EngineContext::shell = nullptr;
    if (m_keyboardHook)
    {
        UnhookWindowsHookEx(m_keyboardHook);
        m_keyboardHook = nullptr;
    }
}

void ApplicationWin32::InstallKeyboardHook()
{
    // A second call keeps the existing hook, which would otherwise lose its only handle and could
    // not be removed. After a failed attempt the handle is null, so a later call tries again.
    if (!m_keyboardHook)
        m_keyboardHook =
            SetWindowsHookExA(WH_KEYBOARD_LL, &ApplicationWin32::KeyboardHookProc, m_moduleHandle, 0);
}

// The order is fixed: the window needs its class, the geometry must be known before the window is
// made, and the device needs the window. Each failure returns false.
bool ApplicationWin32::Init()
{
    LOG(2) << "Application: " << GetTitle();
    LOG(2) << "System starting";
    LogSystem();

    ENG_Impl* eng = EngineContext::engineInstance;
    if (!eng)
    {
        LOG(0) << "System start without an engine core";
        return false;
    }
    if (!RegisterWindowClass(eng, m_moduleHandle))
    {
        LOG(2) << "Can't register window class";
        return false;
    }
    ComputeWindowGeometry(eng);
    m_windowHandle = CreateEngineWindow(eng, m_moduleHandle, GetTitle());
    if (!m_windowHandle)
    {
        LOG(2) << "Can't create window";
        // A later start-up must be able to register the class again.
        UnregisterClassA(kWindowClass, m_moduleHandle);
        return false;
    }
    eng->PaintBlack(m_windowHandle);
    ShowWindow(m_windowHandle, SW_SHOW);
    // InputInit and GfxInit take no window argument, so the engine must hold the handle before
    // they run. Messages sent while the window was being created reached WindowProc before this
    // assignment.
    eng->window = m_windowHandle;

    StartTimingAndPower(eng);
    eng->InputInit();
    if (!eng->GfxInit())
    {
        // The shutdown destroys the window: no handle to it may stay behind.
        eng->System_Shutdown();
        m_windowHandle = nullptr;
        return false;
    }
    // Comes after GfxInit because it compares the requested size with the one the device ended up
    // with.
    CheckResolution();
    eng->PaintBlack(m_windowHandle);
    ResetClock(eng);
    return true;
}

// The device may have settled on another size than the one asked for; the
// logical size stays, and drawing is scaled onto what the device got.
void ApplicationWin32::CheckResolution()
{
    ENG_Impl* eng = EngineContext::engineInstance;
    const int width = eng->System_GetStateInt(ENG_SCREENWIDTH);
    const int height = eng->System_GetStateInt(ENG_SCREENHEIGHT);
    if (width == m_screenWidth && height == m_screenHeight)
        return;
    LOG(2) << "requested resolution not supported. Was " << m_screenWidth << " " << m_screenHeight;
    LOG(2) << "current resolution is " << width << " " << height;
    // Guards the divisions. If 800x600 was asked for and the device has 1024x768, both scales are
    // multiplied by 1.28; multiplying keeps a scale that was set earlier.
    if (m_screenWidth > 0 && m_screenHeight > 0)
    {
        m_xScale *= static_cast<float>(width) / static_cast<float>(m_screenWidth);
        m_yScale *= static_cast<float>(height) / static_cast<float>(m_screenHeight);
    }
    m_flags |= kScaled;
    // From here on the members hold the device's size, so another check at the same size returns
    // early and does not scale twice.
    m_screenWidth = width;
    m_screenHeight = height;
}

void ApplicationWin32::UpdateWindowTitle()
{
    // The handle can outlive the window, since the engine may destroy it, so a non-null handle
    // alone is not enough.
    if (m_windowHandle && IsWindow(m_windowHandle))
        SetWindowTextA(m_windowHandle, GetTitle().c_str());
}

bool ApplicationWin32::CreateRenderer()
{
    // Works only once Init has brought up the device; before that it returns false and leaves
    // m_renderer as it was.
    ENG_Impl* eng = EngineContext::engineInstance;
    if (!eng || !eng->device)
        return false;
    m_renderer = ph::Pointer<pr::Renderer>(new pr::DX8Renderer(eng->device), ph::Adopt);
    return true;
}

} // namespace wf
