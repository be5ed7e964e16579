// The shell's life cycle and the engine start-up it performs in place of the
// engine's own: window class, window, timer, power status, input, device.
#include "framework/shell/ApplicationWin32.h"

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

void LogSystem()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    LOG(2) << ph::Format("Date: %02d.%02d.%d, %02d:%02d:%02d", now.wDay, now.wMonth, now.wYear, now.wHour,
                         now.wMinute, now.wSecond);
    OSVERSIONINFOA os = {};
    os.dwOSVersionInfoSize = sizeof os;
    GetVersionExA(&os);
    LOG(2) << ph::Format("OS: Windows %ld.%ld.%ld", static_cast<long>(os.dwMajorVersion),
                         static_cast<long>(os.dwMinorVersion), static_cast<long>(os.dwBuildNumber));
    MEMORYSTATUS memory;
    GlobalMemoryStatus(&memory);
    LOG(2) << ph::Format("Memory: %ldK total, %ldK free", static_cast<long>(memory.dwTotalPhys / 1024),
                         static_cast<long>(memory.dwAvailPhys / 1024));
}

} // namespace

ApplicationWin32::ApplicationWin32()
    : m_moduleHandle(GetModuleHandleA(nullptr)), m_windowHandle(nullptr), m_keyboardHook(nullptr)
{
}

ApplicationWin32::~ApplicationWin32()
{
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
    if (!m_keyboardHook)
        m_keyboardHook =
            SetWindowsHookExA(WH_KEYBOARD_LL, &ApplicationWin32::KeyboardHookProc, m_moduleHandle, 0);
}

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
    if (!eng->RegisterWindowClass(m_moduleHandle, &ApplicationWin32::WindowProc))
    {
        LOG(2) << "Can't register window class";
        return false;
    }
    eng->ComputeWindowGeometry();
    m_windowHandle = eng->CreateEngineWindow(m_moduleHandle, GetTitle());
    if (!m_windowHandle)
    {
        LOG(2) << "Can't create window";
        // A later start-up must be able to register the class again.
        eng->UnregisterWindowClass(m_moduleHandle);
        return false;
    }
    eng->PaintBlack(m_windowHandle);
    ShowWindow(m_windowHandle, SW_SHOW);
    eng->window = m_windowHandle;

    eng->StartTimingAndPower();
    eng->InputInit();
    if (!eng->GfxInit())
    {
        // The shutdown destroys the window: no handle to it may stay behind.
        eng->System_Shutdown();
        m_windowHandle = nullptr;
        return false;
    }
    CheckResolution();
    eng->PaintBlack(m_windowHandle);
    eng->ResetClock();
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
    LOG(1) << "The window cannot be " << m_screenWidth << "x" << m_screenHeight << ": it is " << width << "x"
           << height << ", the picture scaled to it";
    if (m_screenWidth > 0 && m_screenHeight > 0)
    {
        m_xScale *= static_cast<float>(width) / static_cast<float>(m_screenWidth);
        m_yScale *= static_cast<float>(height) / static_cast<float>(m_screenHeight);
    }
    m_flags |= kScaled;
    m_screenWidth = width;
    m_screenHeight = height;
}

void ApplicationWin32::UpdateWindowTitle()
{
    if (m_windowHandle && IsWindow(m_windowHandle))
        SetWindowTextA(m_windowHandle, GetTitle().c_str());
}

bool ApplicationWin32::CreateRenderer()
{
    ENG_Impl* eng = EngineContext::engineInstance;
    if (!eng || !eng->device)
        return false;
    m_renderer = ph::Pointer<pr::Renderer>(new pr::DX8Renderer(eng->device), ph::Adopt);
    return true;
}

} // namespace wf
