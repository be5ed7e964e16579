#include "game/MorvexApp.h"

#include "engine/ENG.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/DamagedFiles.h"
#include "foundation/EngineContext.h"
#include "framework/media/AudioManager.h"
#include "framework/script/ScriptHost.h"
#include "framework/ui/TextField.h"
#include "game/Event.h"
#include "game/GUIEffect.h"
#include "game/MorvexGUIElement.h"
#include "game/Screen.h"
#include "game/ScreenStack.h"
#include "game/ScriptRegistrations.h"
#include "game/SimpleLabel.h"
#include "platform/d3d8/D3D8Recording.h"
#include "platform/win32/Win32Messages.h"
#include "render/Font.h"
#include "render/ResourceCache.h"
#include "tests/support/EngineTestSupport.h"
#include "tests/support/FrameStage.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace
{

namespace fs = std::filesystem;

// The game application with the shell's browser replaced by a recorder.
class RecordingApp : public MorvexApp
{
public:
    // Takes effect only while the object is still a RecordingApp. A call made from the base
    // destructor reaches the base version.
    void OpenURL(const ph::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

// A game folder of the test's own (the executable's folder for the engine and
// the working folder), a per-user folder below it, and the whole script
// interface in the one state.
class MorvexAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineContext::logVerbosity = 4;
        adapter.modes = {{1280, 720, 60, D3DFMT_X8R8G8B8}, {1920, 1080, 60, D3DFMT_X8R8G8B8}};
        adapter.desktop = {1920, 1080, 60, D3DFMT_X8R8G8B8};
        d3d8::RecordingDriver::Install(&adapter);
        folder = scratch.Path();
        char cwd[4096];
        previousFolder = getcwd(cwd, sizeof cwd) ? cwd : "/";
        ASSERT_EQ(chdir(folder.c_str()), 0);
        dataHome.reset(new testing_support::ScopedEnv("XDG_DATA_HOME", folder + "xdg"));
        fs::create_directories(folder + "xdg");
        RegisterScriptInterface(wf::ScriptHost::Instance()->GetState());
    }

    void TearDown() override
    {
        delete app;
        while (EngineContext::engineRefCount > 0 && EngineContext::engineInstance)
            EngineContext::engineInstance->Release();
        d3d8::RecordingDriver::Uninstall();
        if (chdir(previousFolder.c_str()) != 0)
            ADD_FAILURE() << "could not go back to " << previousFolder;
        dataHome.reset();
    }

    // Makes missing parent folders and replaces a file that is already there, which the play
    // address test uses to write one case after another. The stream is a temporary, so the file is
    // closed and complete when the call returns.
    void Write(const std::string& relPath, const std::string& text)
    {
        fs::create_directories(fs::path(folder + relPath).parent_path());
        std::ofstream(folder + relPath, std::ios::binary) << text;
    }

    // The engine is taken first so that it reads this test's folder as the
    // executable's; the application then shares it.
    void Construct()
    {
        ENG* eng = engCreate();
        eng->System_SetStateString(ENG_APPPATH, folder.c_str());
        app = new RecordingApp;
        // Gives back only the reference taken above; the engine lives on through the one the
        // application holds.
        eng->Release();
    }

    // Returns the result of Init, which is true even when main.lua fails. A test that depends on
    // its script must also check IsStarted.
    bool Start()
    {
#if defined(__SANITIZE_ADDRESS__)
        // The GL driver keeps allocations of its own until exit.
        __lsan_disable();
#endif
        const bool started = app->Init();
#if defined(__SANITIZE_ADDRESS__)
        // Only allocations made between the two calls are exempt, so the pair must stay closed or
        // later leaks would go unreported.
        __lsan_enable();
#endif
        return started;
    }

    // The test log and, once start-up has moved it, the per-user log.
    std::vector<std::string> LogLines() const
    {
        // The test log comes first because it holds the earlier lines; positions in the joined
        // list then follow the order of events.
        std::vector<std::string> lines = log.Lines();
        // When both paths are the same the log has not moved. An empty path then fails to open,
        // the loop below reads nothing, and no line is counted twice.
        std::ifstream in(ph::LogFilePath() == log.Path() ? std::string() : ph::LogFilePath());
        std::string line;
        // A longer line loses its first 13 characters, so one of 20 characters gives its last 7. A
        // line of 13 or fewer is kept whole.
        while (std::getline(in, line))
            lines.push_back(line.size() > 13 ? line.substr(13) : line);
        return lines;
    }

    // Gives the position of the first line that contains the text, or -1. At least 0 therefore
    // means logged, below 0 means not logged, and two positions can be compared for order. The
    // logs are read again on each call, so new lines are seen.
    int LogIndex(const std::string& text) const
    {
        const std::vector<std::string> lines = LogLines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }

    // Deletes the application (its shutdown) and keeps the log to read.
    void ShutDown()
    {
        delete app;
        // Keeps TearDown from deleting the application a second time.
        app = nullptr;
    }

    // After ShutDown, for the next case of a table: the engine let go, and a
    // new script state (the application closed its own).
    void NextCase()
    {
        while (EngineContext::engineRefCount > 0 && EngineContext::engineInstance)
            EngineContext::engineInstance->Release();
        wf::ScriptHost::ResetInstance();
        RegisterScriptInterface(wf::ScriptHost::Instance()->GetState());
    }

    testing_support::TestLog log;
    engine_test::HeadlessWin32 headless;
    d3d8::RecordingAdapter adapter;
    std::unique_ptr<testing_support::ScopedEnv> dataHome;
    testing_support::TempFolder scratch;
    std::string folder;
    std::string previousFolder;
    // Owned by the fixture; null before Construct and after ShutDown.
    RecordingApp* app = nullptr;
};

// Holds only for a real boolean of the given value. A global that was never set is nil and fails
// for true and for false alike, so it cannot pass as false.
bool GlobalIs(const char* name, bool value)
{
    lua_State* L = wf::ScriptHost::Instance()->GetState();
    lua_getglobal(L, name);
    const bool same = lua_isboolean(L, -1) && (lua_toboolean(L, -1) != 0) == value;
    // Removes the value that lua_getglobal pushed, leaving the shared stack as it was.
    lua_pop(L, 1);
    return same;
}

TEST_F(MorvexAppTest, ASmallerIniSizeScalesTheLogicalScreenAndTheTitleNamesThePerUserFolder)
{
    Write("app.ini", "[SYSTEM]\nTitle=Deep: Test\nScreen_width=1280\nScreen_height=720\n");
    Construct();
    EXPECT_EQ(app->GetApplicationName(), "Deep: Test");
    EXPECT_EQ(app->GetScreenWidth(), 1280);
    EXPECT_EQ(app->GetScreenHeight(), 720);
    // The logical screen stays 1920 by 1080, and 1280 / 1920 and 720 / 1080 both come to 2/3.
    EXPECT_FLOAT_EQ(app->GetXScale(), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(app->GetYScale(), 2.0f / 3.0f);
    EXPECT_TRUE(app->IsScaled());
    // The colon cannot stay in the folder name and becomes a space. With the space that followed
    // it there are now two, while the application name keeps its colon.
    EXPECT_EQ(app->GetUserDataPath(), folder + "xdg/Ostrevan/Deep  Test/");
    // The constructor has already made the folder; Start has not run here.
    EXPECT_TRUE(fs::is_directory(app->GetUserDataPath()));
    EXPECT_TRUE(GlobalIs("_START_WITH_LOGO", true));
    wf::AudioManager* audio = wf::AudioManager::Instance();
    EXPECT_FLOAT_EQ(audio->GetMusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(audio->GetSoundVolume(), 0.75f);
    EXPECT_FLOAT_EQ(audio->GetVoiceVolume(), 0.7f);
    EXPECT_EQ(MorvexApp::Current(), app);
}

TEST_F(MorvexAppTest, WithoutSettingsTheGameKeepsItsTitleAndTheFullLogicalSize)
{
    Construct();
    EXPECT_EQ(app->GetApplicationName(), "Kelvarion");
    EXPECT_EQ(app->GetScreenWidth(), 1920);
    EXPECT_EQ(app->GetScreenHeight(), 1080);
    EXPECT_FLOAT_EQ(app->GetXScale(), 1.0f);
    EXPECT_FALSE(app->IsScaled());
    EXPECT_EQ(app->GetUserDataPath(), folder + "xdg/Ostrevan/Kelvarion/");
    // Constructing the application does not start the game; that takes Start and a script that
    // loads.
    EXPECT_FALSE(app->IsStarted());
}

// A window size that is not a positive number is made from the other at the
// logical screen's shape, or with neither is 1280x720 (not the logical size,
// which covers this 1920x1080 desktop and would force full screen), with a
// warning that names the key, the value and the size used: the window is
// then centred and scaled as for a size that is given.
TEST_F(MorvexAppTest, AWindowSizeThatIsNotAPositiveNumberIsMadeFromTheOther)
{
    struct Case
    {
        const char* sizes;
        int width, height;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {"Screen_width=0\nScreen_height=720\n",
         1280,
         720,
         {"app.ini: Screen_width \"0\" is not a positive number: the window is 1280x720"}},
        {"Screen_width=1600\nScreen_height=-720\n",
         1600,
         900,
         {"app.ini: Screen_height \"-720\" is not a positive number: the window is 1600x900"}},
        {"Screen_width=wide\nScreen_height=tall\n",
         1280,
         720,
         {"app.ini: Screen_width \"wide\" is not a positive number: the window is 1280x720",
          "app.ini: Screen_height \"tall\" is not a positive number: the window is 1280x720"}},
        {"Screen_width=1280\nScreen_height=720\n", 1280, 720, {}},
    };
    adapter.modes.push_back({1600, 900, 60, D3DFMT_X8R8G8B8});
    Write("data/scripts/main.lua", "function StartApplication(app) end\n");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sizes);
        Write("app.ini", std::string("[SYSTEM]\nWindowed=1\n") + c.sizes);
        const size_t before = LogLines().size();
        Construct();
        // Held until the start-up has given the log its place.
        EXPECT_EQ(LogLines().size(), before);
        ASSERT_TRUE(Start());
        std::vector<std::string> warnings;
        const std::vector<std::string> lines = LogLines();
        for (size_t i = before; i < lines.size(); ++i)
            if (lines[i].compare(0, 15, "WARN : app.ini:") == 0)
                warnings.push_back(lines[i].substr(7));
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(app->GetScreenWidth(), c.width);
        EXPECT_EQ(app->GetScreenHeight(), c.height);
        EXPECT_FLOAT_EQ(app->GetXScale(), c.width / 1920.0f);
        EXPECT_FLOAT_EQ(app->GetYScale(), c.height / 1080.0f);
        // Centred on the 1920x1080 desktop; a window as wide or as high as
        // the desktop is full screen, at its corner.
        const bool fullScreen = c.width >= 1920 || c.height >= 1080;
        RECT r;
        ASSERT_TRUE(GetWindowRect(app->GetWindowHandle(), &r));
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
        EXPECT_EQ(r.left, fullScreen ? 0 : (1920 - c.width) / 2);
        EXPECT_EQ(r.top, fullScreen ? 0 : (1080 - c.height) / 2);
        ShutDown();
        // A window that goes full screen says so in the per-user settings:
        // each case starts from the installed file. The log there stays: the
        // first case's held warning opened it.
        fs::remove(folder + "xdg/Ostrevan/Kelvarion/app.ini");
        NextCase();
    }
}

// Follows one whole life of the application. Each stage leaves a line in the log, and the test
// ends by checking that these lines stand in the expected order.
TEST_F(MorvexAppTest, StartUpRunsTheScriptThenStartApplicationAndShutdownEndsWithThePlayAddress)
{
    Write("app.ini", "[SYSTEM]\nScreen_width=1280\nScreen_height=720\nWindowed=1\n");
    Write("play.url", "[InternetShortcut]\r\nURL=https://example.org/play\r\n");
    // One font of the three, made by the game's own generator.
    const std::string source = MORVEX_SOURCE_DIR;
    // Resources are looked up below the test's folder, so a font must be copied here to load at
    // all.
    fs::create_directories(folder + "data/fonts");
    for (const char* file : {"task_list_16.fnt", "task_list_16.png"})
        fs::copy_file(source + "/data/fonts/" + file, folder + "data/fonts/" + file);
    // The cursor names a texture that is not in the folder; it is created and kept all the same.
    // The marker lines cover the load, the start, the full-screen switch and the exit.
    Write("data/scripts/main.lua", "MLog(2, 'test: main loaded')\n"
                                   "function StartApplication(app)\n"
                                   "  MLog(2, 'test: start ' .. tostring(GetMorvex() == app))\n"
                                   "  local c = CreateCursorByTextureName('hand', 'no-texture')\n"
                                   "  app:AddCursor(c)\n"
                                   "  MLog(2, 'test: cursor ' .. tostring(app:GetCursorByName('hand') ~= nil)"
                                   " .. ' ' .. tostring(app:GetCursorByName('other') == nil))\n"
                                   "  MLog(2, 'test: mode ' .. app:GetCursorDisplayMode())\n"
                                   "end\n"
                                   "function FullScreenChanged(app) MLog(2, 'test: switched') end\n"
                                   "function ApplicationWillExit(app) MLog(2, 'test: will exit') end\n");
    Construct();
    ASSERT_TRUE(Start());
    EXPECT_TRUE(app->IsStarted());
    // Called between the start and the shutdown, so its marker has to fall between theirs.
    app->FullScreenChanged();
    EXPECT_EQ(app->GetCursorDisplayMode(), wf::CursorSoftware);
    EXPECT_TRUE(EngineContext::appEngine->System_GetStateBool(ENG_TEXTURECLAMP));
    pr::Font* loaded = EngineContext::resourceCache->GetFont("data/fonts/task_list_16.fnt");
    ASSERT_NE(loaded->GetTexture(), nullptr);
    EXPECT_FLOAT_EQ(loaded->GetTracking(), -2.0f);
    // This font was not copied. GetFont still gives an object for it, so its tracking can be read
    // and shows that start-up adjusts only fonts that loaded.
    EXPECT_FLOAT_EQ(EngineContext::resourceCache->GetFont("data/fonts/Georgia_14_01.fnt")->GetTracking(),
                    0.0f)
        << "a font that did not load keeps its tracking";
    EXPECT_NE(app->GetCursorByName("hand"), nullptr);

    ShutDown();
    // LogIndex finds the first match, so each text has to be one that does not turn up earlier in
    // the log for another reason.
    const char* order[] = {"Engine initialization complete.", "Loading main.lua.", "test: main loaded",
                           "Starting morvex app.", "test: start true", "test: cursor true true",
                           "test: mode 1", "Morvex app started.", "test: switched", "test: will exit",
                           // The shell itself by now: the recorder has gone with its class.
                           "Opening the play address https://example.org/play",
                           "Application: Kelvarion exiting."};
    int previous = -1;
    for (const char* text : order)
    {
        const int at = LogIndex(text);
        // A missing line gives -1, which is never above previous, so absence fails here just as a
        // wrong order does, even for the first entry.
        EXPECT_GT(at, previous) << text;
        previous = at;
    }
}

TEST_F(MorvexAppTest, AFailingStartUpScriptIsAFailedStartThatSaysWhereAndWhy)
{
    Write("app.ini", "[SYSTEM]\nScreen_width=1280\nScreen_height=720\nWindowed=1\n");
    Write("data/scripts/main.lua", "function StartApplication(app) MLog(2, 'test: started') end\n"
                                   "function ApplicationWillExit(app) MLog(2, 'test: will exit') end\n"
                                   "this is not lua\n");
    Construct();
    // No black window left running for ever: the start-up fails, and says
    // which file and line.
    ASSERT_FALSE(Start());
    EXPECT_FALSE(app->IsStarted());
    const std::string where = folder + "data/scripts/main.lua:3: ";
    EXPECT_EQ(app->GetStartFailure().find("Lua do file error: " + where), 0u) << app->GetStartFailure();
    // Before the game has started a message is a system message, and the
    // scripts hear nothing of a full-screen switch.
    app->DisplayMessage("Caption", "Body");
    app->FullScreenChanged();
    ShutDown();
    EXPECT_GE(LogIndex("ERROR: Lua do file error: " + where), 0);
    EXPECT_GE(LogIndex("Displaying system message Caption : Body"), 0);
    EXPECT_LT(LogIndex("Starting morvex app."), 0);
    EXPECT_LT(LogIndex("test: started"), 0);
    EXPECT_LT(LogIndex("test: will exit"), 0);
    EXPECT_LT(LogIndex("script call function FullScreenChanged"), 0);
}

// A start function that raises before anything is shown would leave a black
// window for ever: the start fails with its error. One that showed a screen
// first, and a script without a start function, run on as they always did.
TEST_F(MorvexAppTest, AStartFunctionThatFailsBeforeShowingAnythingIsAFailedStart)
{
    struct Case
    {
        const char* script;
        bool starts;
    };
    const Case cases[] = {
        {"function StartApplication(app) error('boom') end\n", false},
        {"class 'Level' (Screen)\n"
         "function Level:__init(name) Screen.__init(self, name) end\n"
         "function StartApplication(app)\n"
         "  local level = Level('first'); level:Release(); app:GetMainScreenStack():Push(level)\n"
         "  error('boom')\n"
         "end\n",
         true},
        {"MLog(2, 'test: no start function')\n", true},
    };
    Write("app.ini", "[SYSTEM]\nScreen_width=1280\nScreen_height=720\nWindowed=1\n");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        Write("data/scripts/main.lua", c.script);
        Construct();
        EXPECT_EQ(Start(), c.starts);
        const std::string failure =
            c.starts ? std::string() : "StartApplication failed: " + folder + "data/scripts/main.lua:1: boom";
        EXPECT_EQ(app->GetStartFailure(), failure);
        ShutDown();
        if (!c.starts)
        {
            EXPECT_GE(LogIndex("ERROR: script call function StartApplication runtime error"), 0);
        }
        NextCase();
    }
}

