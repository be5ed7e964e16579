#pragma once
// The crash-reporting library's calls, for Linux: fatal signals (segmentation
// fault, bus error, floating-point error, illegal instruction, abort) are caught
// on an alternate stack, an uncaught C++ exception through the terminate
// handler. On a crash the pre-error handler runs first, once; then the process
// dies by the original signal (an uncaught exception by SIGABRT).
#include "platform/win32/Win32Types.h"

#include <cstdint>

typedef intptr_t INT_PTR;

// Called on the crashing thread before the process dies.
typedef void (*BT_ErrHandler)(INT_PTR param);

// What happens after the pre-error handler.
enum BUGTRAP_ACTIVITY
{
    BTA_SHOWUI = 1,
    BTA_SAVEREPORT = 2,
};

enum
{
    BTF_DETAILEDMODE = 0x01,
    BTF_SCREENCAPTURE = 0x20,
};

void BT_SetAppName(LPCSTR name);
void BT_SetPreErrHandler(BT_ErrHandler handler, INT_PTR param);
void BT_SetActivityType(BUGTRAP_ACTIVITY activity);
void BT_SetFlags(DWORD flags);
// Installs the fatal-signal handlers (the structured-exception filter of Windows).
void BT_InstallSehFilter();
// The terminate handler: reports the uncaught exception, then aborts.
void BT_CallCppFilter();
// Writes a report archive at the path: "crash.txt" with the signal, the
// faulting address, a backtrace, the application name and the time. Outside a
// crash the report says so. TRUE when the archive was written.
BOOL BT_SaveSnapshot(LPCSTR path);

// Not a call of the Windows library: the folder a report should go to. The
// given folder when a file can be made in it, else the per-user folder
// ($XDG_DATA_HOME/morvex/, or ~/.local/share/morvex/), created on demand; the
// given folder when there is no per-user folder either. Ends with '/'.
const char* ChooseCrashReportFolder(const char* folder);
