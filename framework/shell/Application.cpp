// The application's life: construction, start-up, running, shutdown, and the
// engine callbacks. The frame, input routing, full screen and cursor live in
// ApplicationFrame.cpp and ApplicationModes.cpp.
#include "framework/shell/Application.h"

#include "engine/ENG.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/EngineContext.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "framework/media/AudioManager.h"
#include "framework/script/ScriptHost.h"
#include "framework/ui/Console.h"
#include "framework/ui/GUIControl.h"
#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32Input.h"
#include "platform/win32/Win32MessageBox.h"
#include "platform/win32/Win32Window.h"
#include "render/RenderContext.h"
#include "render/ResourceCache.h"

#include <algorithm>

namespace wf
{
namespace
{

// The engine's callbacks are plain functions: each finds the current
// application and answers `fallback` when there is none. Every one opens a
// pool of its own, since the engine calls them from inside its message pump,
// where no frame pool is open, and what they call may reach a script.
// The GUI controls' road to the application.
class ApplicationControlHost : public ControlHost
{
public:
    explicit ApplicationControlHost(Application* app) : m_app(app) {}

    ph::Vector<float> GetMousePosition() override { return Application::GetMousePosition(); }
    void BeginMouseTracking(InvocationArg<ph::Vector<float>>* move,
                            InvocationArg<ph::Vector<float>>* end) override
    {
        m_app->BeginMouseTracking(move, end);
    }

private:
    Application* m_app;
};

template <class Call> bool WithApplication(bool fallback, Call call)
{
    Application* app = Application::GetApplication();
    if (!app)
        return fallback;
    ph::AutoreleasePool pool;
    return call(*app);
}

bool RenderCallback()
{
    return WithApplication(false, [](Application& app) { return app.RenderFrame(), false; });
}

bool FocusLostCallback()
{
    return WithApplication(false, [](Application& app) { return app.OnFocusLost(); });
}

bool FocusGainedCallback()
{
    return WithApplication(false, [](Application& app) { return app.OnFocusGained(); });
}

bool ExitCallback()
{
    return WithApplication(false, [](Application& app) { return app.QueryExit(); });
}

bool ModeChangedCallback()
{
    return WithApplication(false, [](Application& app) { return app.FullScreenChanged(), false; });
}

bool ModeChangingCallback()
{
    return WithApplication(true, [](Application& app) { return app.CanToggleWindowed(); });
}

} // namespace

Application::Application()
    : m_appFlags(FlagCursorVisible | FlagWindowActive), m_mouseX(0), m_mouseY(0),
      m_cursorDisplayMode(CursorSystem), m_savedCursorDisplayMode(CursorSystem), m_firstResponder(nullptr),
      m_trackedButton(-1), m_iconResource(0), m_iniFileName("app.ini")
{
    InstallKeyboardHook();
    EngineContext::shell = this;
    EngineContext::appEngine = engCreate();
    m_runLoop = ph::Pointer<RunLoop>(new RunLoop, ph::Adopt);
    m_runLoop->SetDelegate(this);
    EngineContext::application = this;
    m_controlHost.reset(new ApplicationControlHost(this));
    ControlHost::Set(m_controlHost.get());
}

Application::~Application()
{
    DetachAllChildren();
    m_cursor = nullptr;
    m_hoveredElement = nullptr;
    ScriptHost::Instance()->Close();

    if (EngineContext::currentRenderContext == EngineContext::defaultRenderContext)
        EngineContext::currentRenderContext = nullptr;
    delete EngineContext::defaultRenderContext;
    EngineContext::defaultRenderContext = nullptr;
    if (pr::ResourceCache* cache = EngineContext::resourceCache)
    {
        cache->Clear();
        delete cache;
        EngineContext::resourceCache = nullptr;
    }
    AudioManager::Instance()->Clear();
    AudioManager::Instance()->Shutdown();

    // From here on the engine may shut down, and its window's last messages
    // must find no half-destroyed application to call.
    if (ControlHost::Get() == m_controlHost.get())
        ControlHost::Set(nullptr);
    if (EngineContext::application == this)
        EngineContext::application = nullptr;
    if (ENG* eng = EngineContext::appEngine)
    {
        EngineContext::appEngine = nullptr;
        eng->Release();
    }

    m_trackMove = nullptr;
    m_trackRelease = nullptr;
    m_trackKeepAlive = nullptr;
    if (m_runLoop)
        m_runLoop->SetDelegate(nullptr);
    m_runLoop = nullptr;

    if (EngineContext::shell == this)
        EngineContext::shell = nullptr;
    // Removed once: the shell's destructor finds no hook left.
    if (m_keyboardHook)
    {
        UnhookWindowsHookEx(m_keyboardHook);
        m_keyboardHook = nullptr;
    }
}

ENG* Application::Engine() const
{
    return EngineContext::appEngine;
}

Application* Application::GetApplication()
{
    return EngineContext::application;
}

void Application::InstallEngineCallbacks()
{
    ENG* eng = Engine();
    eng->System_SetStateFunc(ENG_RENDERFUNC, &RenderCallback);
    eng->System_SetStateFunc(ENG_FOCUSLOSTFUNC, &FocusLostCallback);
    eng->System_SetStateFunc(ENG_FOCUSGAINFUNC, &FocusGainedCallback);
    eng->System_SetStateFunc(ENG_EXITFUNC, &ExitCallback);
    eng->System_SetStateFunc(ENG_MODECHANGEDFUNC, &ModeChangedCallback);
    eng->System_SetStateFunc(ENG_MODECHANGINGFUNC, &ModeChangingCallback);
}

bool Application::Init()
{
    ph::AutoreleasePool pool;
    ENG* eng = Engine();
    if (!eng)
    {
        LOG(0) << "Application start-up without an engine core";
        return false;
    }

    const char* executableFolder = eng->System_GetStateString(ENG_APPPATH);
    ph::string appPath = executableFolder ? executableFolder : "";
    std::replace(appPath.begin(), appPath.end(), '\\', '/');
    ph::FileSystem::Instance()->SetBasePath(appPath);
    if (m_userDataPath.empty())
        m_userDataPath = executableFolder ? executableFolder : "";
    ph::LogFilePath() = m_userDataPath + "Log.log";
    WriteHeldLogLines();
    if (!m_unmadeUserDataPath.empty())
        LOG(1) << "Can't create user data folder " << m_unmadeUserDataPath
               << ": the profiles and the log go to " << m_userDataPath;
    SetDesktopSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));

    // The settings start as the installed file; the per-user copy, once it
    // exists, is the one read and written from then on.
    const ph::string iniCopy = m_userDataPath + m_iniFileName;
    // An existing copy is kept as it is; a copy that could not be made is
    // never left cut off.
    if (!CopyFileA(m_iniFileName.c_str(), iniCopy.c_str(), TRUE) &&
        GetFileAttributesA(m_iniFileName.c_str()) != INVALID_FILE_ATTRIBUTES &&
        GetFileAttributesA(iniCopy.c_str()) == INVALID_FILE_ATTRIBUTES)
        LOG(0) << "cannot save " << iniCopy << Win32SaveFailureDetail();
    eng->System_SetStateString(ENG_INIFILE, iniCopy.c_str());
    if (m_iconResource != 0)
        eng->System_SetStateString(ENG_ICON, MAKEINTRESOURCEA(m_iconResource));
    eng->System_SetStateInt(ENG_SCREENWIDTH, m_screenWidth);
    eng->System_SetStateInt(ENG_SCREENHEIGHT, m_screenHeight);
    eng->System_SetStateBool(ENG_WINDOWED, eng->Ini_GetInt("SYSTEM", "Windowed", 0) != 0);
    // Sound goes through the audio manager, not the engine's own layer.
    eng->System_SetStateBool(ENG_USESOUND, false);
    InstallEngineCallbacks();
    eng->System_SetStateInt(ENG_FPS, ENG_FPS_VSYNC);

    // A start that cannot go on is an error, with its cause on the line.
    if (!ApplicationWin32::Init())
    {
        SetStartFailure("system initialization failed. " + GetStartFailure());
        LOG(0) << GetStartFailure();
        return false;
    }
    if (!CreateRenderer())
    {
        SetStartFailure("renderer creation failed.");
        LOG(0) << GetStartFailure();
        return false;
    }
    LOG(2) << "system initialization successful.";

    delete EngineContext::resourceCache;
    new pr::ResourceCache; // registers itself as the process-wide cache
    if (AudioManager::Instance()->Init())
        LOG(2) << "Audio device initialization successful.";
    else
    {
        LOG(0) << "Audio device initialization failed.";
        ShowSystemMessage(Localised("WARNING"), Localised("NO_SOUND_CARD"));
    }
    eng->System_SetStateBool(ENG_HIDEMOUSE, m_cursorDisplayMode == CursorSoftware);
    eng->Random_Seed(0);

    pr::RenderContext* context = new pr::RenderContext;
    context->SetScale(m_xScale, m_yScale);
    delete EngineContext::defaultRenderContext;
    EngineContext::defaultRenderContext = context;

    CheckForcedFullScreen();
    AttachConsole();
    UpdateFirstResponder();
    LOG(2) << "Engine initialization complete.";
    return true;
}