TEST_F(MorvexAppTest, OnlyASecondLineWithTheAddressKeyOpensAnAddress)
{
    struct Case
    {
        const char* file;
        // Null when no address may be opened.
        const char* opened;
    };
    const Case cases[] = {
        {"[InternetShortcut]\nURL=https://example.org/a\n", "https://example.org/a"},
        {"x\r\nsee URL=http://example.org/b", "see http://example.org/b"},
        {"URL=https://example.org/first-line-only\n", nullptr},
        {"[InternetShortcut]\nhttps://example.org/no-key\n", nullptr},
        {"[InternetShortcut]\nURL=\n", nullptr},
        {"", nullptr},
    };
    // OpenPlayURL needs no started game and reads the file at each call, so one application serves
    // all the cases.
    Construct();
    for (const Case& c : cases)
    {
        Write("play.url", c.file);
        app->opened.clear();
        app->OpenPlayURL();
        // Comparing the whole list also shows that the address was opened exactly once.
        if (c.opened)
            EXPECT_EQ(app->opened, std::vector<std::string>{c.opened}) << c.file;
        else
            EXPECT_TRUE(app->opened.empty()) << c.file;
    }
    // A missing file behaves like an empty one.
    fs::remove(folder + "play.url");
    app->opened.clear();
    app->OpenPlayURL();
    EXPECT_TRUE(app->opened.empty());
}

