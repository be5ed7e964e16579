// The application shell on a detached window and the recording device: its
// start-up of the engine, the events its window procedure queues, the close
// and focus paths, the Win+Tab hook, and running a program.
#include "framework/shell/ApplicationWin32.h"

#include "engine/ENG_Impl.h"
#include "platform/d3d8/D3D8Recording.h"
#include "platform/win32/Win32Files.h"
#include "tests/framework/ApplicationShellTestSupport.h"
#include "tests/support/EngineTestSupport.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using d3d8::RecordingAdapter;
using d3d8::RecordingDriver;
using engine_test::DrainEvents;
using engine_test::FrameSlot;
using engine_test::FrameThunk;
using engine_test::HeadlessWin32;
using shell_test::ExeFolderScratch;
using shell_test::ReadFile;

namespace
{

// Opens the hook installation to the tests and stands in for the application's answer to a close
// request. The count goes up before the answer is given, so refused requests are counted as well.
class TestShell : public wf::ApplicationWin32
{
public:
    using ApplicationWin32::InstallKeyboardHook;

    bool QueryExit() override
    {
        ++exitQueries;
        return allowExit;
    }

    bool allowExit = true;
    int exitQueries = 0;
};

class ApplicationShell : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineContext::logVerbosity = 4;
        // These two modes are all the device offers. The tests for odd sizes depend on them:
        // 800x600 is the largest and 640x480 the smallest.
        adapter.modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8}};
        // The recording driver has to be in place before the engine opens its device in Init. It
        // is given the address of the fixture's adapter, so a test can still change the adapter
        // afterwards, as the one with the failing device does.
        RecordingDriver::Install(&adapter);
        // The cast to the implementation lets the tests read and set engine state such as
        // windowed, active and returnDeadline directly.
        eng = static_cast<ENG_Impl*>(engCreate());
        eng->System_SetStateBool(ENG_USESOUND, false);
        shell.reset(new TestShell);
        shell->SetApplicationName("Test");
        shell->SetVersion("1.0");
        // The close path asks the shell registered here, not the one the fixture holds; one test
        // clears this pointer to show the difference.
        EngineContext::shell = shell.get();
    }

    void TearDown() override
    {
        // More than one reference may be held, depending on how far the start-up got, so the
        // engine is released until the count is zero or the instance is gone. The shell follows
        // and the driver goes last. A test may have destroyed the shell already; the reset then
        // does nothing.
        while (EngineContext::engineRefCount > 0 && EngineContext::engineInstance)
            EngineContext::engineInstance->Release();
        shell.reset();
        RecordingDriver::Uninstall();
    }

    // The application's part of the start-up (the engine states), then the shell's.
    bool Init(bool windowed = true)
    {
        // The size is read from the shell, so a test that wants another one must call
        // SetScreenSize before Init.
        eng->System_SetStateInt(ENG_SCREENWIDTH, shell->GetScreenWidth());
        eng->System_SetStateInt(ENG_SCREENHEIGHT, shell->GetScreenHeight());
        eng->System_SetStateBool(ENG_WINDOWED, windowed);
        if (!shell->Init())
            return false;
        hwnd = shell->GetWindowHandle();
        // Events queued while the window opened are thrown away, so a test counts just those it
        // causes itself.
        DrainEvents(eng);
        return true;
    }

    // SendMessage runs the window procedure before it returns, so its result and the queued events
    // can be checked on the next line. Tests that need the message loop use PostMessageA instead.
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return SendMessageA(hwnd, message, wParam, lParam);
    }

    // Gives the info lines without their seven-character prefix, so "INFO : System starting"
    // becomes "System starting". The log's own opening line is dropped, which lets index 0 be the
    // first line of the application.
    std::vector<std::string> InfoLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : log.Lines())
            if (line.compare(0, 7, "INFO : ") == 0 && line != "INFO : [Log started]")
                lines.push_back(line.substr(7));
        return lines;
    }

    bool Logged(const std::string& text) const { return shell_test::Logged(log, text); }

    testing_support::TestLog log;
    HeadlessWin32 headless;
    RecordingAdapter adapter;
    ENG_Impl* eng = nullptr;
    std::unique_ptr<TestShell> shell;
    HWND hwnd = nullptr;
};

