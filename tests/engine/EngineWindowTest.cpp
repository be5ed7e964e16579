// The engine on a real SDL window (the off-screen video driver): SDL events
// become messages, input events and the close path.
#include "tests/support/EngineTestSupport.h"
#include "tests/support/TestLog.h"

#include "platform/win32/Win32Input.h"

#include <SDL.h>

#include <fstream>
#include <sstream>

using namespace engine_test;

namespace
{

class EngineWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineContext::logVerbosity = 4;
        Win32SetClock(&clock);
        Win32ClearMessageQueue();
        Win32ResetInputState();
        eng = static_cast<ENG_Impl*>(engCreate());
        eng->System_SetStateBool(ENG_USESOUND, false);
        eng->System_SetStateBool(ENG_WINDOWED, true);
        eng->System_SetStateString(ENG_TITLE, "Caf\xE9");
        logPath = scratch.File("engine.log");
        eng->System_SetStateString(ENG_LOGFILE, logPath.c_str());
        ASSERT_TRUE(eng->System_Initiate()) << eng->System_GetErrorMessage();
        sdl = Win32GetSDLWindow(eng->window);
        ASSERT_NE(sdl, nullptr);
        id = SDL_GetWindowID(sdl);
        FrameSlot() = nullptr;
        eng->System_SetStateFunc(ENG_FRAMEFUNC, &FrameThunk);
    }

    void TearDown() override
    {
        // Drops whatever references are left. Some tests call Release themselves to see the
        // shutdown lines, so this must also cope with an engine that is already gone.
        while (EngineContext::engineRefCount > 0 && EngineContext::engineInstance)
            EngineContext::engineInstance->Release();
        // The layer holds a pointer to the fixture's clock, so it is taken back before that member
        // is destroyed, and after the engine has finished using it.
        Win32SetClock(nullptr);
    }

    // Only the scancode is filled in and the key symbol stays zero, so the virtual key has to be
    // derived from the physical key.
    void PushKey(SDL_Scancode code, bool down)
    {
        SDL_Event e = {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = id;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        SDL_PushEvent(&e);
    }

    void PushButton(Uint8 button, bool down, int x, int y)
    {
        SDL_Event e = {};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = id;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        // SDL's own click count stays at 1 for every press, so a double click can only be
        // recognised from the time and place of the presses.
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }

    void PushWindowEvent(Uint8 event)
    {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = event;
        SDL_PushEvent(&e);
    }

    // Runs one frame after the pushed events and returns its input events.
    std::vector<engInputEvent> OneFrame()
    {
        std::vector<engInputEvent> events;
        // Returning true ends the loop after this one frame. The lambda refers to a local of this
        // call, so the slot must be filled again before another System_Start.
        FrameSlot() = [&]()
        {
            events = DrainEvents(eng);
            return true;
        };
        EXPECT_TRUE(eng->System_Start());
        return events;
    }

    std::string LogText()
    {
        std::ifstream in(logPath, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    FakeClock clock;
    // Made before SetUp, so that the program's log opens on it.
    testing_support::TestLog programLog;
    testing_support::TempFolder scratch;
    std::string logPath;
    ENG_Impl* eng = nullptr;
    SDL_Window* sdl = nullptr;
    Uint32 id = 0;
};

TEST_F(EngineWindow, WindowIsAnOpenGLWindowWithTheTitleInUtf8)
{
    EXPECT_NE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL, 0u);
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), "Caf\xC3\xA9");
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    // The device may have moved the size to a mode the display offers.
    EXPECT_EQ(w, eng->System_GetStateInt(ENG_SCREENWIDTH));
    EXPECT_EQ(h, eng->System_GetStateInt(ENG_SCREENHEIGHT));
}

