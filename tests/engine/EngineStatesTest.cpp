// The engine singleton and its states.
#include "tests/support/EngineTestSupport.h"

#include "platform/win32/Win32Input.h"

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace engine_test;

namespace
{

// Checks the engine singleton through its numbered states: the defaults, the ids that cannot be
// read or written, the string states and the switch between windowed and full screen. Each test
// gets an engine without a window and calls Start if it needs one, because some states act
// differently once the window exists. Where a getter hides a value, the tests read the engine's
// fields instead. The engine is shared by reference count, and the last Release ends both it and
// its window.
class EngineStates : public EngineFixture
{
};

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps line ends as they are on disk. A file that cannot be opened reads as an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(EngineStates, NewEngineHasTheDefaults)
{
    EXPECT_EQ(eng->System_GetStateInt(ENG_SCREENWIDTH), 800);
    EXPECT_EQ(eng->System_GetStateInt(ENG_SCREENHEIGHT), 600);
    EXPECT_EQ(eng->System_GetStateInt(ENG_SCREENBPP), 32);
    EXPECT_EQ(eng->System_GetStateInt(ENG_FPS), 0);
    // -2 is also the value used when the system's power function is not available.
    EXPECT_EQ(eng->System_GetStateInt(ENG_POWERSTATUS), -2);
    EXPECT_EQ(eng->System_GetStateInt(ENG_SAMPLERATE), 44100);
    EXPECT_EQ(eng->System_GetStateInt(ENG_FXVOLUME), 100);
    EXPECT_EQ(eng->System_GetStateInt(ENG_MUSVOLUME), 100);
    EXPECT_EQ(eng->System_GetStateInt(ENG_STREAMVOLUME), 100);
    EXPECT_STREQ(eng->System_GetStateString(ENG_TITLE), "ENG");
    EXPECT_FALSE(eng->System_GetStateBool(ENG_WINDOWED));
    EXPECT_FALSE(eng->System_GetStateBool(ENG_ZBUFFER));
    EXPECT_TRUE(eng->System_GetStateBool(ENG_TEXTUREFILTER));
    EXPECT_TRUE(eng->System_GetStateBool(ENG_HIDEMOUSE));
    EXPECT_TRUE(eng->System_GetStateBool(ENG_USESOUND));
    EXPECT_FALSE(eng->System_GetStateBool(ENG_DONTSUSPEND));
    EXPECT_FALSE(eng->System_GetStateBool(ENG_TEXTURECLAMP));
    EXPECT_EQ(eng->System_GetStateString(ENG_INIFILE), nullptr);
    EXPECT_EQ(eng->System_GetStateString(ENG_LOGFILE), nullptr);
    EXPECT_EQ(eng->System_GetStateString(ENG_ICON), nullptr);
    EXPECT_EQ(eng->System_GetStateHwnd(ENG_HWND), nullptr);
    EXPECT_FLOAT_EQ(eng->returnDeadline, -1);
    EXPECT_EQ(eng->cursor, LoadCursorA(nullptr, IDC_ARROW));
    const std::string appPath = eng->System_GetStateString(ENG_APPPATH);
    ASSERT_FALSE(appPath.empty());
    // The closing slash matters because relative file names are appended directly to this path.
    EXPECT_EQ(appPath.back(), '/');
}

TEST_F(EngineStates, UnnamedAndUnreadableStatesChangeNothing)
{
    eng->System_SetStateBool(engBoolState(7), true);
    EXPECT_FALSE(eng->System_GetStateBool(engBoolState(7)));
    // This state can be written but not read: the getter answers false while the field holds true.
    eng->System_SetStateBool(ENG_FRAMEPACING, true);
    EXPECT_FALSE(eng->System_GetStateBool(ENG_FRAMEPACING));
    EXPECT_TRUE(eng->framePacing);
    // These three functions can be set, but the getter returns null for them. The exit function
    // below does read back.
    for (engFuncState hidden : {ENG_GFXRESTOREFUNC, ENG_MODECHANGEDFUNC, ENG_MODECHANGINGFUNC})
    {
        eng->System_SetStateFunc(hidden, []() { return true; });
        EXPECT_EQ(eng->System_GetStateFunc(hidden), nullptr);
    }
    eng->System_SetStateFunc(ENG_EXITFUNC, []() { return true; });
    EXPECT_NE(eng->System_GetStateFunc(ENG_EXITFUNC), nullptr);
    // An id of another kind is ignored by the setter and reads as nothing.
    eng->System_SetStateInt(engIntState(ENG_WINDOWED), 1);
    EXPECT_FALSE(eng->System_GetStateBool(ENG_WINDOWED));
    EXPECT_EQ(eng->System_GetStateInt(engIntState(ENG_TITLE)), 0);
    // The power status is read-only through the states, so the 55 is dropped.
    eng->System_SetStateInt(ENG_POWERSTATUS, 55);
    EXPECT_EQ(eng->System_GetStateInt(ENG_POWERSTATUS), -2);
}

TEST_F(EngineStates, TwoReferencesNeedTwoReleases)
{
    ENG* second = engCreate();
    EXPECT_EQ(second, eng);
    // One reference belongs to the fixture and one to this test. The first Release only lowers the
    // count; the second one ends the engine.
    EXPECT_EQ(EngineContext::engineRefCount, 2);
    second->Release();
    EXPECT_EQ(EngineContext::engineInstance, eng);
    eng->Release();
    EXPECT_EQ(EngineContext::engineInstance, nullptr);
    EXPECT_EQ(EngineContext::engineRefCount, 0);
    // The old pointer is dead after the last Release, so eng must be replaced before it is used
    // again.
    eng = static_cast<ENG_Impl*>(engCreate());
    EXPECT_STREQ(eng->System_GetStateString(ENG_TITLE), "ENG") << "a fresh engine after the last release";
}

TEST_F(EngineStates, LastReleaseShutsTheWindowDown)
{
    Start();
    // Copied because the engine's own field cannot be read after the Release below.
    HWND hwnd = eng->window;
    EXPECT_TRUE(IsWindow(hwnd));
    eng->Release();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(EngineContext::engineInstance, nullptr);
}

TEST_F(EngineStates, IniFileIsMadeAbsoluteAndNullEmptiesIt)
{
    const std::string appPath = eng->System_GetStateString(ENG_APPPATH);
    eng->System_SetStateString(ENG_INIFILE, "app.ini");
    // A relative name is joined to the application path, while a name that starts with a slash is
    // kept as given.
    EXPECT_EQ(std::string(eng->System_GetStateString(ENG_INIFILE)), appPath + "app.ini");
    eng->System_SetStateString(ENG_INIFILE, "/tmp/other.ini");
    EXPECT_STREQ(eng->System_GetStateString(ENG_INIFILE), "/tmp/other.ini");
    eng->System_SetStateString(ENG_INIFILE, nullptr);
    EXPECT_EQ(eng->System_GetStateString(ENG_INIFILE), nullptr);
}

TEST_F(EngineStates, AppPathIsCopiedAsGivenAndNullIsIgnored)
{
    // No closing slash is added here, unlike in the default path. Null keeps the old value,
    // whereas null for the INI file empties it.
    eng->System_SetStateString(ENG_APPPATH, "/data/game");
    EXPECT_STREQ(eng->System_GetStateString(ENG_APPPATH), "/data/game");
    eng->System_SetStateString(ENG_APPPATH, nullptr);
    EXPECT_STREQ(eng->System_GetStateString(ENG_APPPATH), "/data/game");
}

TEST_F(EngineStates, LogFileIsCreatedEmptyAndCarriesPostedErrors)
{
    testing_support::TempFolder scratch;
    const std::string folder = scratch.Path();
    {
        std::ofstream old(folder + "engine.log");
        old << "old contents\n";
    }
    eng->System_SetStateString(ENG_LOGFILE, (folder + "engine.log").c_str());
    EXPECT_EQ(ReadFile(folder + "engine.log"), "");
    EXPECT_EQ(eng->Resource_Load((folder + "missing.fnt").c_str()), nullptr);
    const std::string expected = "Can't load resource: " + folder + "missing.fnt";
    EXPECT_EQ(ReadFile(folder + "engine.log"), expected + "\n");
    EXPECT_EQ(std::string(eng->System_GetErrorMessage()), expected);

    eng->System_SetStateString(ENG_LOGFILE, (folder + "no/such/folder/x.log").c_str());
    EXPECT_EQ(eng->System_GetStateString(ENG_LOGFILE), nullptr)
        << "an uncreatable log leaves the state empty";
}

TEST_F(EngineStates, LongTitleIsKeptWholeAndReachesTheWindow)
{
    Start();
    // 300 letters and 4 more bytes make 304, which fits the 400-byte buffer below with its
    // terminator. \xE9 is a single byte above 127, so the check also covers text outside ASCII.
    const std::string title = std::string(300, 'T') + " \xE9t\xE9";
    eng->System_SetStateString(ENG_TITLE, title.c_str());
    EXPECT_EQ(std::string(eng->System_GetStateString(ENG_TITLE)), title);
    char text[400];
    GetWindowTextA(eng->window, text, sizeof text);
    EXPECT_EQ(std::string(text), title);
}

TEST_F(EngineStates, ParentWindowOnlyBeforeTheWindowExists)
{
    Start();
    // The window already exists, so the new parent is ignored and the state stays null.
    eng->System_SetStateHwnd(ENG_HWNDPARENT, eng->window);
    EXPECT_EQ(eng->System_GetStateHwnd(ENG_HWNDPARENT), nullptr);
    EXPECT_EQ(eng->System_GetStateHwnd(ENG_HWND), eng->window);
}

TEST_F(EngineStates, WindowedModeIsIgnoredWhileASceneIsOpen)
{
    engVertex scene[4] = {};
    // A non-null vertex pointer is how the engine knows that a scene is open. The windowed and
    // frame rate states are both refused until it is null again.
    eng->vertices = scene;
    eng->System_SetStateBool(ENG_WINDOWED, true);
    EXPECT_FALSE(eng->System_GetStateBool(ENG_WINDOWED));
    eng->System_SetStateInt(ENG_FPS, 30);
    EXPECT_EQ(eng->System_GetStateInt(ENG_FPS), 0);
    eng->vertices = nullptr;
    eng->System_SetStateBool(ENG_WINDOWED, true);
    EXPECT_TRUE(eng->System_GetStateBool(ENG_WINDOWED));
}

TEST_F(EngineStates, ToggleAsksTheModeFunctionsAndFlipsTheMode)
{
    static int changing, changed;
    static bool allow;
    changing = changed = 0;
    allow = true;
    // The comma counts the call and then returns allow. A refusal is therefore counted as asked,
    // giving 2, while the changed function runs only for the switch that took place.
    eng->System_SetStateFunc(ENG_MODECHANGINGFUNC, []() { return ++changing, allow; });
    eng->System_SetStateFunc(ENG_MODECHANGEDFUNC, []() { return ++changed > 0; });
    EXPECT_TRUE(eng->ToggleFullscreen());
    // A new engine starts in full-screen mode, so the first toggle leads to windowed mode, even
    // with no window open.
    EXPECT_TRUE(eng->windowed);
    allow = false;
    EXPECT_FALSE(eng->ToggleFullscreen());
    EXPECT_TRUE(eng->windowed);
    EXPECT_EQ(changing, 2);
    EXPECT_EQ(changed, 1);
}

TEST_F(EngineStates, WindowStyleFollowsTheMode)
{
    Start(true);
    EXPECT_EQ(GetWindowLongA(eng->window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    RECT r;
    GetWindowRect(eng->window, &r);
    // GetWindowRect includes any border, so a size of exactly 800x600 means that the window style
    // adds nothing around the client area.
    EXPECT_EQ(r.right - r.left, 800);
    EXPECT_EQ(r.bottom - r.top, 600);
    EXPECT_EQ(r.left, (1920 - 800) / 2);
    // Setting the field alone leaves the window as it is; SetupWindowStyle then applies the
    // position and style for the mode.
    eng->windowed = false;
    eng->SetupWindowStyle();
    GetWindowRect(eng->window, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_NE(GetWindowLongA(eng->window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(GetWindowLongA(eng->window, GWL_STYLE) & WS_CAPTION, 0);
}

TEST_F(EngineStates, StartUpReadsThePowerStatusThroughTheSystemLibrary)
{
    Start();
    EXPECT_NE(eng->kernel32Module, nullptr);
    EXPECT_NE(eng->getPowerStatusProc, nullptr);
    const int status = eng->System_GetStateInt(ENG_POWERSTATUS);
    // The answer depends on the machine: a charge from 0 to 100, or one of the two negative
    // values.
    EXPECT_TRUE(status == -1 || status == -2 || (status >= 0 && status <= 100)) << status;
    // Without the function pointer the update must fall back to -2 and not keep the last reading.
    eng->getPowerStatusProc = nullptr;
    eng->UpdatePowerStatus();
    EXPECT_EQ(eng->System_GetStateInt(ENG_POWERSTATUS), -2);
}

TEST_F(EngineStates, SoundOnWithAWindowTriesTheLibraryAndFindsItAbsent)
{
    Start();
    // The state is already true by default. Setting it again once a window exists is what makes
    // the engine try to load the library.
    eng->System_SetStateBool(ENG_USESOUND, true);
    EXPECT_STREQ(eng->System_GetErrorMessage(), "Can't load BASS.DLL");
    EXPECT_EQ(eng->soundModule, nullptr);
    // The sample rate is still stored when no sound library is loaded.
    eng->System_SetStateInt(ENG_SAMPLERATE, 22050);
    EXPECT_EQ(eng->System_GetStateInt(ENG_SAMPLERATE), 22050);
}

} // namespace