// The console is a child like any other, drawn over the scene by its z; what
// it leaves unhandled goes on to the application.
void Application::AttachConsole()
{
    if (Console* console = Console::Instance())
    {
        Add(console);
        console->SetNextResponder(this);
    }
}

Responder* Application::VisibleConsole() const
{
    Console* console = Console::Instance();
    return console && console->IsVisible() ? console : nullptr;
}

void Application::Run()
{
    if (ENG* eng = Engine())
        eng->Random_Seed(0);
    m_runLoop->Run();
}

void Application::PerformExit()
{
    m_runLoop->RequestStop();
}

void Application::UpdateFirstResponder()
{
    if (Responder* console = VisibleConsole())
    {
        m_firstResponder = console;
        console->SetNextResponder(this);
    }
    else
        m_firstResponder = this;
}

bool Application::OnFocusLost()
{
    m_appFlags &= ~FlagWindowActive;
    if (ENG* eng = Engine())
        InvalidateRect(eng->System_GetStateHwnd(ENG_HWND), nullptr, FALSE);
    AudioManager::Instance()->PauseAll();
    return false;
}

bool Application::OnFocusGained()
{
    // The desktop may have changed size while the window was away.
    SetDesktopSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    m_appFlags |= FlagWindowActive;
    CheckForcedFullScreen();
    AudioManager::Instance()->ResumeAll();
    return false;
}

