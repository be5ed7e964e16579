#include "game/MorvexApp.h"

#include "engine/ENG.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/CrashReport.h"
#include "foundation/DamagedFiles.h"
#include "foundation/EngineContext.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Streams.h"
#include "framework/media/AudioManager.h"
#include "framework/script/ScriptHost.h"
#include "framework/ui/TextField.h"
#include "game/GUIEffect.h"
#include "game/MorvexGUIElement.h"
#include "game/Screen.h"
#include "game/ScreenStack.h"
#include "game/ScriptedScreen.h"
#include "game/SimpleLabel.h"
#include "render/Font.h"
#include "render/ResourceCache.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <sstream>

namespace
{

const char* const kDefaultTitle = "Kelvarion";
const char* const kCrashReportName = "kelvarion";
const char* const kMakerFolder = "Ostrevan";
const int kLogicalWidth = 1920;
const int kLogicalHeight = 1080;
const uint16_t kIconResource = 100;

const char* const kStartupFonts[] = {
    "data/fonts/task_list_16.fnt",
    "data/fonts/Georgia_30_yellow.fnt",
    "data/fonts/Georgia_14_01.fnt",
};
const float kStartupFontTracking = -2.0f;

const char* const kMainScript = "data/scripts/main.lua";
const char* const kPlayURLFile = "play.url";
const char* const kAddressKey = "URL=";

const int kFallbackWidth = 1280;
const int kFallbackHeight = 720;

// One [SYSTEM] key of the ini file as a window size: 0 when it is not a
// positive number, which is kept in `text`.
struct ScreenSizeValue
{
    const char* key;
    int size;
    ph::string text;
};

ScreenSizeValue ReadScreenSize(ENG* eng, const char* key, int absent)
{
    if (!eng)
        return {key, absent, ""};
    const int size = eng->Ini_GetInt("SYSTEM", key, absent);
    if (size > 0)
        return {key, size, ""};
    const char* text = eng->Ini_GetString("SYSTEM", key, "");
    return {key, 0, text ? text : ""};
}

// `other` scaled by sideUnits / otherUnits (the logical screen's shape), to
// the nearest pixel.
int InShape(int other, int sideUnits, int otherUnits)
{
    const long long side = (static_cast<long long>(other) * sideUnits * 2 + otherUnits) / (2LL * otherUnits);
    return static_cast<int>(std::min<long long>(side, INT_MAX));
}

// The window's size from app.ini. A value that is not a positive number
// would give a scale of 0 or below, and the shell's check of the resolution
// would divide by it. It is made from the other value at the logical
// screen's shape; with neither, the window is 1280x720: the logical size
// itself would cover a desktop of that size and force full screen, blaming
// the screen. Each such value is warned about with the size the window gets.
// The warnings are held until the log is in the per-user folder.
void ReadWindowSize(ENG* eng, int* width, int* height, wf::ApplicationBase& app)
{
    const ScreenSizeValue values[] = {ReadScreenSize(eng, "Screen_width", kLogicalWidth),
                                      ReadScreenSize(eng, "Screen_height", kLogicalHeight)};
    *width = values[0].size;
    *height = values[1].size;
    if (*width == 0 && *height == 0)
    {
        *width = kFallbackWidth;
        *height = kFallbackHeight;
    }
    else if (*width == 0)
        *width = InShape(*height, kLogicalWidth, kLogicalHeight);
    else if (*height == 0)
        *height = InShape(*width, kLogicalHeight, kLogicalWidth);
    for (const ScreenSizeValue& value : values)
        if (value.size == 0)
        {
            std::ostringstream warning;
            warning << "app.ini: " << value.key << " \"" << value.text
                    << "\" is not a positive number: the window is " << *width << "x" << *height;
            app.HoldLogLine(1, warning.str());
        }
}

} // namespace

const char* const kCorruptInstallationCaption = "Error";
const char* const kCorruptInstallationText =
    "Some files are corrupt. The game may not run. Please reinstall the game";