TEST_F(EngineWindow, DisplayRefreshRateIsKnownOrSixty)
{
    HDC dc = GetDC(eng->window);
    SDL_DisplayMode mode = {};
    ASSERT_EQ(SDL_GetWindowDisplayMode(sdl, &mode), 0);
    // A rate of 0 or 1 tells nothing about the display, so 60 is expected for it; a mode of 75 Hz
    // must come back as 75.
    EXPECT_EQ(GetDeviceCaps(dc, VREFRESH), mode.refresh_rate > 1 ? mode.refresh_rate : 60);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), mode.w);
    ReleaseDC(eng->window, dc);
    EXPECT_EQ(GetDeviceCaps(nullptr, VREFRESH), 0);
}

TEST_F(EngineWindow, EngineLogHasTheStartBannerAndTheShutdownLines)
{
    const std::string start = LogText();
    // rfind with position 0 can match only at the start, so this asks whether the log begins with
    // the banner.
    EXPECT_EQ(start.rfind("ENG Started..\nENG version: 1.80\nDate: ", 0), 0u) << start;
    EXPECT_NE(start.find("\nOS: Windows "), std::string::npos);
    EXPECT_NE(start.find("\nMemory: "), std::string::npos);
    eng->Release();
    const std::string all = LogText();
    EXPECT_NE(all.find("\n\nFinishing..\n"), std::string::npos);
    // "The End." and its newline are 9 characters, so this compares exactly the tail of the file.
    EXPECT_EQ(all.substr(all.size() - 9), "The End.\n");
}

TEST_F(EngineWindow, ProgramLogHasTheBannerAsInformationAndFailuresAsWarnings)
{
    EXPECT_EQ(eng->Resource_Load("no/such/resource.fnt"), nullptr);
    const std::string text = programLog.Text();
    for (const char* line : {"INFO : ENG Started..\n", "INFO : ENG version: 1.80\n", "INFO : D3D Driver: ",
                             "INFO : Mode: ", "WARN : Can't load resource: no/such/resource.fnt\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;

    // One program line, with its level, for each engine line: no empty line
    // after the mode, and the shutdown line keeps its level.
    eng->Release();
    const std::vector<std::string> lines = programLog.Lines();
    for (const std::string& line : lines)
    {
        // A level takes 7 characters, as in "INFO : ", with the colon at index 5 and a space at
        // index 6. A line of just 7 is a level without text.
        EXPECT_TRUE(line.size() > 7 && line[5] == ':' && line[6] == ' ') << "\"" << line << "\"";
        EXPECT_NE(line.size(), 7u) << "an empty line";
    }
    int finishing = 0;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        finishing += lines[i] == "INFO : Finishing..";
        if (lines[i].compare(0, 13, "INFO : Mode: ") == 0)
        {
            // A mode line may be the last one; otherwise the line after it must carry text beyond
            // its level.
            EXPECT_TRUE(i + 1 == lines.size() || lines[i + 1].size() > 7) << "after " << lines[i];
        }
    }
    EXPECT_EQ(finishing, 1) << programLog.Text();
}

// A snapshot goes to the named file, or says in the log that it could not be
// saved there.
TEST_F(EngineWindow, ASnapshotThatCannotBeSavedSaysSo)
{
    const std::string saved = scratch.File("snapshot.bmp");
    const std::string unsaved = scratch.File("no/such/folder/snapshot.bmp");
    eng->System_Snapshot(saved.c_str());
    eng->System_Snapshot(unsaved.c_str());
    std::ifstream in(saved, std::ios::binary);
    char magic[2] = {0, 0};
    in.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "BM");
    EXPECT_EQ(programLog.ErrorLines(), std::vector<std::string>{"cannot save " + unsaved});
    std::remove(saved.c_str());
}

