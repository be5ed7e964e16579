#pragma once
// The program entry: installation check, command line, script interface, and
// the game application's start, run and shutdown.
#include "foundation/String.h"
#include "platform/win32/Win32Types.h"

#include <vector>

struct CommandLineOptions
{
    bool waitForDebugger = false;
    int waitSeconds = 20;
    bool noLogo = false;
    ph::string levelName;
};

// The maximal runs of characters other than the blank (0x20).
std::vector<ph::string> SplitCommandLine(const ph::string& commandLine);

// "-waitDebugger" [N], "-noLogo", "-loadLevel" NAME, matched exactly; anything
// else is ignored. An option that needs a value and is the last token is ignored.
CommandLineOptions ParseCommandLine(const ph::string& commandLine);

// An optional sign, then digits up to the first other character; 0 when the
// token does not start with a number.
int ReadDecimal(const ph::string& token);

enum
{
    ExitOk = 0,
    ExitMissingInstallation = 1,
    ExitStartupFailed = 2
};

// Exit code: 1 when "play.url" is missing, 2 when the application's start-up
// fails, else 0.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