TEST_F(ApplicationShell, StartUpLogsTheSystemAndOpensTheEngineWindowWithItsDevice)
{
    ASSERT_TRUE(Init());
    const std::vector<std::string> lines = InfoLines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Application: Test 1.0");
    EXPECT_EQ(lines[1], "System starting");
    EXPECT_EQ(lines[2].compare(0, 6, "Date: "), 0) << lines[2];
    EXPECT_EQ(lines[3].compare(0, 12, "OS: Windows "), 0) << lines[3];
    EXPECT_EQ(lines[4].compare(0, 8, "Memory: "), 0) << lines[4];
    EXPECT_NE(lines[4].find("K total, "), std::string::npos);

    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(eng->window, hwnd);
    EXPECT_NE(eng->device, nullptr);
    char title[64] = {};
    GetWindowTextA(hwnd, title, sizeof title);
    EXPECT_STREQ(title, "Test 1.0");
    // Centred on the 1920x1080 screen that detached windows see; no frame here.
    RECT r;
    // The 800x600 window lands at (1920 - 800) / 2 = 560 and (1080 - 600) / 2 = 240.
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 560);
    EXPECT_EQ(r.top, 240);
    EXPECT_EQ(r.right - r.left, 800);
    // The bits are WS_POPUP, WS_VISIBLE, WS_CAPTION, WS_SYSMENU and WS_MINIMIZEBOX, with no sizing
    // border. The call returns a signed value whose top bit is set here, hence the cast.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), 0x90CA0000u);
    EXPECT_FALSE(shell->IsScaled());
    // Init opens the window and device but does not enter the frame loop, so no engine time has
    // passed.
    EXPECT_EQ(eng->time, 0.0f);
    EXPECT_EQ(eng->loopDepth, 0);
    EXPECT_NE(eng->getPowerStatusProc, nullptr);

    ASSERT_TRUE(shell->CreateRenderer());
    EXPECT_EQ(EngineContext::renderer, shell->GetRenderer());
}

TEST_F(ApplicationShell, FullScreenWindowIsTopMostAtTheScreenSize)
{
    ASSERT_TRUE(Init(false));
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.bottom, 600);
    EXPECT_NE(GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(ApplicationShell, ChildWindowFillsItsParentAndFollowsItsSize)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.lpszClassName = "HostFrame";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND parent = CreateWindowExA(0, "HostFrame", "host", WS_POPUP | WS_VISIBLE, 100, 50, 1024, 768, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    // The parent has to be set before Init, where the window is made. Full screen is asked for on
    // purpose, and the engine stays windowed all the same.
    eng->System_SetStateHwnd(ENG_HWNDPARENT, parent);
    ASSERT_TRUE(Init(false));
    EXPECT_TRUE(eng->windowed) << "a child window is never full screen";
    // WS_CHILD and WS_VISIBLE, with no caption or popup bit. The child starts at the shell's
    // 800x600, not at the parent's 1024x768.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), 0x50000000u);
    RECT r;
    GetClientRect(hwnd, &r);
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.bottom, 600);

    // The low word is the width and the high word the height. A minimised window reports a size of
    // zero, which must not reach the engine, so the width stays 640 after the second message.
    Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
    EXPECT_EQ(eng->screenWidth, 640);
    EXPECT_EQ(eng->screenHeight, 480);
    Send(WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(eng->screenWidth, 640);
    // Destroying the parent destroys the child with it, so the engine's window is gone before the
    // tear-down.
    DestroyWindow(parent);
}

TEST_F(ApplicationShell, UnsupportedResolutionScalesOntoTheSizeTheDeviceGot)
{
    // No mode has 1000x700 and the device ends up with 800x600. The scales are the size got over
    // the size asked for: 800 / 1000 = 0.8 and 600 / 700, about 0.857. Afterwards the shell
    // reports the size got.
    shell->SetScreenSize(1000, 700);
    ASSERT_TRUE(Init(false));
    EXPECT_TRUE(Logged("requested resolution not supported. Was 1000 700"));
    EXPECT_TRUE(Logged("current resolution is 800 600"));
    EXPECT_TRUE(shell->IsScaled());
    EXPECT_FLOAT_EQ(shell->GetXScale(), 0.8f);
    EXPECT_FLOAT_EQ(shell->GetYScale(), 600.0f / 700.0f);
    EXPECT_EQ(shell->GetScreenWidth(), 800);
    EXPECT_EQ(shell->GetScreenHeight(), 600);
}

// A size below the smallest mode gets that mode, and the window is centred at
// the size made (on the 1920x1080 screen of detached windows).
TEST_F(ApplicationShell, ASizeNoModeHasIsCentredAtTheSizeMadeAndSaidSo)
{
    shell->SetScreenSize(100, 100);
    ASSERT_TRUE(Init());
    EXPECT_TRUE(Logged("WARN : The window cannot be 100x100: it is 640x480, the picture scaled to it"));
    RECT r;
    ASSERT_TRUE(GetWindowRect(hwnd, &r));
    // The place is 640 and 300. Centring by the requested 100x100 would have given 910 and 490.
    EXPECT_EQ(r.left, (1920 - 640) / 2);
    EXPECT_EQ(r.top, (1080 - 480) / 2);
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 480);
}

