#pragma once
// Debugger presence, debugger output and sleeping.
#include "platform/win32/Win32Types.h"

// True while a tracer is attached (the process status shows a non-zero TracerPid).
BOOL IsDebuggerPresent();
// Debugger output: on Linux, standard error while a debugger is attached.
void OutputDebugStringA(LPCSTR text);
void Sleep(DWORD milliseconds);
