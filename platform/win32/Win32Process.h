#pragma once
// Starting a program and waiting for it. The command line is split into
// arguments by Windows' rules (blanks separate, double quotes group,
// backslashes escape quotes) and the program is started directly, never
// through a shell.
#include "platform/win32/Win32Types.h"

#include <string>
#include <vector>

struct STARTUPINFOA
{
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    BYTE* lpReserved2;
    HANDLE hStdInput, hStdOutput, hStdError;
};

struct PROCESS_INFORMATION
{
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};

#define NORMAL_PRIORITY_CLASS 0x00000020
#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define STILL_ACTIVE 259

// The program is the application name when given (with "\" read as "/"),
// else the command line's first argument.
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPVOID processAttributes,
                    LPVOID threadAttributes, BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                    LPCSTR currentDirectory, STARTUPINFOA* startupInfo,
                    PROCESS_INFORMATION* processInformation);
// Waits for a process to end (in 1 ms steps of the layer's clock for a
// finite time-out).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);

// Windows' splitting of a command line into arguments.
std::vector<std::string> Win32SplitCommandLine(const std::string& commandLine);