TEST_F(MorvexAppTest, CursorsAreKeptByNameAndTheDefaultBecomesTheCurrentCursor)
{
    Construct();
    // Adopt takes over the reference that comes with new, so the count is 1 while the test alone
    // holds the cursor.
    ph::Pointer<wf::Cursor> first(new wf::Cursor, ph::Adopt);
    first->SetName("hand");
    ph::Pointer<wf::Cursor> second(new wf::Cursor, ph::Adopt);
    second->SetName("hand");
    app->AddCursor(first.get());
    EXPECT_EQ(app->GetCursorByName("hand"), first.get());
    // Does two things: files the cursor under its name, pushing out the first one, and makes it
    // current.
    app->SetDefaultCursor(second.get());
    EXPECT_EQ(app->GetCursorByName("hand"), second.get()) << "the same name replaces";
    EXPECT_EQ(app->GetCursor(), second.get());
    EXPECT_EQ(first->GetRefCount(), 1) << "the replaced cursor was released";
    EXPECT_EQ(app->GetCursorByName("arrow"), nullptr);
    // Null is ignored by both calls, so the current cursor stays as it was.
    app->AddCursor(nullptr);
    app->SetDefaultCursor(nullptr);
    EXPECT_EQ(app->GetCursor(), second.get());
}