bool CallScriptGlobal(wf::ScriptHost* host, const char* name, MorvexApp* application, ph::string* raised)
{
    if (!host)
        return true;
    bool failed = false;
    try
    {
        host->CallGlobalThen(
            name,
            [&](lua_State* state, int status)
            {
                failed = status != 0;
                if (failed && raised)
                    *raised = wf::ScriptHost::ErrorText(state, -1).substr(0, 65536);
            },
            application);
    }
    catch (const std::exception& e)
    {
        // The application could not be handed to the script at all.
        LOG(0) << "script call function " << name << " cast failed error";
        LOG(1) << e.what();
        return true;
    }
    if (failed)
        wf::ScriptHost::LogError(ph::string("script call function ") + name + " runtime error");
    return !failed;
}

namespace
{

// Calls the script's StartApplication; false, with the script's error in
// `raised`, only when a function of that name is there and raised. (A script
// with none logs the failed call and goes on.)
bool StartScript(wf::ScriptHost* host, MorvexApp* application, ph::string& raised)
{
    lua_State* L = host->GetState();
    if (!L)
        return true;
    lua_getglobal(L, "StartApplication");
    const bool defined = lua_isfunction(L, -1);
    lua_pop(L, 1);
    const bool ran = CallScriptGlobal(host, "StartApplication", application, &raised);
    return ran || !defined;
}

// Adapter that lets the widgets reach the cursors through the MorvexCursorHost interface alone,
// without knowing the application class. The back pointer is not owned; the application owns this
// object and so outlives it.
class AppCursorHost : public MorvexCursorHost
{
public:
    explicit AppCursorHost(MorvexApp* app) : m_app(app) {}
    wf::Cursor* GetCursorByName(const ph::string& name) override { return m_app->GetCursorByName(name); }
    wf::Cursor* GetCursor() override { return m_app->GetCursor(); }
    void SetCursor(wf::Cursor* cursor) override { m_app->SetCursor(cursor); }

private:
    MorvexApp* m_app;
};

} // namespace

MorvexApp::MorvexApp() : m_gameFlags(0), m_cursorHost(new AppCursorHost(this))
{
    MorvexGUIElement::SetCursorHost(m_cursorHost.get());
    ENG* eng = Engine();
    const char* folder = eng ? eng->System_GetStateString(ENG_APPPATH) : nullptr;
    InitCrashReporting(folder ? folder : "", kCrashReportName + GetVersion());

    if (eng)
    {
        eng->System_SetStateString(ENG_INIFILE, GetIniFileName().c_str());
        const char* title = eng->Ini_GetString("SYSTEM", "Title", kDefaultTitle);
        const ph::string name = title ? title : kDefaultTitle;
        if (name != GetApplicationName())
        {
            SetApplicationName(name);
            UpdateWindowTitle();
        }
    }

    if (lua_State* L = wf::ScriptHost::Instance()->GetState())
    {
        lua_pushboolean(L, 1);
        lua_setglobal(L, "_START_WITH_LOGO");
    }

    int width = 0, height = 0;
    ReadWindowSize(eng, &width, &height, *this);
    SetScreenSize(width, height);
    // Scripts and layouts always work in 1920x1080; the window is scaled to fit.
    if (width != kLogicalWidth || height != kLogicalHeight)
        SetScale(static_cast<float>(width) / kLogicalWidth, static_cast<float>(height) / kLogicalHeight);

    m_mainScreenStack =
        ph::Pointer<ScreenStack>(new ScreenStack(this, [this]() { UpdateFirstResponder(); }), ph::Adopt);

    wf::AudioManager* audio = wf::AudioManager::Instance();
    audio->SetMusicVolume(0.5f);
    audio->SetSoundVolume(0.75f);
    audio->SetVoiceVolume(0.7f);

    SetIconResource(kIconResource);
    SetupUserDataFolder(kMakerFolder, GetApplicationName());
}

