#include "platform/win32/Win32Debug.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

BOOL IsDebuggerPresent()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return FALSE;
    char line[256];
    long tracer = 0;
    while (std::fgets(line, sizeof line, f))
    {
        if (std::strncmp(line, "TracerPid:", 10) == 0)
        {
            tracer = std::strtol(line + 10, nullptr, 10);
            break;
        }
    }
    std::fclose(f);
    return tracer != 0 ? TRUE : FALSE;
}

void OutputDebugStringA(LPCSTR text)
{
    if (!text || !IsDebuggerPresent())
        return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}

void Sleep(DWORD milliseconds)
{
    timespec ts;
    ts.tv_sec = milliseconds / 1000;
    ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    while (nanosleep(&ts, &ts) != 0)
    {
    }
}
