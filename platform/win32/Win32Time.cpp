/*
 * Answers the timer calls from CLOCK_MONOTONIC unless a clock has been installed. timeGetTime and
 * Sleep both switch to the installed clock, so waiting and reading stay in step, while the
 * performance counter keeps reading the system clock.
 */
#include "platform/win32/Win32Time.h"

#include "platform/win32/Win32Debug.h"

#include <ctime>

namespace
{

Win32Clock* installedClock = nullptr;

uint64_t MonotonicNanoseconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

void SystemSleep(DWORD milliseconds)
{
    timespec ts;
    ts.tv_sec = milliseconds / 1000;
    ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    // When a signal interrupts it, nanosleep writes the remaining time back into ts, so the next
    // round sleeps only the rest.
    while (nanosleep(&ts, &ts) != 0)
    {
    }
}

} // namespace

void Win32SetClock(Win32Clock* clock)
{
    installedClock = clock;
}

DWORD timeGetTime()
{
    if (installedClock)
        return installedClock->Now();
    // Narrowing after the division keeps the low 32 bits of the millisecond count; an unsigned
    // difference of two readings stays right across one wrap.
    return static_cast<DWORD>(MonotonicNanoseconds() / 1000000ull);
}

UINT timeBeginPeriod(UINT)
{
    return 0;
}

UINT timeEndPeriod(UINT)
{
    return 0;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count)
        return FALSE;
    count->QuadPart = static_cast<LONGLONG>(MonotonicNanoseconds());
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
        return FALSE;
    // Must match the unit of QueryPerformanceCounter, which counts nanoseconds.
    frequency->QuadPart = 1000000000;
    return TRUE;
}

void Sleep(DWORD milliseconds)
{
    if (installedClock)
        installedClock->Sleep(milliseconds);
    else
        SystemSleep(milliseconds);
}