TEST_F(ApplicationShell, ClassAlreadyTakenFailsTheStartUp)
{
    // Takes the name under which the engine registers its window class, so that the registration
    // inside Init fails.
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.lpszClassName = "ENG__WNDCLASS";
    ASSERT_NE(RegisterClassA(&wc), 0);
    EXPECT_FALSE(Init());
    EXPECT_TRUE(Logged("Can't register window class"));
    EXPECT_EQ(shell->GetWindowHandle(), nullptr);
    // A registered class belongs to the whole process. Left in place it would make Init fail in
    // the tests that follow.
    UnregisterClassA("ENG__WNDCLASS", nullptr);
}

TEST_F(ApplicationShell, FailedDeviceShutsTheEngineDownAndLeavesNoWindow)
{
    // Neither the shell nor the engine may keep a handle after the device fails, and no renderer
    // can be made from what is left.
    adapter.createDeviceFails = true;
    EXPECT_FALSE(Init());
    EXPECT_EQ(shell->GetWindowHandle(), nullptr);
    EXPECT_EQ(eng->window, nullptr);
    EXPECT_FALSE(shell->CreateRenderer());
}

TEST_F(ApplicationShell, TitleGoesToTheWindowOrBeforeItToTheEngine)
{
    // The qualified call goes past the override to the base version, which hands the title to the
    // engine; Init then opens the window with it. The override works on the window itself, so it
    // has nothing to act on before Init and is the one that changes the title afterwards.
    shell->SetApplicationName("Early");
    shell->ApplicationBase::UpdateWindowTitle();
    EXPECT_STREQ(eng->System_GetStateString(ENG_TITLE), "Early 1.0");
    shell->UpdateWindowTitle(); // no window yet: nothing to do
    ASSERT_TRUE(Init());
    shell->SetVersion("2.0");
    shell->UpdateWindowTitle();
    char title[64] = {};
    GetWindowTextA(hwnd, title, sizeof title);
    EXPECT_STREQ(title, "Early 2.0");
}

TEST_F(ApplicationShell, EndLogsTheRendererThenTheApplication)
{
    ASSERT_TRUE(Init());
    ASSERT_TRUE(shell->CreateRenderer());
    // Destroying the shell also takes its renderer and clears both global pointers. The renderer's
    // line comes before the application's, so the log shows the order of destruction.
    shell.reset();
    EXPECT_EQ(EngineContext::shell, nullptr);
    EXPECT_EQ(EngineContext::renderer, nullptr);
    const std::vector<std::string> lines = InfoLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "renderer destroyed.");
    EXPECT_EQ(lines.back(), "Application: Test exiting.");
}

