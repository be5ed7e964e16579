#pragma once
// Process and system services: module handles and paths, libraries looked up
// by name, power status, version and memory figures, local time, the shell.
#include "platform/win32/Win32Window.h"

HMODULE GetModuleHandleA(LPCSTR name);
// The executable's full path ("/" separated on this system); the length copied.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

// Libraries are looked up by their Windows names. "kernel32.dll" is built in
// (it offers GetSystemPowerStatus); "bass.dll" is asked of the sound-library
// stand-in; any other name is not found.
HMODULE LoadLibraryA(LPCSTR name);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);

struct SYSTEM_POWER_STATUS
{
    BYTE ACLineStatus;       // 0 offline, 1 online, 255 unknown
    BYTE BatteryFlag;        // 1 high, 2 low, 4 critical, 8 charging, 128 no battery, 255 unknown
    BYTE BatteryLifePercent; // 0..100, 255 unknown
    BYTE SystemStatusFlag;
    DWORD BatteryLifeTime;
    DWORD BatteryFullLifeTime;
};
typedef BOOL(WINAPI* GetSystemPowerStatusProc)(SYSTEM_POWER_STATUS* status);
BOOL GetSystemPowerStatus(SYSTEM_POWER_STATUS* status);

struct OSVERSIONINFOA
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
// Reports the running kernel's version numbers.
BOOL GetVersionExA(OSVERSIONINFOA* info);

struct MEMORYSTATUS
{
    DWORD dwLength;
    DWORD dwMemoryLoad;
    uint64_t dwTotalPhys;
    uint64_t dwAvailPhys;
    uint64_t dwTotalPageFile;
    uint64_t dwAvailPageFile;
    uint64_t dwTotalVirtual;
    uint64_t dwAvailVirtual;
};
void GlobalMemoryStatus(MEMORYSTATUS* status);

struct SYSTEMTIME
{
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
void GetLocalTime(SYSTEMTIME* time);

// Opens an http or https address with the desktop's opener (an argument
// vector, never a shell command line). Anything else is refused. Like the
// original, the result is above 32 on success.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        int showCommand);
