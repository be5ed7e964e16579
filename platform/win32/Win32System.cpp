/*
 * Provides process, library, power, version, memory, time and web-opening services through Linux
 * calls and SDL. The executable and kernel32 are represented by fixed marker pointers that are
 * compared, not dereferenced; other library handles come from the BASS layer. LoadLibraryA hands
 * out a handle, GetProcAddress resolves names against it and FreeLibrary gives it back, with
 * non-kernel handles passed on to BASS. The information calls fill a struct owned by the caller,
 * and of these only the power status remembers anything between calls.
 */
#include "platform/win32/Win32System.h"

#include "platform/bass/BassLibrary.h"

#include <SDL.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace
{

// The executable itself and the built-in system library.
HINSTANCE__* const kExecutable = reinterpret_cast<HINSTANCE__*>(static_cast<intptr_t>(0x400000));
HINSTANCE__* const kKernel32 = reinterpret_cast<HINSTANCE__*>(static_cast<intptr_t>(0x7C800000));
int kernel32Loads = 0;

bool SameName(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // At least one string has ended here, so equality means both have: "kernel32" does not match
    // "kernel32.dll".
    return *a == *b;
}

std::string ExecutablePath()
{
    char buffer[4096];
    // readlink does not terminate the buffer, so the string is built from the returned length. A
    // failure gives an empty path.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::string();
    return std::string(buffer, static_cast<size_t>(n));
}

} // namespace

HMODULE GetModuleHandleA(LPCSTR name)
{
    if (!name)
        return kExecutable;
    if (SameName(name, "kernel32.dll") || SameName(name, "kernel32"))
        return kKernel32;
    return nullptr;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size)
{
    // Null and kExecutable both mean the program itself. Refusing size 0 also keeps size - 1 below
    // from wrapping; "/bin/app" with size 5 gives "/bin" and returns 4.
    if (!fileName || size == 0 || (module && module != kExecutable))
        return 0;
    const std::string path = ExecutablePath();
    // Windows truncates to the buffer and still terminates it.
    const size_t n = path.size() < size ? path.size() : size - 1;
    std::memcpy(fileName, path.data(), n);
    fileName[n] = 0;
    return static_cast<DWORD>(n);
}

HMODULE LoadLibraryA(LPCSTR name)
{
    if (!name)
        return nullptr;
    if (SameName(name, "kernel32.dll"))
    {
        ++kernel32Loads;
        return kKernel32;
    }
    if (SameName(name, "bass.dll"))
        return BassOpenLibrary();
    return nullptr;
}

BOOL FreeLibrary(HMODULE module)
{
    if (module == kKernel32)
    {
        if (kernel32Loads > 0)
            --kernel32Loads;
        return TRUE;
    }
    return BassCloseLibrary(module) ? TRUE : FALSE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    if (!module || !name)
        return nullptr;
    if (module == kKernel32)
    {
        // Function names are compared with case, unlike library names. The caller must cast the
        // result back to GetSystemPowerStatusProc before calling it.
        if (std::strcmp(name, "GetSystemPowerStatus") == 0)
            return reinterpret_cast<FARPROC>(&GetSystemPowerStatus);
        return nullptr;
    }
    return BassLookup(module, name);
}

BOOL GetSystemPowerStatus(SYSTEM_POWER_STATUS* status)
{
    if (!status)
        return FALSE;
    // The system's battery files are read at most every two seconds: the
    // status changes slowly and reading it costs far more than a frame.
    static int percent = -1;
    static SDL_PowerState state = SDL_POWERSTATE_UNKNOWN;
    static bool known = false;
    static timespec lastRead;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The known flag forces the first read, when lastRead is still zero. The monotonic clock keeps
    // changes to the wall clock from upsetting the interval.
    if (!known || now.tv_sec - lastRead.tv_sec >= 2)
    {
        state = SDL_GetPowerInfo(nullptr, &percent);
        lastRead = now;
        known = true;
    }
    *status = SYSTEM_POWER_STATUS{255, 255, 255, 0, 0xFFFFFFFFu, 0xFFFFFFFFu};
    // The struct was just filled with the unknown values, so a state not listed here leaves
    // ACLineStatus and BatteryFlag at 255.
    switch (state)
    {
    case SDL_POWERSTATE_ON_BATTERY:
        status->ACLineStatus = 0;
        // An unknown charge (-1) counts as high, not low: 32 gives 2, while 33 and -1 give 1.
        status->BatteryFlag = percent >= 0 && percent < 33 ? 2 : 1;
        break;
    case SDL_POWERSTATE_CHARGING:
        status->ACLineStatus = 1;
        status->BatteryFlag = 8;
        break;
    case SDL_POWERSTATE_CHARGED:
        status->ACLineStatus = 1;
        status->BatteryFlag = 1;
        break;
    case SDL_POWERSTATE_NO_BATTERY:
        status->ACLineStatus = 1;
        status->BatteryFlag = 128;
        break;
    default:
        break;
    }
    if (percent >= 0 && percent <= 100)
        status->BatteryLifePercent = static_cast<BYTE>(percent);
    return TRUE;
}