// --- the window procedure -------------------------------------------------

TEST_F(ApplicationShell, MoveToThePreviousPlaceQueuesNothing)
{
    ASSERT_TRUE(Init());
    // Five moves give three events: the first and the repeated (5, 5) are dropped, while (6, 5)
    // counts because one coordinate is enough. The coordinates travel as 16-bit words, so -3 read
    // without its sign would arrive as 65533.
    const POINT moves[] = {{0, 0}, {5, 5}, {5, 5}, {6, 5}, {-3, 7}};
    for (const POINT& p : moves)
        EXPECT_EQ(Send(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y)), 0);
    const auto events = DrainEvents(eng);
    // The first move to (0, 0) repeats the initial position; (-3, 7) is kept
    // signed and then clamped to the screen by the engine.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, ENG_EVENT_MOUSEMOVE);
    EXPECT_FLOAT_EQ(events[0].x, 5);
    EXPECT_FLOAT_EQ(events[1].x, 6);
    EXPECT_FLOAT_EQ(events[2].x, 0);
    EXPECT_FLOAT_EQ(events[2].y, 7);
}

TEST_F(ApplicationShell, ButtonsQueueDownAndUpAndDoubleClicksAreFlaggedDowns)
{
    ASSERT_TRUE(Init());
    struct Case
    {
        UINT down, up, dblclk;
        int key;
    } cases[] = {{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, 1},
                 {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, 2},
                 {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, 4}};
    for (const Case& c : cases)
    {
        // The focus is taken away first, so the check after the message shows whether that message
        // brought it back.
        SetFocus(nullptr);
        Send(c.down, 0, MAKELPARAM(10, 20));
        EXPECT_EQ(GetFocus(), hwnd) << c.key;
        Send(c.up, 0, MAKELPARAM(10, 20));
        SetFocus(nullptr);
        Send(c.dblclk, 0, MAKELPARAM(10, 20));
        EXPECT_EQ(GetFocus(), nullptr) << "a double click does not take the focus";
        Send(c.up, 0, MAKELPARAM(10, 20));
        const auto events = DrainEvents(eng);
        ASSERT_EQ(events.size(), 4u) << c.key;
        // Down, up, down, up: the double click arrives as a second down of the same type, and just
        // the repeat flag sets it apart from the first.
        const int types[] = {3, 4, 3, 4};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(events[i].type, types[i]) << c.key << " " << i;
            EXPECT_EQ(events[i].key, c.key);
        }
        EXPECT_EQ(events[0].flags & ENG_EVENTFLAG_REPEAT, 0);
        EXPECT_EQ(events[2].flags & ENG_EVENTFLAG_REPEAT, ENG_EVENTFLAG_REPEAT);
        EXPECT_FLOAT_EQ(events[0].x, 10);
        EXPECT_FLOAT_EQ(events[0].y, 20);
    }
}

TEST_F(ApplicationShell, WheelGivesWholeNotchesAtTheWindowPosition)
{
    ASSERT_TRUE(Init());
    RECT r;
    GetWindowRect(hwnd, &r);
    // A notch is 120 and the division drops the rest towards zero, so -119 gives 0 and not -1. The
    // event is queued even then. MAKEWPARAM puts the delta in the high word, where it has to be
    // read as signed.
    const struct
    {
        int delta, notches;
    } cases[] = {{240, 2}, {-119, 0}, {-240, -2}, {120, 1}};
    for (const auto& c : cases)
    {
        // The wheel message carries screen coordinates.
        Send(WM_MOUSEWHEEL, MAKEWPARAM(0, c.delta), MAKELPARAM(r.left + 12, r.top + 34));
        const auto events = DrainEvents(eng);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, ENG_EVENT_MOUSEWHEEL);
        EXPECT_EQ(events[0].wheel, c.notches) << c.delta;
        EXPECT_FLOAT_EQ(events[0].x, 12);
        EXPECT_FLOAT_EQ(events[0].y, 34);
    }
}

