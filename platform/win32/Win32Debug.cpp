/*
 * Looks for a tracer in the process status under /proc and lets debug text through to standard
 * error only while one is attached; without one, or when the status cannot be opened, the text is
 * dropped.
 */
#include "platform/win32/Win32Debug.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// Sleep lives beside the replaceable clock (Win32Time.cpp).