void Application::DisplayMessage(const ph::string& caption, const ph::string& text)
{
    ShowSystemMessage(caption, text);
}

void Application::ShowSystemMessage(const ph::string& caption, const ph::string& text)
{
    if (EngineContext::logVerbosity >= 2)
    {
        LOG(2) << "Displaying system message " << caption << " : " << text;
    }
    else if (MessageBoxIsHeadless())
    {
        // Nobody sees a box here: keep the message in the log whatever the verbosity.
        ph::LogMessage(0).stream() << "Displaying system message " << caption << " : " << text;
    }
    // Before the engine window exists the box has no owner.
    ENG* eng = EngineContext::appEngine;
    HWND owner = eng ? eng->System_GetStateHwnd(ENG_HWND) : nullptr;
    MessageBoxA(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
}

ph::Vector<float> Application::GetMousePosition()
{
    const Application* app = GetApplication();
    return app ? ph::Vector<float>(app->m_mouseX, app->m_mouseY) : ph::Vector<float>(0, 0);
}

void Application::DropTextureCache()
{
    if (pr::ResourceCache* cache = EngineContext::resourceCache)
        cache->ClearTextures();
}

void Application::Minimize()
{
    if (ENG* eng = Engine())
        ShowWindow(eng->System_GetStateHwnd(ENG_HWND), SW_MINIMIZE);
}

bool Application::HandleKeyDown(InputEvent*)
{
    return true;
}

bool Application::BecomeKeyFocus()
{
    return true;
}

bool Application::ResignKeyFocus()
{
    return true;
}

} // namespace wf