TEST_F(ApplicationShell, KeysAreQueuedExceptWindowsKeysAndAltTab)
{
    ASSERT_TRUE(Init());
    // In the lParam of a key message the scan code starts at bit 16, bit 29 says that Alt is held,
    // and bit 30 that the key was already down, which becomes the repeat flag.
    const LPARAM scanA = static_cast<LPARAM>(0x1E) << 16;
    const LPARAM wasDown = static_cast<LPARAM>(1) << 30;
    const LPARAM alt = static_cast<LPARAM>(1) << 29;
    EXPECT_EQ(Send(WM_KEYDOWN, 'A', scanA), 0);
    Send(WM_KEYDOWN, 'A', scanA | wasDown);
    Send(WM_KEYDOWN, VK_LWIN, 0);
    Send(WM_KEYDOWN, VK_RWIN, 0);
    Send(WM_KEYUP, 'A', scanA);
    Send(WM_SYSKEYDOWN, VK_TAB, alt);
    Send(WM_SYSKEYDOWN, 'X', alt);
    Send(WM_SYSKEYUP, 'X', alt);
    // The 5 is DLGC_WANTARROWS with DLGC_WANTALLKEYS: a window inside a dialog asks for these keys
    // instead of leaving them to the dialog.
    EXPECT_EQ(Send(WM_GETDLGCODE, 0, 0), 5);
    const auto events = DrainEvents(eng);
    // Eight key messages went in and five events come out: 'A' down, its repeat and its release,
    // then 'X' down and up. Both Windows keys and Alt+Tab are missing.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].type, ENG_EVENT_KEYDOWN);
    EXPECT_EQ(events[0].key, 'A');
    EXPECT_EQ(events[0].flags & ENG_EVENTFLAG_REPEAT, 0);
    EXPECT_EQ(events[1].flags & ENG_EVENTFLAG_REPEAT, ENG_EVENTFLAG_REPEAT);
    EXPECT_EQ(events[2].type, ENG_EVENT_KEYUP);
    EXPECT_EQ(events[3].type, ENG_EVENT_KEYDOWN);
    EXPECT_EQ(events[3].key, 'X');
    EXPECT_EQ(events[4].type, ENG_EVENT_KEYUP);
}

// The callbacks capture nothing, so they reach this flag and the counter at file scope. Both
// outlive a test: whoever clears the flag must set it again, and the counter is reset before use.
bool allowModeChange = true;
int modeChanges = 0;

TEST_F(ApplicationShell, AltEnterTogglesFullScreenOncePerPressUnlessVetoed)
{
    ASSERT_TRUE(Init());
    modeChanges = 0;
    eng->System_SetStateFunc(ENG_MODECHANGINGFUNC, []() { return allowModeChange; });
    eng->System_SetStateFunc(ENG_MODECHANGEDFUNC,
                             []()
                             {
                                 ++modeChanges;
                                 return false;
                             });
    const LPARAM alt = static_cast<LPARAM>(1) << 29;
    const LPARAM wasDown = static_cast<LPARAM>(1) << 30;

    // The first press switches and returns 1. The same key with bit 30 set is a held key and is
    // ignored. A fresh press is then vetoed by the callback, so the count of completed changes
    // stays at 1.
    EXPECT_EQ(Send(WM_SYSKEYDOWN, VK_RETURN, alt), 1);
    EXPECT_FALSE(eng->windowed);
    EXPECT_EQ(Send(WM_SYSKEYDOWN, VK_RETURN, alt | wasDown), 0) << "a held key must not switch back";
    EXPECT_FALSE(eng->windowed);
    allowModeChange = false;
    EXPECT_EQ(Send(WM_SYSKEYDOWN, VK_RETURN, alt), 0);
    EXPECT_FALSE(eng->windowed);
    EXPECT_EQ(modeChanges, 1);
    // Alt+Enter is used up by the window procedure: neither the accepted, the held nor the vetoed
    // press reaches the event queue.
    EXPECT_TRUE(DrainEvents(eng).empty());
    allowModeChange = true;
}