MorvexApp::~MorvexApp()
{
    // Running effects let go of their elements while the tree still stands.
    CGUIEffectsManager::GetInstance()->Clear();
    // Only its own host is taken out; one installed later by someone else stays. From here on,
    // elements that leave with the screens drop their saved cursor without making it current
    // again.
    if (MorvexGUIElement::GetCursorHost() == m_cursorHost.get())
        MorvexGUIElement::SetCursorHost(nullptr);
    {
        // The inner scope drains the pool before the address is opened, so objects autoreleased by
        // leaving screens or by the exit script are released first.
        ph::AutoreleasePool pool;
        // When this is the last reference the stack clears itself, and every
        // screen leaves, top first.
        m_mainScreenStack = nullptr;
        if (IsStarted())
            CallScriptGlobal(wf::ScriptHost::Instance(), "ApplicationWillExit", this);
    }
    OpenPlayURL();
    // Cleared last, so that a script handling "ApplicationWillExit" can still look up cursors by
    // name.
    m_cursors.clear();
}

bool MorvexApp::Update(float dt)
{
    const bool goOn = wf::Application::Update(dt);
    // Nothing else drives the effects: without this a fade would hold its
    // element suspended for good.
    CGUIEffectsManager::GetInstance()->Update(dt);
    if (ph::TakeDamagedFileNotice())
        DisplayMessage(kCorruptInstallationCaption, kCorruptInstallationText);
    return goOn;
}

bool MorvexApp::Init()
{
    if (!wf::Application::Init())
        return false;
    ph::AutoreleasePool pool;

    ENG* eng = Engine();
    eng->System_SetStateBool(ENG_TEXTURECLAMP, true);
    if (GetCursorDisplayMode() != wf::CursorSoftware)
        SetCursorDisplayMode(wf::CursorSoftware);

    if (pr::ResourceCache* cache = EngineContext::resourceCache)
    {
        for (const char* name : kStartupFonts)
        {
            pr::Font* font = cache->GetFont(name);
            if (font && font->GetTexture())
                font->SetTracking(kStartupFontTracking);
        }
    }
    wf::AudioManager::Instance()->addSound("cursor_change", "data/sound/ui/cursor_change.ogg");

    LOG(2) << "Loading main.lua.";
    wf::ScriptHost* host = wf::ScriptHost::Instance();
    if (!host->DoFile(kMainScript))
    {
        // Without its script the game would be a black window for ever, and
        // closing it would end the run as if all had gone well.
        SetStartFailure("Lua do file error: " + host->GetLastScriptError());
        return false;
    }
    LOG(2) << "Starting morvex app.";
    ph::string raised;
    if (!StartScript(host, this, raised) && !m_mainScreenStack->Top())
    {
        // A start function that failed before it showed anything would
        // leave a black window for ever, as a missing script would.
        SetStartFailure("StartApplication failed: " + raised);
        return false;
    }
    m_gameFlags |= FlagStarted;
    LOG(2) << "Morvex app started.";
    return true;
}

MorvexApp* MorvexApp::Current()
{
    return dynamic_cast<MorvexApp*>(wf::Application::GetApplication());
}

ScreenStack* MorvexApp::GetMainScreenStack() const
{
    return m_mainScreenStack.get();
}

void MorvexApp::StoreCursor(wf::Cursor* cursor)
{
    // Assigning releases the cursor stored earlier under that name.
    m_cursors[cursor->GetName()] = cursor;
}

void MorvexApp::AddCursor(wf::Cursor* cursor)
{
    // StoreCursor reads the name from the cursor and needs a non-null one, so both public callers
    // test for it first.
    if (!cursor)
    {
        LOG(0) << "AddCursor: no cursor given";
        return;
    }
    StoreCursor(cursor);
}

void MorvexApp::SetDefaultCursor(wf::Cursor* cursor)
{
    if (!cursor)
    {
        LOG(0) << "SetDefaultCursor: no cursor given";
        return;
    }
    SetCursor(cursor);
    StoreCursor(cursor);
}

wf::Cursor* MorvexApp::GetCursorByName(const ph::string& name) const
{
    const auto found = m_cursors.find(name);
    return found == m_cursors.end() ? nullptr : found->second.get();
}

void MorvexApp::UpdateFirstResponder()
{
    // The console, when visible, comes first; the base class decides that.
    wf::Application::UpdateFirstResponder();
    // Anything other than the application itself, such as the console, keeps the input. Otherwise
    // the top screen takes its place and the application becomes the next responder behind it;
    // with an empty stack the application stays first.
    if (m_firstResponder != this)
        return;
    if (m_mainScreenStack)
    {
        if (Screen* top = m_mainScreenStack->Top())
        {
            top->SetNextResponder(this);
            m_firstResponder = top;
        }
    }
}

