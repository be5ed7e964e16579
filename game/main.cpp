// The executable's entry: the arguments joined with blanks form the command
// line the program entry reads.
#include "game/ProgramEntry.h"

#include <string>

int main(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return WinMain(nullptr, nullptr, &commandLine[0], 1);
}