TEST_F(ApplicationShell, CloseAsksTheShellAndAltF4GoesThroughTheCloseCommand)
{
    ASSERT_TRUE(Init());
    shell->allowExit = false;
    const LPARAM alt = static_cast<LPARAM>(1) << 29;
    int frames = 0;
    // Each turn of the loop calls this once, and the posted messages are handled by the loop
    // itself. Frames 1 and 2 ask to close and are refused; frame 3 allows the exit and asks again.
    // The limit of ten frames ends the loop should the close not work.
    FrameSlot() = [&]()
    {
        ++frames;
        if (frames == 1)
            PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        if (frames == 2)
            PostMessageA(hwnd, WM_SYSKEYDOWN, VK_F4, alt);
        if (frames == 3)
        {
            shell->allowExit = true;
            PostMessageA(hwnd, WM_SYSKEYDOWN, VK_F4, alt);
        }
        return frames > 10;
    };
    eng->System_SetStateFunc(ENG_FRAMEFUNC, &FrameThunk);
    EXPECT_TRUE(eng->System_Start());
    EXPECT_EQ(frames, 3) << "a refused close left the loop running";
    EXPECT_EQ(shell->exitQueries, 3);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(ApplicationShell, CloseWithoutARegisteredShellCloses)
{
    ASSERT_TRUE(Init());
    // With no shell registered nobody is asked, so the refusal set up on the next line has no
    // effect and the query count stays zero. The engine is marked active by hand, so that finding
    // it inactive shows the close did it.
    EngineContext::shell = nullptr;
    shell->allowExit = false;
    eng->active = true;
    Send(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(eng->active);
    EXPECT_EQ(shell->exitQueries, 0);
}

int focusGains = 0;
int focusLosses = 0;

TEST_F(ApplicationShell, ActivationChangesReachTheEngineOncePerChange)
{
    ASSERT_TRUE(Init());
    focusGains = focusLosses = 0;
    eng->System_SetStateFunc(ENG_FOCUSGAINFUNC,
                             []()
                             {
                                 ++focusGains;
                                 return false;
                             });
    eng->System_SetStateFunc(ENG_FOCUSLOSTFUNC,
                             []()
                             {
                                 ++focusLosses;
                                 return false;
                             });
    // Starts from inactive, so the first activation is a real change. The click activation that
    // follows finds the engine active already and calls nothing.
    eng->active = false;
    EXPECT_EQ(Send(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0), 0);
    EXPECT_TRUE(eng->active);
    Send(WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 0), 0);
    EXPECT_EQ(focusGains, 1);
    // Activated while minimised counts as inactive.
    Send(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), 0);
    EXPECT_FALSE(eng->active);
    Send(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    EXPECT_EQ(focusLosses, 1);
    EXPECT_EQ(eng->returnDeadline, -1);
}

TEST_F(ApplicationShell, CursorIsHiddenOnlyOverTheActiveClientArea)
{
    ASSERT_TRUE(Init());
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    eng->System_SetCursor(arrow);
    eng->active = true;
    eng->hideMouse = true;
    // The low word says which part of the window the pointer is over. Over the client area a null
    // cursor hides it; with HTNOWHERE the arrow comes back although hideMouse is still set.
    EXPECT_EQ(Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 0);
    EXPECT_EQ(GetCursor(), nullptr);
    Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTNOWHERE, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), arrow);
    // The cursor is cleared by hand, so an arrow seen afterwards must have been set by the
    // message.
    SetCursor(nullptr);
    eng->hideMouse = false;
    Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), arrow);
}

int renders = 0;

TEST_F(ApplicationShell, PaintRendersOnlyInWindowedMode)
{
    ASSERT_TRUE(Init());
    renders = 0;
    eng->System_SetStateFunc(ENG_RENDERFUNC,
                             []()
                             {
                                 ++renders;
                                 return false;
                             });
    Send(WM_PAINT, 0, 0);
    EXPECT_EQ(renders, 1);
    // The count is still 1 after the change of mode and the second paint, so neither of them calls
    // the render function.
    eng->System_SetStateBool(ENG_WINDOWED, false);
    Send(WM_PAINT, 0, 0);
    EXPECT_EQ(renders, 1);
}

