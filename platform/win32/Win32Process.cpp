/*
 * Runs child programs with posix_spawn and hands them out as handles. CreateProcessA splits the
 * command line, starts the child and wraps its pid in a ProcessObject, which WaitForSingleObject
 * and GetExitCodeProcess recover from the handle and ask through Poll. Poll notices the end of the
 * child and keeps its status, so those two calls may come in either order and be repeated.
 */
#include "platform/win32/Win32Process.h"

#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32Internal.h"
#include "platform/win32/Win32Time.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

extern char** environ;

namespace
{

struct ProcessObject : win32::KernelObject
{
    pid_t pid = -1;
    bool ended = false;
    int status = 0;

    ~ProcessObject() override
    {
        // A closed handle of a running child still reaps it when it ends.
        if (!ended && pid > 0)
            waitpid(pid, &status, WNOHANG);
    }

    // Returns true once the child is over; block waits for that. After a successful waitpid the
    // system may give the pid to another process, so ended stops further waits and status keeps
    // the result.
    bool Poll(bool block)
    {
        if (ended)
            return true;
        const pid_t r = waitpid(pid, &status, block ? 0 : WNOHANG);
        if (r == pid)
            ended = true;
        else if (r < 0)
            ended = true; // nothing left to wait for
        return ended;
    }
};

// Gives callers a thread handle they can close. The wait and exit-code calls look for a
// ProcessObject, so they fail on this one.
struct ThreadObject : win32::KernelObject
{
};

} // namespace

std::vector<std::string> Win32SplitCommandLine(const std::string& line)
{
    std::vector<std::string> args;
    size_t i = 0;
    const size_t n = line.size();
    while (true)
    {
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= n)
            break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || (line[i] != ' ' && line[i] != '\t')))
        {
            if (line[i] == '\\')
            {
                size_t slashes = 0;
                while (i < n && line[i] == '\\')
                {
                    ++slashes;
                    ++i;
                }
                // Backslashes are special only before a quote: a pair gives one, and an odd one
                // left over makes the quote literal. Three and a quote give \"; two and a quote
                // give one backslash, and the next round treats the quote as a delimiter.
                if (i < n && line[i] == '"')
                {
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2)
                    {
                        arg += '"';
                        ++i;
                    }
                }
                else
                    arg.append(slashes, '\\');
            }
            else if (line[i] == '"')
            {
                // Inside quotes a doubled quote adds one quote and the quoting goes on: "a""b"
                // becomes a"b.
                if (quoted && i + 1 < n && line[i + 1] == '"')
                {
                    arg += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
            }
            else
                arg += line[i++];
        }
        args.push_back(arg);
    }
    return args;
}

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPVOID, LPVOID, BOOL, DWORD, LPVOID,
                    LPCSTR currentDirectory, STARTUPINFOA*, PROCESS_INFORMATION* info)
{
    if (!info || (!applicationName && !commandLine))
        return FALSE;
    std::vector<std::string> args = Win32SplitCommandLine(commandLine ? commandLine : "");
    std::string program;
    if (applicationName)
    {
        program = Win32ResolveFileName(applicationName);
        if (args.empty())
            args.push_back(program);
    }
    else
    {
        if (args.empty())
            return FALSE;
        program = Win32ResolveFileName(args[0]);
    }
    if (::access(program.c_str(), X_OK) != 0)
        return FALSE;

    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    // The pointers lead into the strings of args, so args must stay unchanged until posix_spawn
    // returns.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (currentDirectory)
        posix_spawn_file_actions_addchdir_np(&actions, Win32ResolveFileName(currentDirectory).c_str());
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return FALSE;

    ProcessObject* process = new ProcessObject;
    process->pid = pid;
    // The cast to KernelObject matters: the readers turn the handle back into a KernelObject
    // pointer before they use dynamic_cast.
    info->hProcess = static_cast<win32::KernelObject*>(process);
    info->hThread = static_cast<win32::KernelObject*>(new ThreadObject);
    info->dwProcessId = static_cast<DWORD>(pid);
    info->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return WAIT_FAILED;
    ProcessObject* process = dynamic_cast<ProcessObject*>(static_cast<win32::KernelObject*>(handle));
    if (!process)
        return WAIT_FAILED;
    if (milliseconds == INFINITE)
    {
        process->Poll(true);
        return WAIT_OBJECT_0;
    }
    const DWORD start = timeGetTime();
    while (!process->Poll(false))
    {
        // Unsigned subtraction keeps the elapsed time right when the clock wraps. With 0
        // milliseconds the child is polled once.
        if (timeGetTime() - start >= milliseconds)
            return WAIT_TIMEOUT;
        Sleep(1);
    }
    return WAIT_OBJECT_0;
}

BOOL GetExitCodeProcess(HANDLE handle, DWORD* exitCode)
{
    if (!handle || handle == INVALID_HANDLE_VALUE || !exitCode)
        return FALSE;
    ProcessObject* process = dynamic_cast<ProcessObject*>(static_cast<win32::KernelObject*>(handle));
    if (!process)
        return FALSE;
    // Poll fills status, so it must run before the exit macros. A child ended by a signal has no
    // exit code and reports 1.
    if (!process->Poll(false))
        *exitCode = STILL_ACTIVE;
    else if (WIFEXITED(process->status))
        *exitCode = static_cast<DWORD>(WEXITSTATUS(process->status));
    else
        *exitCode = 1;
    return TRUE;
}
