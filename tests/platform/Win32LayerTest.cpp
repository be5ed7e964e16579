// The Win32 layer on its own: the close path, characters, the keyboard hook,
// window classes and profile files.
#include "tests/support/HeadlessWin32.h"

#include "platform/win32/Win32Clipboard.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32Input.h"
#include "platform/win32/Win32Profile.h"
#include "tests/support/TempFolder.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

using namespace engine_test;

namespace
{

// Drives the layer through one test window and compares two views of its messages: Pump returns
// what was taken from the queue, while Seen lists what reached the window procedure, including
// messages sent to it directly. Input goes in through posted messages or SendInput, and time comes
// from the fixture's fake clock. The message list, the hooked keys and the hook handle are shared
// by the whole process and outlive a test, so they are reset before use. The profile and
// file-saving tests need no window and work in temporary folders of their own.
std::vector<UINT>& Seen()
{
    static std::vector<UINT> seen;
    return seen;
}

// Records a message before handling it, so one that triggers others stands ahead of them in the
// list.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Seen().push_back(msg);
    if (msg == WM_DESTROY)
    {
        // The exit code 3 comes back as the wParam of WM_QUIT, where the close test looks for it.
        PostQuitMessage(3);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

class Win32Layer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before the window is made, because creation already sends messages that the
        // first test expects to find alone in the list.
        Seen().clear();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &RecordingProc;
        wc.lpszClassName = "TestClass";
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        ASSERT_NE(RegisterClassA(&wc), 0);
        // The class was registered as "TestClass"; the lower-case name works only because class
        // names ignore case.
        hwnd = CreateWindowExA(0, "testclass", "t", WS_POPUP | WS_VISIBLE, 10, 20, 300, 200, nullptr, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
    }

    void TearDown() override
    {
        // Some tests destroy the window themselves. It has to be gone before the class is
        // unregistered, which fails while a window uses it.
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
        UnregisterClassA("TestClass", nullptr);
    }

    // Empties the queue and returns the messages in order, also those posted by handlers while it
    // runs. WM_QUIT is returned like the others and does not end the loop.
    std::vector<MSG> Pump()
    {
        std::vector<MSG> taken;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            taken.push_back(msg);
            DispatchMessageA(&msg);
        }
        return taken;
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so the window's
    // whole life falls within it.
    HeadlessWin32 headless;
    FakeClock& clock = headless.clock;
    HWND hwnd = nullptr;
};

TEST_F(Win32Layer, CloseCommandClosesDestroysAndQuits)
{
    EXPECT_EQ(Seen(), (std::vector<UINT>{WM_CREATE, WM_ACTIVATE}));
    Seen().clear();
    PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    const auto taken = Pump();
    // Only WM_SYSCOMMAND was posted; the default handling of each step sends the next. WM_ACTIVATE
    // is the window losing activation as it is destroyed.
    EXPECT_EQ(Seen(), (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_ACTIVATE, WM_DESTROY}));
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back().message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(taken.back().wParam, 3u);
    EXPECT_FALSE(IsWindow(hwnd));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "the quit message comes once";
}

TEST_F(Win32Layer, AltF4IsTheCloseCommand)
{
    // Bit 29 of lParam is the context code, which says that Alt is held.
    PostMessageA(hwnd, WM_SYSKEYDOWN, VK_F4, static_cast<LPARAM>(1) << 29);
    Pump();
    EXPECT_FALSE(IsWindow(hwnd));
    // The first Pump also took the quit message, so this one is at the front.
    PostMessageA(nullptr, WM_USER, 0, 0);
    EXPECT_EQ(Pump().front().message, static_cast<UINT>(WM_USER)) << "thread messages still arrive";
}