// --- Win+Tab ----------------------------------------------------------------

bool SystemHasTaskSwitcher()
{
    OSVERSIONINFOA os = {};
    // GetVersionExA needs the size of the structure filled in beforehand. If the call fails, the
    // system counts as one without a task switcher and the tests are skipped.
    os.dwOSVersionInfoSize = sizeof os;
    return GetVersionExA(&os) && os.dwMajorVersion > 5;
}

// Runs the shell in full screen with its keyboard hook installed, the state in which Win+Tab is
// taken over.
class WinTab : public ApplicationShell
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since it makes the engine and the shell used below. A skip
        // leaves the test body out, but the tear-down still runs.
        ApplicationShell::SetUp();
        if (!SystemHasTaskSwitcher())
            GTEST_SKIP() << "Win+Tab is left alone on systems of major version 5 or less";
        ASSERT_TRUE(Init(false));
        shell->InstallKeyboardHook();
        // The hook leaves the keys of an inactive engine alone, so the engine is marked active
        // without waiting for a window message.
        eng->active = true;
    }

    void TearDown() override
    {
        // The simulated Windows key would stay down past the end of the test, and a plain Tab in
        // the next one would count as Win+Tab.
        Win32KeyInput(VK_LWIN, false, false, false);
        ApplicationShell::TearDown();
    }
};

