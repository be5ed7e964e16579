// The shell's life cycle and its start-up of the engine: the banner, then the
// engine's one window start-up with the shell's window procedure, then the
// resolution the device settled on.
#include "framework/shell/ApplicationWin32.h"

#include "engine/ENG_Impl.h"
#include "foundation/EngineContext.h"
#include "foundation/Log.h"
#include "foundation/StringHelpers.h"
#include "platform/win32/Win32Messages.h"
#include "platform/win32/Win32Window.h"

namespace wf
{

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

namespace
{

// Why the window or the device could not be made, for the player.
ph::string StartFailureCause(ENG_Impl* eng, ENG_Impl::StartFailure failure)
{
    // No display at all is what the player must hear of, not a size.
    if (failure == ENG_Impl::StartFailure::Window && *Win32DisplayProblem())
        return Win32DisplayProblem();
    if (failure == ENG_Impl::StartFailure::Window)
        return ph::Format("Can't create a window of %d x %d pixels", eng->System_GetStateInt(ENG_SCREENWIDTH),
                          eng->System_GetStateInt(ENG_SCREENHEIGHT));
    if (failure == ENG_Impl::StartFailure::Device)
    {
        const char* why = eng->System_GetErrorMessage();
        return why && *why ? why : "Can't start the graphics device";
    }
    return ENG_Impl::StartFailureText(failure);
}

} // namespace

bool ApplicationWin32::Init()
{
    LOG(2) << "Application: " << GetTitle();
    LOG(2) << "System starting";
    for (const std::string& line : ENG_Impl::SystemLines())
        LOG(2) << line;

    ENG_Impl* eng = EngineContext::engineInstance;
    if (!eng)
    {
        LOG(0) << "System start without an engine core";
        return false;
    }
    const ENG_Impl::StartFailure failure = eng->StartWindow(
        m_moduleHandle, &ApplicationWin32::WindowProc, GetTitle(), ENG_Impl::StartSteps::WindowAndDevice);
    if (failure != ENG_Impl::StartFailure::None)
    {
        // A device that could not be made has posted its own error, and the
        // engine has been shut down.
        if (failure != ENG_Impl::StartFailure::Device)
            LOG(2) << ENG_Impl::StartFailureText(failure);
        SetStartFailure(StartFailureCause(eng, failure));
        return false;
    }
    m_windowHandle = eng->window;
    CheckResolution();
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