TEST_F(Win32Layer, ClassesAreCaseInsensitiveAndStayWhileAWindowUsesThem)
{
    WNDCLASSA again = {};
    again.lpfnWndProc = &RecordingProc;
    again.lpszClassName = "TESTCLASS";
    // The name differs only in case from the registered one, so it counts as a duplicate and is
    // refused.
    EXPECT_EQ(RegisterClassA(&again), 0);
    EXPECT_FALSE(UnregisterClassA("TestClass", nullptr));
    DestroyWindow(hwnd);
    EXPECT_TRUE(UnregisterClassA("testClass", nullptr));
    EXPECT_EQ(CreateWindowExA(0, "TestClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    // The handle went stale with the first DestroyWindow, so a second one fails.
    EXPECT_FALSE(DestroyWindow(hwnd));
}

TEST_F(Win32Layer, ToAsciiGivesUsLayoutCharacters)
{
    struct Case
    {
        UINT vk;
        bool shift, caps, ctrl, alt;
        int expected;
    };
    // Shift and Caps Lock cancel out for letters. Ctrl with a letter gives its place in the
    // alphabet, so Z is 26; Ctrl with Alt gives nothing, while Alt alone leaves the character as
    // it is.
    const Case cases[] = {
        {'A', false, false, false, false, 'a'},
        {'A', true, false, false, false, 'A'},
        {'A', false, true, false, false, 'A'},
        {'A', true, true, false, false, 'a'},
        {'1', true, false, false, false, '!'},
        {'0', false, false, false, false, '0'},
        {VK_OEM_1, false, false, false, false, ';'},
        {VK_OEM_1, true, false, false, false, ':'},
        {VK_OEM_7, true, false, false, false, '"'},
        {VK_OEM_3, false, false, false, false, '`'},
        {VK_NUMPAD0 + 5, false, false, false, false, '5'},
        {VK_DIVIDE, false, false, false, false, '/'},
        {VK_RETURN, false, false, false, false, 13},
        {VK_BACK, false, false, false, false, 8},
        {VK_ESCAPE, false, false, false, false, 27},
        {VK_SPACE, true, false, false, false, ' '},
        {'Z', false, false, true, false, 26},
        {'A', false, false, true, true, 0},
        {VK_F1, false, false, false, false, 0},
        {VK_LEFT, false, false, false, false, 0},
        {'Q', false, false, false, true, 'q'},
    };
    for (const Case& c : cases)
    {
        BYTE state[256] = {};
        // The high bit marks a key held down, the low bit a lock key switched on.
        state[VK_SHIFT] = c.shift ? 0x80 : 0;
        state[VK_CAPITAL] = c.caps ? 0x01 : 0;
        state[VK_CONTROL] = c.ctrl ? 0x80 : 0;
        state[VK_MENU] = c.alt ? 0x80 : 0;
        WORD ch = 0;
        const int n = ToAscii(c.vk, 0, state, &ch, 0);
        // An expected 0 means that no character came out; ch is looked at only when ToAscii
        // reports one.
        EXPECT_EQ(n ? ch : 0, c.expected) << "vk " << c.vk;
    }
}

std::vector<DWORD>& HookedKeys()
{
    static std::vector<DWORD> keys;
    return keys;
}

// Global because the hook is a plain callback that cannot reach the fixture, yet must pass this
// handle on.
HHOOK installedHook;

// Swallows Tab while a Windows key is held, like the shell's Win+Tab hook.
LRESULT CALLBACK SwallowWinTab(int code, WPARAM wp, LPARAM lp)
{
    const KBDLLHOOKSTRUCT* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lp);
    // Recorded before the decision below, so swallowed keys are listed too.
    HookedKeys().push_back(k->vkCode);
    // Only the press is swallowed; the release of Tab goes on down the chain.
    if (code == HC_ACTION && wp == WM_KEYDOWN && k->vkCode == VK_TAB && (GetAsyncKeyState(VK_LWIN) & 0x8000))
        return 1;
    return CallNextHookEx(installedHook, code, wp, lp);
}

TEST_F(Win32Layer, KeyboardHookSeesOwnKeysAndCanSwallowThem)
{
    HookedKeys().clear();
    installedHook = SetWindowsHookExA(WH_KEYBOARD_LL, &SwallowWinTab, nullptr, 0);
    ASSERT_NE(installedHook, nullptr);
    // Zeroed flags mean a key press; only the third entry is made a release.
    INPUT keys[3] = {};
    for (INPUT& k : keys)
        k.type = INPUT_KEYBOARD;
    keys[0].ki.wVk = VK_LWIN;
    keys[1].ki.wVk = VK_TAB;
    keys[2].ki.wVk = VK_TAB;
    keys[2].ki.dwFlags = KEYEVENTF_KEYUP;
    EXPECT_EQ(SendInput(3, keys, sizeof(INPUT)), 3u);
    EXPECT_EQ(HookedKeys(), (std::vector<DWORD>{VK_LWIN, VK_TAB, VK_TAB}));
    std::vector<std::pair<UINT, WPARAM>> messages;
    for (const MSG& m : Pump())
        messages.push_back({m.message, m.wParam});
    // The hook saw three keys but two messages arrive: the press of Tab is missing and its release
    // is not.
    EXPECT_EQ(messages, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, VK_LWIN}, {WM_KEYUP, VK_TAB}}));
    // A hook left installed would go on seeing the keys of later tests.
    EXPECT_TRUE(UnhookWindowsHookEx(installedHook));
    EXPECT_FALSE(UnhookWindowsHookEx(installedHook));
}