TEST_F(WinTab, LeavesFullScreenAndReturnsASecondAfterTheWindowIsActiveAgain)
{
    // A true result means that the key passes on to the system, false that the hook kept it. The
    // Windows key itself passes; just the Tab after it is kept.
    ASSERT_TRUE(Win32KeyInput(VK_LWIN, true, false, false));
    EXPECT_FALSE(Win32KeyInput(VK_TAB, true, false, false)) << "the key press is swallowed";
    EXPECT_TRUE(eng->windowed);
    EXPECT_TRUE(eng->returnToFullscreen);
    // Windowed now: Win+Tab passes on to the desktop.
    EXPECT_TRUE(Win32KeyInput(VK_TAB, true, false, false));

    // The switch alone sets no deadline. The return is timed from the moment the window is active
    // again, one second ahead of the engine's clock.
    Send(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    EXPECT_FLOAT_EQ(eng->returnDeadline, eng->time + 1.0f);
    int frames = 0;
    FrameSlot() = [&]()
    {
        // The headless clock is moved on in each frame, so the second passes without real waiting.
        // The loop ends when the engine is back in full screen, and the frame count stops it if
        // that does not happen.
        headless.clock.Stall(100);
        return !eng->windowed || ++frames > 100;
    };
    eng->System_SetStateFunc(ENG_FRAMEFUNC, &FrameThunk);
    EXPECT_TRUE(eng->System_Start());
    EXPECT_FALSE(eng->windowed);
    EXPECT_GE(eng->time, 1.0f);
    EXPECT_LT(frames, 100);
    EXPECT_FALSE(eng->returnToFullscreen);
}

TEST_F(WinTab, LeavingTheWindowWhileTheReturnIsPendingMinimisesIt)
{
    Win32KeyInput(VK_LWIN, true, false, false);
    Win32KeyInput(VK_TAB, true, false, false);
    Send(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    // The rest means nothing without a pending return, so the test stops here if the activation
    // set no deadline.
    ASSERT_GT(eng->returnDeadline, 0);
    // Leaving now minimises the window and calls off the return, so the engine does not jump back
    // to full screen while the user is elsewhere.
    Send(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    EXPECT_TRUE(IsIconic(hwnd));
    EXPECT_EQ(eng->returnDeadline, -1);
}

TEST_F(WinTab, OtherKeysInactiveEnginesAndVetoesAreLeftAlone)
{
    // Tab alone.
    EXPECT_TRUE(Win32KeyInput(VK_TAB, true, false, false));
    // Tab is let go before the Windows key goes down, so the next part begins with its own press.
    Win32KeyInput(VK_TAB, false, false, false);
    EXPECT_FALSE(eng->windowed);
    // Inactive engine.
    Win32KeyInput(VK_LWIN, true, false, false);
    eng->active = false;
    EXPECT_TRUE(Win32KeyInput(VK_TAB, true, false, false));
    EXPECT_FALSE(eng->windowed);
    // A vetoed switch still swallows the key, and no return is pending.
    eng->active = true;
    allowModeChange = false;
    eng->System_SetStateFunc(ENG_MODECHANGINGFUNC, []() { return allowModeChange; });
    EXPECT_FALSE(Win32KeyInput(VK_TAB, true, false, false));
    EXPECT_FALSE(eng->windowed);
    EXPECT_FALSE(eng->returnToFullscreen);
    allowModeChange = true;
}

TEST_F(WinTab, HookGoesWithTheShell)
{
    // Just the shell goes; the engine lives on until the tear-down. Win+Tab then passes on and the
    // engine keeps full screen, which shows that the hook was removed with the shell.
    shell.reset();
    Win32KeyInput(VK_LWIN, true, false, false);
    EXPECT_TRUE(Win32KeyInput(VK_TAB, true, false, false));
    EXPECT_FALSE(eng->windowed);
}

// --- running a program --------------------------------------------------------

TEST_F(ApplicationShell, RunProcessWaitsForTheProgramInAWindowAndComesBackToFullScreen)
{
    ASSERT_TRUE(Init(false));
    ExeFolderScratch scratch;
    // The script writes its second and third arguments to the file named by the first. It sleeps
    // before that, so a call that returned without waiting would find no output.
    scratch.Write("tool", "#!/bin/sh\nsleep 0.2\nprintf '%s|%s' \"$2\" \"$3\" > \"$1\"\n", true);
    // The start-up may have reset the device already, so the test counts the difference.
    const int resetsBefore = RecordingDriver::Device()->resets;
    // The first word is the program's own name and not an argument. Double quotes group "two
    // words" into one argument and are removed; single quotes and the semicolon have no meaning
    // here and arrive unchanged.
    shell->runProcess(scratch.Rel("tool"), "tool " + scratch.Abs("out") + " \"two words\" 'x;rm'");
    // Waited for: the program's output is there as soon as the call returns,
    // its arguments split without any shell.
    EXPECT_EQ(ReadFile(scratch.Abs("out")), "two words|'x;rm'");
    EXPECT_FALSE(eng->windowed);
    EXPECT_EQ(RecordingDriver::Device()->resets - resetsBefore, 2) << "to windowed and back";
    EXPECT_FALSE(IsIconic(hwnd));
}

TEST_F(ApplicationShell, RunProcessRefusesPathsOutsideTheGameFolder)
{
    ASSERT_TRUE(Init(false));
    ExeFolderScratch scratch;
    const std::string refused = "Program path refused: ";
    const std::string missing = "Can't start program " + wf::ApplicationWin32::ExecutableFolder();
    // The first three lie outside the game folder and are refused by their path. The last lies
    // inside but does not exist, so it gets the other message, which names the full path.
    const struct
    {
        std::string path, line;
    } cases[] = {{"../tool", refused + "../tool"},
                 {"/bin/true", refused + "/bin/true"},
                 {scratch.Rel("..\\..\\tool"), refused + scratch.Rel("..\\..\\tool")},
                 {scratch.Rel("missing"), missing + scratch.Rel("missing")}};
    for (const auto& c : cases)
    {
        shell->runProcess(c.path, "x");
        EXPECT_TRUE(Logged(c.line)) << c.line;
        // A program that does not start must leave the game in full screen and its window not
        // minimised.
        EXPECT_FALSE(eng->windowed) << c.path;
        EXPECT_FALSE(IsIconic(hwnd)) << c.path;
    }
}

} // namespace
