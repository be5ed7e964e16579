// The executable's entry: the arguments joined with blanks form the command
// line the program entry reads.
#include "game/ProgramEntry.h"
#include "platform/win32/Win32Files.h"

#include <string>

int main(int argc, char** argv)
{
    // A save that outgrows the file-size limit then fails like one on a full
    // disk: the previous file kept, the failure logged and the player told.
    Win32FailOversizedWrites();
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return WinMain(nullptr, nullptr, &commandLine[0], 1);
}