TEST_F(Win32Layer, AltMakesSystemKeysWithTheContextBit)
{
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = VK_LMENU;
    keys[1].ki.wVk = VK_RETURN;
    SendInput(2, keys, sizeof(INPUT));
    const auto taken = Pump();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].message, static_cast<UINT>(WM_SYSKEYDOWN));
    // The left Alt key went in, but the message carries the general code for Alt.
    EXPECT_EQ(taken[0].wParam, static_cast<WPARAM>(VK_MENU));
    EXPECT_EQ(taken[1].message, static_cast<UINT>(WM_SYSKEYDOWN));
    EXPECT_NE(taken[1].lParam & (1 << 29), 0);
    // Bits 16 to 23 of lParam hold the scan code.
    EXPECT_EQ((taken[1].lParam >> 16) & 0xFF, 0x1C) << "scan code of Enter";
    // No release was sent, so Alt still reads as held after the messages are taken.
    EXPECT_NE(GetKeyState(VK_MENU) & 0x8000, 0);
}

TEST_F(Win32Layer, ClockReadsAndSleepsGoThroughTheInstalledClock)
{
    const DWORD t = timeGetTime();
    Sleep(40);
    // The fake clock stands exactly 41 ms on, one more than the sleep; on the real clock below
    // only a lower bound can be checked.
    EXPECT_EQ(timeGetTime(), t + 41);
    EXPECT_EQ(clock.sleeps, 1);
    Win32SetClock(nullptr);
    const DWORD real = timeGetTime();
    Sleep(2);
    // The unsigned difference stays right even if the millisecond counter wraps between the two
    // readings.
    EXPECT_GE(timeGetTime() - real, 2u);
}

TEST_F(Win32Layer, ProfileKeysAndSectionsCanBeRemoved)
{
    testing_support::TempFolder folder;
    const std::string path = folder.File("p.ini");
    {
        std::ofstream out(path, std::ios::binary);
        out << "[A]\nk1=1\nk2=2\n[B]\nx=y\n";
    }
    // A null value removes the key, and a null key, as in the next call, removes the whole
    // section. Both names are matched without regard to case.
    EXPECT_TRUE(WritePrivateProfileStringA("a", "K1", nullptr, path.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("B", nullptr, nullptr, path.c_str()));
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "[A]\nk2=2\n");
    char buffer[4];
    EXPECT_EQ(GetPrivateProfileStringA("A", "k2", "", buffer, sizeof buffer, path.c_str()), 1u);
    WritePrivateProfileStringA("A", "k2", "123456", path.c_str());
    // Four bytes hold three characters and the terminator, so "123456" is cut to "123" and the
    // count returned is 3.
    EXPECT_EQ(GetPrivateProfileStringA("A", "k2", "", buffer, sizeof buffer, path.c_str()), 3u);
    EXPECT_STREQ(buffer, "123") << "the Windows call cuts to its buffer";
    // The number is read from the full value in the file, so no buffer limits it and the default 5
    // is not used.
    EXPECT_EQ(GetPrivateProfileIntA("A", "k2", 5, path.c_str()), 123456u);
}