TEST_F(EngineWindow, KeysArriveAsVirtualKeysWithCharacters)
{
    PushKey(SDL_SCANCODE_LSHIFT, true);
    PushKey(SDL_SCANCODE_A, true);
    PushKey(SDL_SCANCODE_LSHIFT, false);
    PushKey(SDL_SCANCODE_SLASH, true);
    PushKey(SDL_SCANCODE_KP_ENTER, true);
    const auto events = OneFrame();
    // Four presses and one release make five events. Shift is released before the slash, which is
    // why '/' is expected and not '?'.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].key, VK_SHIFT);
    EXPECT_EQ(events[1].key, 'A');
    EXPECT_EQ(events[1].chr, 'A');
    EXPECT_EQ(events[1].flags & ENG_EVENTFLAG_SHIFT, ENG_EVENTFLAG_SHIFT);
    EXPECT_EQ(events[2].type, ENG_EVENT_KEYUP);
    EXPECT_EQ(events[3].key, VK_OEM_2);
    EXPECT_EQ(events[3].chr, '/');
    EXPECT_EQ(events[4].key, VK_RETURN);
    EXPECT_EQ(events[4].chr, 13);
}

TEST_F(EngineWindow, ASecondPressNearbyIsADoubleClickAndAThirdIsAPressAgain)
{
    PushButton(SDL_BUTTON_LEFT, true, 50, 60);
    PushButton(SDL_BUTTON_LEFT, false, 50, 60);
    PushButton(SDL_BUTTON_LEFT, true, 51, 61);
    PushButton(SDL_BUTTON_LEFT, false, 51, 61);
    PushButton(SDL_BUTTON_LEFT, true, 51, 61);
    PushButton(SDL_BUTTON_LEFT, false, 51, 61);
    PushButton(SDL_BUTTON_LEFT, true, 80, 61);
    PushButton(SDL_BUTTON_LEFT, true, 200, 61); // far away: a plain press
    const auto events = OneFrame();
    std::vector<int> downFlags;
    for (const auto& e : events)
        if (e.type == ENG_EVENT_MBUTTONDOWN)
            downFlags.push_back(e.flags & ENG_EVENTFLAG_REPEAT);
    // The second press is one pixel from the first and counts as a double click. The third, at the
    // same spot as the second, starts afresh because the pair is used up. The fourth is 29 pixels
    // away and the fifth another 120, so both are plain.
    EXPECT_EQ(downFlags, (std::vector<int>{0, ENG_EVENTFLAG_REPEAT, 0, 0, 0}));
}

TEST_F(EngineWindow, WheelGivesNotchesAtTheClientPosition)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = id;
    e.wheel.y = -2;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = 12;
    e.wheel.mouseY = 34;
    SDL_PushEvent(&e);
    const auto events = OneFrame();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, ENG_EVENT_MOUSEWHEEL);
    EXPECT_EQ(events[0].wheel, -2);
    EXPECT_FLOAT_EQ(events[0].x, 12);
    EXPECT_FLOAT_EQ(events[0].y, 34);
}

TEST_F(EngineWindow, ClosingTheWindowEndsTheLoop)
{
    int frames = 0;
    FrameSlot() = [&]()
    {
        if (++frames == 2)
            PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
        // The limit of 50 only keeps the test from running on if the close is ignored. A count of
        // 2 shows that the close itself ended the loop.
        return frames > 50;
    };
    EXPECT_TRUE(eng->System_Start());
    EXPECT_EQ(frames, 2);
    EXPECT_FALSE(IsWindow(eng->window));
    EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
}

TEST_F(EngineWindow, FocusLossSuspendsFramesUntilTheWindowIsActiveAgain)
{
    int frames = 0;
    clock.onSleep = [&](DWORD)
    {
        // FakeClock counts a sleep before calling back, so this fires during the third one. The
        // suspended engine calls no frame function, which leaves the sleep as the place from which
        // to wake it.
        if (clock.sleeps == 3)
            PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    };
    FrameSlot() = [&]()
    {
        if (++frames == 1)
            PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        return frames == 2;
    };
    EXPECT_TRUE(eng->System_Start());
    EXPECT_EQ(frames, 2);
    // The count runs from the making of the clock, so a sleep during start-up or in an active
    // frame would also break it.
    EXPECT_EQ(clock.sleeps, 3);
}

} // namespace