TEST_F(MorvexAppTest, TheGameLendsItsCursorsToItsElementsAndRunsTheirEffectsEachFrame)
{
    Construct();
    MorvexCursorHost* host = MorvexGUIElement::GetCursorHost();
    ASSERT_NE(host, nullptr);
    ph::Pointer<wf::Cursor> hand(new wf::Cursor, ph::Adopt);
    hand->SetName("hand");
    app->AddCursor(hand.get());
    EXPECT_EQ(host->GetCursorByName("hand"), hand.get());

    // Declared before the pointers below, so it closes only after they have let go of their
    // objects.
    ph::AutoreleasePool pool;
    ph::Pointer<MorvexGUIElement> element(new MorvexGUIElement(), ph::Adopt);
    ph::Pointer<FadeEffect> fade(new FadeEffect(1), ph::Adopt);
    element->SetEffect("Show", fade.get());
    ph::Pointer<Event> show(new Event("Show"), ph::Adopt);
    element->dispatchEvent(show.get());
    EXPECT_TRUE(element->IsSuspended());
    // The step equals the fade's duration of 1, so a single frame completes it.
    app->Update(1.0f);
    EXPECT_FALSE(element->IsSuspended()) << "the frame update ran the fade to its end";

    // Starts a second fade and leaves it running, so that the shutdown has an effect to clear.
    element->dispatchEvent(show.get());
    EXPECT_EQ(CGUIEffectsManager::GetInstance()->GetInstanceCount(), 1u);
    // The element outlives the application here. If the host pointer were not cleared, the element
    // would be left with a deleted host.
    delete app;
    app = nullptr;
    EXPECT_EQ(MorvexGUIElement::GetCursorHost(), nullptr);
    EXPECT_EQ(CGUIEffectsManager::GetInstance()->GetInstanceCount(), 0u) << "shutdown let the effects go";
}