// CR, LF and CR LF each end a line, the last one included: a value written
// into such a file reads back, and no other key changes.
TEST_F(Win32Layer, ProfileLinesEndInCrLfOrBoth)
{
    testing_support::TempFolder folder;
    const std::string path = folder.File("endings.ini");
    const char* const files[] = {"[SYSTEM]\r\nTitle=Morvex\r", "[SYSTEM]\rTitle=Morvex\r",
                                 "[SYSTEM]\nTitle=Morvex\r", "[SYSTEM]\r\nTitle=Morvex\rOld=1\n"};
    for (const char* file : files)
    {
        // Opening truncates what the last round left, and the temporary stream closes at the end
        // of the statement, before the file is read.
        std::ofstream(path, std::ios::binary) << file;
        EXPECT_EQ(Win32GetProfileString("SYSTEM", "Title", "", path.c_str()), "Morvex") << file;
        // The key is new, so a line is added after the existing ones; it must not run into a last
        // line that ends in a lone CR.
        ASSERT_TRUE(WritePrivateProfileStringA("SYSTEM", "Screen_width", "800", path.c_str()));
        EXPECT_EQ(Win32GetProfileString("SYSTEM", "Title", "", path.c_str()), "Morvex") << file;
        EXPECT_EQ(GetPrivateProfileIntA("SYSTEM", "Screen_width", 0, path.c_str()), 800u) << file;
        ASSERT_TRUE(WritePrivateProfileStringA("SYSTEM", "Title", "Other", path.c_str()));
        EXPECT_EQ(Win32GetProfileString("SYSTEM", "Title", "", path.c_str()), "Other") << file;
        EXPECT_EQ(GetPrivateProfileIntA("SYSTEM", "Screen_width", 0, path.c_str()), 800u) << file;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    // This is the fourth file after both writes: the old lines keep their own endings, CR LF, CR
    // and LF, and the added line ends in CR LF.
    EXPECT_EQ(s.str(), "[SYSTEM]\r\nTitle=Other\rOld=1\nScreen_width=800\r\n");
}

// The ini writer and the file copy save through a temporary file beside the
// target: a link found at its name is replaced, never written through, and a
// folder there fails the save, which then names it.
TEST_F(Win32Layer, SavesReplaceALinkAtTheTemporaryNameAndStopAtAFolder)
{
    struct Writer
    {
        const char* what;
        const char* suffix;
        std::function<BOOL(const std::string& target)> save;
        // What the target holds after a successful save.
        const char* saved;
    };
    testing_support::TempFolder sources;
    // Kept in a folder of its own that outlives the four runs, since the copy lambda holds this
    // path by reference.
    const std::string source = sources.Write("source.ini", "[A]\r\nk=copied\r\n");
    const Writer writers[] = {
        {"ini", ".tmp-ini",
         [](const std::string& target)
         { return WritePrivateProfileStringA("A", "k", "new", target.c_str()); },
         "[A]\r\nk=new\r\n"},
        {"copy", ".tmp-copy",
         [&](const std::string& target) { return CopyFileA(source.c_str(), target.c_str(), FALSE); },
         "[A]\r\nk=copied\r\n"},
    };
    for (const Writer& w : writers)
        for (const bool folder : {false, true})
        {
            SCOPED_TRACE(std::string(w.what) + (folder ? ", a folder" : ", a link"));
            testing_support::TempFolder dir;
            const std::string target = dir.Write("target.ini", "[A]\r\nk=old\r\n");
            const std::string temporary = target + w.suffix;
            const std::string elsewhere = dir.Write("elsewhere", "someone else's file");
            if (folder)
                std::filesystem::create_directory(temporary);
            else
                std::filesystem::create_symlink(elsewhere, temporary);
            EXPECT_EQ(w.save(target), folder ? FALSE : TRUE);
            // Had the save followed the link, this file would hold the new profile text.
            EXPECT_EQ(dir.Read("elsewhere"), "someone else's file");
            EXPECT_EQ(dir.Read("target.ini"), folder ? "[A]\r\nk=old\r\n" : w.saved);
            EXPECT_FALSE(std::filesystem::is_symlink(temporary));
            // The copy's first run follows a failed ini save, so the empty text also shows that no
            // earlier failure lingers.
            EXPECT_EQ(Win32SaveFailureDetail(),
                      folder ? " (the folder " + temporary + " is in the way)" : "");
        }
}

TEST_F(Win32Layer, ClipboardTextRoundTrips)
{
    ASSERT_TRUE(OpenClipboard(hwnd));
    EXPECT_FALSE(OpenClipboard(hwnd)) << "one opener at a time";
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    // The byte E9 lies outside ASCII, so the text must come back byte for byte without conversion.
    const char text[] = "Caf\xE9 pasted";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    std::memcpy(GlobalLock(block), text, sizeof text);
    GlobalUnlock(block);
    // Once this succeeds the clipboard owns the block, so the test does not free it.
    EXPECT_NE(SetClipboardData(CF_TEXT, block), nullptr);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    // This handle belongs to the clipboard as well: it is locked to be read and unlocked, but not
    // freed.
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(data)), text);
    GlobalUnlock(data);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr) << "closed";
}

} // namespace
