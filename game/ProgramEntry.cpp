#include "game/ProgramEntry.h"

#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Pointer.h"
#include "framework/script/ScriptHost.h"
#include "framework/shell/Application.h"
#include "game/MorvexApp.h"
#include "game/ScriptRegistrations.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32MessageBox.h"

#include <climits>

namespace
{

const char* const InstallationCheckFile = "play.url";
const char* const CorruptCaption = "Error";
const char* const CorruptText = "Some files are corrupt. The game may not run. Please reinstall the game";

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
    if (started && !app->IsStarted() && MessageBoxIsHeadless())
    {
        // An empty window that nobody can see or close would run for ever.
        LOG(0) << "The game did not start and this run has no display to close its window: not running.";
    }
    else if (started)
        app->Run();
    delete app;
    return started;
}

} // namespace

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
            options.levelName = tokens[j];
        }
    }
    return options;
}

int WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    ph::Pointer<ph::IInputStream> installationCheck(
        ph::FileSystem::Instance()->OpenInput(InstallationCheckFile), ph::Adopt);
    if (!installationCheck)
    {
        wf::Application::ShowSystemMessage(CorruptCaption, CorruptText);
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