void MorvexApp::FullScreenChanged()
{
    wf::Application::FullScreenChanged();
    if (IsStarted())
        CallScriptGlobal(wf::ScriptHost::Instance(), "FullScreenChanged", this);
}

void MorvexApp::DisplayMessage(const ph::string& caption, const ph::string& text)
{
    // PushMessageScreen is tried only once started, and its false result leads to the same system
    // box, so the message is shown either way.
    if (!IsStarted() || !PushMessageScreen(caption, text, false))
        ShowSystemMessage(caption, text);
}

void MorvexApp::DisplayMessageFromScript(const ph::string& caption, const ph::string& text)
{
    if (!IsStarted())
        ShowSystemMessage(caption, text);
    else
        PushMessageScreen(caption, text, true);
}

bool MorvexApp::PushMessageScreen(const ph::string& caption, const ph::string& text, bool fromScript)
{
    if (!m_mainScreenStack)
        return false;
    // The framework also calls this from inside the engine's message pump,
    // where no pool is open, and the script builds the screen with factories.
    ph::AutoreleasePool pool;
    const unsigned long since = ScriptedScreen::ScriptConstructions();
    Screen* screen = nullptr;
    std::exception_ptr failure;
    bool castFailed = false;
    const int status = wf::ScriptHost::Instance()->CallGlobalThen(
        "MessageBoxScreen",
        [&](lua_State* L, int code)
        {
            if (code != 0)
            {
                if (fromScript)
                    failure = std::make_exception_ptr(wf::ScriptError(L, -1));
                return;
            }
            const boost::optional<Screen*> converted =
                luabind::object_cast_nothrow<Screen*>(luabind::object(luabind::from_stack(L, -1)));
            castFailed = !converted;
            if (converted)
                screen = *converted;
        });
    if (!screen)
    {
        // A script's call gets the value the script function raised, or
        // this text when it gave no screen.
        if (failure)
            std::rethrow_exception(failure);
        if (fromScript)
            throw wf::ScriptError(wf::ScriptHost::Instance()->GetState(), "MessageBoxScreen gave no screen");
        if (status != 0 || castFailed)
            LOG(0) << "script call function MessageBoxScreen "
                   << (castFailed ? "cast failed error" : "runtime error");
        LOG(0) << "MessageBoxScreen gave no screen: the message is shown as a system message";
        return false;
    }
    // A newly made screen comes with its creation reference, given up when
    // this call ends (the stack keeps its own); a screen the script kept from
    // an earlier message has none to give.
    ph::Pointer<Screen> created;
    ScriptedScreen* scripted = dynamic_cast<ScriptedScreen*>(screen);
    if (scripted && scripted->TakeCreationReference(since))
        created = ph::Pointer<Screen>(screen, ph::Adopt);
    m_mainScreenStack->Push(screen, true);
    if (SimpleLabel* title = dynamic_cast<SimpleLabel*>(screen->GetChildByName("lblTitle", true)))
        title->SetText(caption);
    if (wf::TextField* body = dynamic_cast<wf::TextField*>(screen->GetChildByName("lblText", true)))
        body->SetText(text);
    return true;
}

void MorvexApp::OpenPlayURL()
{
    ph::IInputStream* file = ph::FileSystem::Instance()->OpenInput(kPlayURLFile);
    if (!file)
        return;
    ph::string line;
    // The second read replaces the first line; a file with fewer than two lines opens nothing.
    const bool read = ph::ReadLine(file, line) && ph::ReadLine(file, line);
    file->Release();
    if (!read)
        return;
    const size_t key = line.find(kAddressKey);
    if (key == ph::string::npos)
        return;
    // The 4 is the length of kAddressKey and must change with it. Only the first occurrence goes
    // and text before it stays: "URL=abc" becomes "abc", "xURL=abc" becomes "xabc".
    line.erase(key, 4);
    if (line.empty())
        return;
    // The shell opens web addresses only; anything else is logged and left.
    LOG(2) << "Opening the play address " << line;
    OpenURL(line);
}