// Screens of the scripts: two levels pushed at start and a message box whose
// title and text are children below a panel.
const char* const kScreensScript =
    "class 'Level' (Screen)\n"
    "function Level:__init(name) Screen.__init(self, name) end\n"
    "function Level:Load() self:Enter() return true end\n"
    "function Level:onLeave() MLog(2, 'test: leave ' .. self:GetName()) return true end\n"
    "function MessageBoxScreen()\n"
    "  local box = Level('box')\n"
    "  local panel = CreateSimplePanelSolid('panel', 10, 10, 0, 0, 0, 255)\n"
    "  box:Add(panel)\n"
    "  panel:Add(CreateSimpleLabel('lblTitle'))\n"
    "  local text = CreateTextField()\n"
    "  text:SetName('lblText')\n"
    "  panel:Add(text)\n"
    "  return box\n"
    "end\n"
    "function StartApplication(app)\n"
    "  local stack = app:GetMainScreenStack()\n"
    "  for _, name in ipairs({'first', 'second'}) do\n"
    "    local level = Level(name); level:Release(); stack:Push(level)\n"
    "  end\n"
    "end\n"
    "function ApplicationWillExit(app) MLog(2, 'test: will exit') end\n";

TEST_F(MorvexAppTest, OnceStartedMessagesAreAScriptScreenOverThePausedTopAndKeysGoToTheTopScreen)
{
    Write("app.ini", "[SYSTEM]\nScreen_width=1280\nScreen_height=720\nWindowed=1\n");
    // The script releases each level right after making it and its own holder carries the level
    // until Push. The stack ends with "first" below "second".
    Write("data/scripts/main.lua", kScreensScript);
    Construct();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(app->IsStarted());
    ScreenStack* stack = app->GetMainScreenStack();
    ASSERT_NE(stack, nullptr);
    Screen* second = stack->Top();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetName(), "second");
    // The casts bring both sides to the same base type, since the address of a Screen and of its
    // Responder part may differ.
    EXPECT_EQ(app->GetFirstResponder(), static_cast<wf::Responder*>(second));
    EXPECT_EQ(second->GetNextResponder(), static_cast<wf::Responder*>(app));

    // As from an engine callback: no pool is open.
    app->DisplayMessage("Title", "Text");
    EXPECT_LT(LogIndex("Autorelease with no autorelease pool open"), 0);
    Screen* box = stack->Top();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetName(), "box");
    EXPECT_TRUE(second->IsPaused());
    // The label and the text field are children of the panel, not of the box, so the search must
    // go below the first level. They are found by name, and a cast to the wrong type would give
    // null.
    auto* title = dynamic_cast<SimpleLabel*>(box->GetChildByName("lblTitle", true));
    auto* text = dynamic_cast<wf::TextField*>(box->GetChildByName("lblText", true));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(title->GetText(), "Title");
    EXPECT_EQ(text->GetText(), "Text");
    EXPECT_EQ(app->GetFirstResponder(), static_cast<wf::Responder*>(box));
    // The stack's reference and the application's child list: the creation
    // reference was given up and the script's holder let go.
    EXPECT_EQ(box->GetRefCount(), 2);

    ShutDown();
    const int leaveBox = LogIndex("test: leave box");
    const int leaveSecond = LogIndex("test: leave second");
    const int leaveFirst = LogIndex("test: leave first");
    const int willExit = LogIndex("test: will exit");
    // Only this line needs a check of its own: the rising comparisons below fail for any later
    // line that is missing, as its index would be -1.
    EXPECT_GE(leaveBox, 0);
    EXPECT_LT(leaveBox, leaveSecond);
    EXPECT_LT(leaveSecond, leaveFirst);
    EXPECT_LT(leaveFirst, willExit);
}

