#include "game/ProgramEntry.h"

#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Pointer.h"
#include "framework/script/ScriptHost.h"
#include "framework/shell/Application.h"
#include "game/MorvexApp.h"
#include "game/ScriptRegistrations.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32MessageBox.h"
#include "platform/win32/Win32System.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace
{

const char* const InstallationCheckFile = "play.url";
const char* const StartFailedCaption = "The game could not start";

// A start that cannot go on says why: one line on standard error and, where a
// window can show it, a system message (without one, the message box writes
// that line itself).
void TellFailedStart(const ph::string& caption, const ph::string& text)
{
    ph::string line = text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    if (!MessageBoxIsHeadless())
    {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), line.c_str());
        std::fflush(stderr);
        wf::Application::ShowSystemMessage(caption, text);
    }
    else
        wf::Application::ShowSystemMessage(caption, line);
}

// A start from another folder (the executable named by its path) means the
// installation beside the executable: when the working folder has no
// "play.url" and the executable's folder has one, the game starts there.
void StartInExecutableFolderWhenMeant()
{
    if (GetFileAttributesA(InstallationCheckFile) != INVALID_FILE_ATTRIBUTES)
        return;
    char path[4096];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return;
    ph::string folder(path, length);
    const size_t cut = folder.find_last_of("/\\");
    if (cut == ph::string::npos)
        return;
    folder.erase(cut + 1);
    if (GetFileAttributesA((folder + InstallationCheckFile).c_str()) != INVALID_FILE_ATTRIBUTES)
        SetCurrentDirectoryA(folder.c_str());
}

// Polls once a second, so the count is in seconds; 0 returns at once, and an attached debugger
// ends the wait early.
void WaitForDebugger(int seconds)
{
    // A negative count waits until a debugger attaches.
    while (seconds != 0 && !IsDebuggerPresent())
    {
        OutputDebugStringA("Waiting for debugger...\n");
        Sleep(1000);
        --seconds;
    }
}

// Steps of the game application: construct it, hand the command-line choices to
// the scripts, start it up, run it when it started, delete it. False when the
// start-up failed.
bool RunGameApplication(const CommandLineOptions& options)
{
    MorvexApp* app = new MorvexApp;
    lua_State* L = wf::ScriptHost::Instance()->GetState();
    if (options.noLogo && L)
    {
        lua_pushboolean(L, 0);
        lua_setglobal(L, "_START_WITH_LOGO");
    }
    if (options.levelName.size() > 1 && L)
    {
        lua_pushlstring(L, options.levelName.data(), options.levelName.size());
        lua_setglobal(L, "_START_WITH_LEVEL");
    }
    const bool started = app->Init();
    if (started)
        app->Run();
    else
        TellFailedStart(StartFailedCaption, app->GetStartFailure().empty() ? ph::string("the start-up failed")
                                                                           : app->GetStartFailure());
    delete app;
    return started;
}

} // namespace

// Quotes and tabs are ordinary characters here: -loadLevel "a b" gives three tokens, the last two
// being "a and b".
std::vector<ph::string> SplitCommandLine(const ph::string& commandLine)
{
    std::vector<ph::string> tokens;
    size_t i = 0;
    while (i < commandLine.size())
    {
        while (i < commandLine.size() && commandLine[i] == ' ')
            ++i;
        const size_t start = i;
        while (i < commandLine.size() && commandLine[i] != ' ')
            ++i;
        // Trailing blanks leave i equal to start, and no empty token is added.
        if (i > start)
            tokens.push_back(commandLine.substr(start, i - start));
    }
    return tokens;
}

int ReadDecimal(const ph::string& token)
{
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '-' || token[i] == '+'))
        negative = token[i++] == '-';
    long long value = 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i)
    {
        value = value * 10 + (token[i] - '0');
        // Holding the value at INT_MAX + 1 stops long digit runs from overflowing, yet still lets
        // a negative one reach INT_MIN: "-99999999999" stops at 2147483648 and becomes
        // -2147483648.
        if (value > INT_MAX)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

CommandLineOptions ParseCommandLine(const ph::string& commandLine)
{
    CommandLineOptions options;
    const std::vector<ph::string> tokens = SplitCommandLine(commandLine);
    const size_t count = tokens.size();
    for (size_t j = 0; j < count; ++j)
    {
        if (tokens[j] == "-waitDebugger")
        {
            if (j + 1 >= count)
                break;
            options.waitForDebugger = true;
            ++j;
            // A token without a number reads as 0: "-waitDebugger -noLogo" asks for no wait, and
            // the test below then sets noLogo.
            options.waitSeconds = ReadDecimal(tokens[j]);
        }
        // The value of "-waitDebugger" is examined as an option too.
        if (tokens[j] == "-noLogo")
            options.noLogo = true;
        if (tokens[j] == "-loadLevel")
        {
            if (j + 1 >= count)
                break;
            ++j;
            // This value is not examined as an option: "-loadLevel -noLogo" asks for a level named
            // "-noLogo".
            options.levelName = tokens[j];
        }
    }
    return options;
}

int WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    StartInExecutableFolderWhenMeant();
    ph::Pointer<ph::IInputStream> installationCheck(
        ph::FileSystem::Instance()->OpenInput(InstallationCheckFile), ph::Adopt);
    if (!installationCheck)
    {
        TellFailedStart(kCorruptInstallationCaption, kCorruptInstallationText);
        return ExitMissingInstallation;
    }

    const CommandLineOptions options = ParseCommandLine(commandLine ? commandLine : "");
    if (options.waitForDebugger)
        WaitForDebugger(options.waitSeconds);

    EngineContext::logVerbosity = 4;

    wf::ScriptHost* host = wf::ScriptHost::Instance();
    RegisterScriptInterface(host->GetState());

    if (!RunGameApplication(options))
        return ExitStartupFailed;
    return ExitOk;
}
