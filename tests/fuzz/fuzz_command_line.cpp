// The program's command line, split and parsed as the entry does it.
#include "game/ProgramEntry.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzz::QuietLog(), true);
    (void)ready;
    // The explicit length keeps any zero bytes of the input inside the line.
    const ph::string line(reinterpret_cast<const char*>(data), size);
    const std::vector<ph::string> tokens = SplitCommandLine(line);
    for (const ph::string& token : tokens)
    {
        // Only the space character counts as a blank here; a tab inside a token passes.
        fuzz::Check(!token.empty() && token.find(' ') == ph::string::npos, "a token holds a blank");
        // The result is dropped, so this step can fail only by crashing or by a sanitizer report.
        ReadDecimal(token);
    }
    const CommandLineOptions options = ParseCommandLine(line);
    fuzz::Check(options.levelName.empty() ||
                    std::find(tokens.begin(), tokens.end(), options.levelName) != tokens.end(),
                "the level name is not one of the tokens");
    // Tested one way only: a "-noLogo" token that leaves the option unset is not reported.
    fuzz::Check(!options.noLogo || std::find(tokens.begin(), tokens.end(), "-noLogo") != tokens.end(),
                "-noLogo seen where there is none");
    return 0;
}