TEST_F(MorvexAppTest, ADamagedFileIsToldToThePlayerOnceInTheNextFrame)
{
    Write("app.ini", "[SYSTEM]\nScreen_width=1280\nScreen_height=720\nWindowed=1\n");
    Write("data/scripts/main.lua", kScreensScript);
    Construct();
    ASSERT_TRUE(Start());
    ScreenStack* stack = app->GetMainScreenStack();
    ph::ForgetDamagedFiles();
    {
        ph::AutoreleasePool pool;
        app->Update(0.01f);
    }
    EXPECT_EQ(stack->Top()->GetName(), "second");
    ph::ReportDamagedFile("Picture", "data/a.png", "image not read: the file is truncated");
    ph::ReportDamagedFile("Picture", "data/b.png", "image not read: the file is truncated");
    for (int frame = 0; frame < 3; ++frame)
    {
        ph::AutoreleasePool pool;
        app->Update(0.01f);
    }
    Screen* box = stack->Top();
    ASSERT_EQ(box->GetName(), "box");
    auto* title = dynamic_cast<SimpleLabel*>(box->GetChildByName("lblTitle", true));
    auto* text = dynamic_cast<wf::TextField*>(box->GetChildByName("lblText", true));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(title->GetText(), "Error");
    EXPECT_EQ(text->GetText(), "Some files are corrupt. The game may not run. Please reinstall the game");
    {
        ph::AutoreleasePool pool;
        stack->Pop();
    }
    EXPECT_EQ(stack->Top()->GetName(), "second") << "one message for both files";
    ShutDown();
    ph::ForgetDamagedFiles();
}