BOOL GetVersionExA(OSVERSIONINFOA* info)
{
    if (!info)
        return FALSE;
    utsname name;
    unsigned major = 0, minor = 0, build = 0;
    // Parsing stops at the first mismatch, so "6.1.0-13-generic" gives 6, 1 and 0. Parts that are
    // absent, or a failing uname, stay zero.
    if (uname(&name) == 0)
        std::sscanf(name.release, "%u.%u.%u", &major, &minor, &build);
    info->dwMajorVersion = major;
    info->dwMinorVersion = minor;
    info->dwBuildNumber = build;
    info->dwPlatformId = 2;
    info->szCSDVersion[0] = 0;
    return TRUE;
}

void GlobalMemoryStatus(MEMORYSTATUS* status)
{
    if (!status)
        return;
    struct sysinfo si;
    std::memset(status, 0, sizeof *status);
    status->dwLength = sizeof *status;
    if (sysinfo(&si) != 0)
        return;
    // sysinfo counts in units of mem_unit bytes; widening before the multiplication keeps large
    // totals from overflowing. If sysinfo failed, every field but dwLength is zero.
    status->dwTotalPhys = static_cast<uint64_t>(si.totalram) * si.mem_unit;
    status->dwAvailPhys = static_cast<uint64_t>(si.freeram) * si.mem_unit;
    status->dwTotalPageFile = static_cast<uint64_t>(si.totalswap) * si.mem_unit;
    status->dwAvailPageFile = static_cast<uint64_t>(si.freeswap) * si.mem_unit;
    // The share in use, in percent: 8 GB in total with 2 GB available gives 100 - 25 = 75. The
    // test above avoids dividing by zero.
    if (status->dwTotalPhys)
        status->dwMemoryLoad = static_cast<DWORD>(100 - status->dwAvailPhys * 100 / status->dwTotalPhys);
}

void GetLocalTime(SYSTEMTIME* time)
{
    if (!time)
        return;
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local;
    localtime_r(&ts.tv_sec, &local);
    // tm counts years from 1900 and months from 0. Seconds and milliseconds come from the same
    // clock reading, so they belong together.
    time->wYear = static_cast<WORD>(local.tm_year + 1900);
    time->wMonth = static_cast<WORD>(local.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    time->wDay = static_cast<WORD>(local.tm_mday);
    time->wHour = static_cast<WORD>(local.tm_hour);
    time->wMinute = static_cast<WORD>(local.tm_min);
    time->wSecond = static_cast<WORD>(local.tm_sec);
    time->wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
}

HINSTANCE ShellExecuteA(HWND, LPCSTR, LPCSTR file, LPCSTR, LPCSTR, int)
{
    // Only web addresses are opened; the error value for anything else.
    const HINSTANCE refused = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(2));
    if (!file || (std::strncmp(file, "http://", 7) != 0 && std::strncmp(file, "https://", 8) != 0))
        return refused;
    // Control characters are refused. The unsigned cast matters where char is signed: bytes from
    // 0x80 up would otherwise be negative and be refused too.
    for (const char* p = file; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20)
            return refused;
    // With this variable set, even to nothing, success is reported without starting a process.
    if (std::getenv("MORVEX_HEADLESS"))
        return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(42));
    const pid_t pid = fork();
    if (pid < 0)
        return refused;
    if (pid == 0)
    {
        // A grandchild runs the opener, so no zombie is left behind.
        if (fork() == 0)
        {
            execlp("xdg-open", "xdg-open", file, static_cast<char*>(nullptr));
            // Reached only if the exec failed. _exit skips the exit handlers and stdio buffers
            // copied from the parent, which exit would run and flush a second time.
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    // The middle process exits at once, so this wait is short and reaps it. Success means the fork
    // worked; whether the opener did is not known here.
    waitpid(pid, &status, 0);
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(42));
}
