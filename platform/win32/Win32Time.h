#pragma once
// The multimedia timer and the performance counter. Time comes from a clock
// that tests can replace: a fake clock makes the frame loop deterministic.
#include "platform/win32/Win32Types.h"

// Milliseconds since an arbitrary start (CLOCK_MONOTONIC), wrapping at 2^32.
DWORD timeGetTime();
// The timer always has 1 ms resolution here; these only answer success (0).
UINT timeBeginPeriod(UINT period);
UINT timeEndPeriod(UINT period);

BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Source of timeGetTime and Sleep. The default reads CLOCK_MONOTONIC and
// sleeps with nanosleep.
class Win32Clock
{
public:
    virtual ~Win32Clock() {}
    virtual DWORD Now() = 0;
    virtual void Sleep(DWORD milliseconds) = 0;
};

// Replaces the clock (null restores the system clock). The clock is not owned.
void Win32SetClock(Win32Clock* clock);