TEST_F(MorvexAppTest, AMessageScreenThatTheScriptCannotMakeIsTheCallingScriptsErrorElseASystemMessage)
{
    Write("app.ini", "[SYSTEM]\nScreen_width=1280\nScreen_height=720\nWindowed=1\n");
    Write("data/scripts/main.lua", "function StartApplication(app) end\n"
                                   "function MessageBoxScreen() error('no box today') end\n");
    Construct();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(app->IsStarted());
    // The framework's road: nobody would hear of the error.
    app->DisplayMessage("Caption", "Body");
    EXPECT_EQ(app->GetMainScreenStack()->Top(), nullptr);
    ASSERT_TRUE(wf::ScriptHost::Instance()->DoString("function MessageBoxScreen() return 42 end"));
    app->DisplayMessage("Caption2", "Body2");
    EXPECT_EQ(app->GetMainScreenStack()->Top(), nullptr);
    EXPECT_GE(LogIndex("no box today"), 0);
    EXPECT_GE(LogIndex("Displaying system message Caption : Body"), 0);
    EXPECT_GE(LogIndex("script call function MessageBoxScreen cast failed error"), 0);
    EXPECT_GE(LogIndex("Displaying system message Caption2 : Body2"), 0);

    // A script's road: the error is the calling script's, and no box is shown.
    ASSERT_TRUE(wf::ScriptHost::Instance()->DoString(
        "local function show(box)\n"
        "  MessageBoxScreen = box\n"
        "  local ok, e = pcall(function() GetMorvex():DisplayMessage('Caption3', 'Body3') end)\n"
        "  return tostring(ok) .. ' ' .. tostring(e)\n"
        "end\n"
        "failing = show(function() error('still no box') end)\n"
        "number = show(function() return 42 end)\n"
        "none = show(function() return nil end)\n"
        "missing = show(nil)\n"));
    lua_State* L = wf::ScriptHost::Instance()->GetState();
    const auto global = [L](const char* name)
    {
        lua_getglobal(L, name);
        const std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return text;
    };
    EXPECT_EQ(global("failing").compare(0, 6, "false "), 0) << global("failing");
    EXPECT_NE(global("failing").find("still no box"), std::string::npos) << global("failing");
    for (const char* name : {"number", "none"})
    {
        EXPECT_EQ(global(name).compare(0, 6, "false "), 0) << global(name);
        EXPECT_NE(global(name).find("MessageBoxScreen gave no screen"), std::string::npos) << global(name);
    }
    EXPECT_NE(global("missing").find("attempt to call"), std::string::npos) << global("missing");
    // The value the script raised, as it was raised: a string with nothing
    // wrapped around it, or the same table.
    ASSERT_TRUE(wf::ScriptHost::Instance()->DoString(
        "raised = {code = 7}\n"
        "MessageBoxScreen = function() error(raised) end\n"
        "_, tableError = pcall(function() GetMorvex():DisplayMessage('Caption4', 'Body4') end)\n"
        "MessageBoxScreen = function() error('plain', 0) end\n"
        "_, textError = pcall(function() GetMorvex():DisplayMessage('Caption5', 'Body5') end)\n"
        "MessageBoxScreen = function() return nil end\n"
        "_, noneError = pcall(function() GetMorvex():DisplayMessage('Caption6', 'Body6') end)\n"
        "same = tostring(rawequal(tableError, raised))"));
    EXPECT_EQ(global("same"), "true");
    EXPECT_EQ(global("textError"), "plain");
    EXPECT_EQ(global("noneError"), "MessageBoxScreen gave no screen");
    EXPECT_EQ(app->GetMainScreenStack()->Top(), nullptr);
    EXPECT_LT(LogIndex("Displaying system message Caption3 : Body3"), 0);
}

// A message box screen that the script keeps and shows again: its creation
// reference was given up the first time only.
TEST_F(MorvexAppTest, AMessageScreenKeptByTheScriptIsShownAgainWithItsReferencesWhole)
{
    Write("app.ini", "[SYSTEM]\nScreen_width=1280\nScreen_height=720\nWindowed=1\n");
    // The later definition replaces the one in the shared script. AddRef gives the script a
    // reference of its own, which keeps the screen alive once the creation reference is given up.
    Write("data/scripts/main.lua", std::string(kScreensScript) +
                                       "function MessageBoxScreen()\n"
                                       "  if not kept then kept = Level('kept'); kept:AddRef() end\n"
                                       "  return kept\n"
                                       "end\n");
    Construct();
    ASSERT_TRUE(Start());
    ScreenStack* stack = app->GetMainScreenStack();
    app->DisplayMessage("First", "Text");
    Screen* kept = stack->Top();
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->GetName(), "kept");
    // The stack, the application's child list and the script's own AddRef.
    EXPECT_EQ(kept->GetRefCount(), 3);
    {
        // Closed before the screen is shown again, so references left to the pool by Pop are
        // settled before the count is read.
        ph::AutoreleasePool pool;
        ASSERT_TRUE(wf::ScriptHost::Instance()->DoString("GetMorvex():GetMainScreenStack():Pop()"));
    }
    ASSERT_TRUE(wf::ScriptHost::Instance()->DoString("GetMorvex():DisplayMessage('Second', 'Text')"));
    EXPECT_EQ(stack->Top(), kept);
    // Giving up a reference again would show as 2 here.
    EXPECT_EQ(kept->GetRefCount(), 3) << "nothing was given up a second time";
    // Returns the script's AddRef, so that the shutdown can let the screen go.
    ASSERT_TRUE(wf::ScriptHost::Instance()->DoString("kept:Release()"));
    ShutDown();
    EXPECT_GE(LogIndex("test: leave kept"), 0);
}

