#pragma once
// Test doubles for the Win32 layer: a clock that moves only when read or
// slept on, an event source that brings nothing from the desktop, detached
// windows, and a private temporary folder.
#include "platform/win32/Win32Input.h"
#include "platform/win32/Win32Messages.h"
#include "platform/win32/Win32Time.h"
#include "platform/win32/Win32Window.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <functional>
#include <string>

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

} // namespace engine_test
