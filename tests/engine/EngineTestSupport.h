#pragma once
// Test doubles for the engine core: a clock that moves only when read or
// slept on, an event source that brings nothing from the desktop, and an
// engine started on a detached window, so that messages posted by a test run
// through the engine's real window procedure without any display.
#include "engine/ENG_Impl.h"
#include "platform/win32/Win32Input.h"
#include "platform/win32/Win32Messages.h"
#include "platform/win32/Win32Time.h"
#include "platform/win32/Win32Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace engine_test
{

// Each read first advances the time by one millisecond, so a busy wait on it
// always ends; Sleep advances it by the time slept.
class FakeClock : public Win32Clock
{
public:
    DWORD Now() override { return ++now; }
    void Sleep(DWORD milliseconds) override
    {
        ++sleeps;
        if (onSleep)
            onSleep(milliseconds);
        now += milliseconds;
    }
    // Makes the next frame measure `ms` milliseconds (one goes to the read).
    void Stall(DWORD ms) { now += ms - 1; }

    DWORD now = 1000;
    int sleeps = 0;
    std::function<void(DWORD)> onSleep;
};

class NoDesktopEvents : public Win32EventSource
{
public:
    void Pump() override {}
};

// The Win32 layer without the desktop: the fake clock, no desktop events,
// detached windows and an empty queue, for as long as it lives.
struct HeadlessWin32
{
    HeadlessWin32()
    {
        Win32SetClock(&clock);
        Win32SetEventSource(&noEvents);
        Win32SetDetachedWindows(true);
        Win32ClearMessageQueue();
        Win32ResetInputState();
    }
    ~HeadlessWin32()
    {
        Win32ClearMessageQueue();
        Win32SetDetachedWindows(false);
        Win32SetEventSource(nullptr);
        Win32SetClock(nullptr);
    }

    FakeClock clock;
    NoDesktopEvents noEvents;
};

// An engine with a detached window, started by its own start-up.
class EngineFixture : public ::testing::Test
{
protected:
    void SetUp() override { eng = static_cast<ENG_Impl*>(engCreate()); }

    void TearDown() override
    {
        while (EngineContext::engineRefCount > 0 && EngineContext::engineInstance)
            EngineContext::engineInstance->Release();
    }

    // The engine's start-up up to its window and input; no device is made.
    void Start(bool windowedMode = false)
    {
        eng->System_SetStateBool(ENG_USESOUND, false);
        eng->System_SetStateBool(ENG_WINDOWED, windowedMode);
        ASSERT_TRUE(eng->OpenWindow());
        ASSERT_NE(eng->window, nullptr);
    }

    void Post(UINT message, WPARAM wParam, LPARAM lParam)
    {
        PostMessageA(eng->window, message, wParam, lParam);
    }

    HeadlessWin32 headless;
    FakeClock& clock = headless.clock;
    ENG_Impl* eng = nullptr;
};

// Frame and render functions are plain functions: tests hand them a lambda
// through these slots.
inline std::function<bool()>& FrameSlot()
{
    static std::function<bool()> slot;
    return slot;
}

inline std::function<void()>& RenderSlot()
{
    static std::function<void()> slot;
    return slot;
}

inline bool FrameThunk()
{
    return FrameSlot() ? FrameSlot()() : true;
}

inline bool RenderThunk()
{
    if (RenderSlot())
        RenderSlot()();
    return false;
}

inline std::vector<engInputEvent> DrainEvents(ENG* eng)
{
    std::vector<engInputEvent> events;
    engInputEvent ev;
    while (eng->Input_GetEvent(&ev))
        events.push_back(ev);
    return events;
}

inline std::string TempFolder()
{
    char name[] = "/tmp/morvex-engine-test-XXXXXX";
    const char* made = mkdtemp(name);
    return made ? std::string(made) + "/" : std::string("/tmp/");
}

} // namespace engine_test