// A message box screen whose creation reference the script gave back itself
// (as the sample's New() does): the message takes nothing more, so the screen
// lives while the stack shows it and is deleted once, at shutdown.
TEST_F(MorvexAppTest, AMessageScreenTheScriptReleasedItselfKeepsItsReferencesWhole)
{
    Write("app.ini", "[SYSTEM]\nScreen_width=1280\nScreen_height=720\nWindowed=1\n");
    Write("data/scripts/main.lua", std::string(kScreensScript) + "function MessageBoxScreen()\n"
                                                                 "  given = Level('given'); given:Release()\n"
                                                                 "  return given\n"
                                                                 "end\n");
    Construct();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(wf::ScriptHost::Instance()->DoString("GetMorvex():DisplayMessage('Caption', 'Text')"));
    Screen* given = app->GetMainScreenStack()->Top();
    ASSERT_NE(given, nullptr);
    ASSERT_EQ(given->GetName(), "given");
    EXPECT_EQ(given->GetRefCount(), 2) << "the stack and the application's child list";
    {
        ph::AutoreleasePool pool;
        ASSERT_TRUE(wf::ScriptHost::Instance()->DoString("assert(given:GetName() == 'given')"));
    }
    ShutDown();
    EXPECT_GE(LogIndex("test: leave given"), 0);
    int deleted = 0;
    for (const std::string& line : LogLines())
        deleted +=
            line.find("--- deleted Screen") != std::string::npos && line.find("{given}") != std::string::npos;
    EXPECT_EQ(deleted, 1);
}

// An item with a hover cursor that its own click picks up: it leaves the
// tree under the mouse, and the next frame shows the cursor from before the
// hover again, with nothing in the scripts to put it back.
TEST_F(MorvexAppTest, AnItemPickedUpByItsOwnClickGivesBackTheCursorFromBeforeItsHover)
{
    Write("app.ini", "[SYSTEM]\nScreen_width=1280\nScreen_height=720\nWindowed=1\n");
    Write("data/scripts/main.lua",
          "class 'Room' (GameScreen)\n"
          "function Room:__init() GameScreen.__init(self, 'room') end\n"
          "function Room:Load()\n"
          "  local key = self:CreateObject('key', CreateAnimation('none', 0, 0, 100, 100, 1, 1),\n"
          "                                350, 350, 0, 0, 1, 1)\n"
          "  key:SetCursorName('hand')\n"
          "  return true\n"
          "end\n"
          "function Room:onGameObjectClick(object)\n"
          "  MLog(2, 'test: picked up ' .. object:GetName())\n"
          "  self:RemoveObject(object:GetName())\n"
          "  return true\n"
          "end\n"
          "function StartApplication(app)\n"
          "  app:SetDefaultCursor(CreateCursorByTextureName('arrow', 'no-texture'))\n"
          "  app:AddCursor(CreateCursorByTextureName('hand', 'no-texture'))\n"
          "  local room = Room(); room:Release(); app:GetMainScreenStack():Push(room)\n"
          "end\n");
    Construct();
    ASSERT_TRUE(Start());
    ASSERT_NE(app->GetCursor(), nullptr);
    ASSERT_EQ(app->GetCursor()->GetName(), "arrow");
    // The window is two thirds of the logical screen: (250, 250) in it is
    // (375, 375) on the item, which the first drawing has placed.
    const auto post = [this](UINT message)
    { PostMessageA(app->GetWindowHandle(), message, 0, MAKELPARAM(250, 250)); };
    std::vector<std::string> cursors;
    ph::Pointer<testing_support::FrameStage> stage(new testing_support::FrameStage, ph::Adopt);
    stage->stopAt = 5;
    for (int frame = 2; frame <= 5; ++frame)
        stage->at[frame] = [&, frame]
        {
            cursors.push_back(app->GetCursor() ? app->GetCursor()->GetName() : "(none)");
            if (frame == 2)
                post(WM_MOUSEMOVE);
            if (frame == 3)
            {
                post(WM_LBUTTONDOWN);
                post(WM_LBUTTONUP);
            }
        };
    app->Add(stage.get());
    app->Run();
    EXPECT_GE(LogIndex("test: picked up key"), 0);
    // Seen from each frame's update: the hover's cursor while the item is
    // under the mouse, the one from before once it is gone.
    EXPECT_EQ(cursors, (std::vector<std::string>{"arrow", "hand", "hand", "arrow"}));
    ASSERT_NE(app->GetCursor(), nullptr);
    EXPECT_EQ(app->GetCursor()->GetName(), "arrow");
}

} // namespace
