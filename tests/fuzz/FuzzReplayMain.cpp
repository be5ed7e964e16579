// The test build's stand-in for libFuzzer's driver: feeds every file of the
// folders (or files) named on the command line to the target once, in name
// order, and fails when a folder holds nothing. A crash or a broken property
// aborts with the sanitizers' report; the name of the input is printed first.
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <filesystem>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    namespace fs = std::filesystem;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i)
    {
        if (fs::is_directory(argv[i]))
        {
            for (const fs::directory_entry& entry : fs::directory_iterator(argv[i]))
                if (entry.is_regular_file())
                    inputs.push_back(entry.path().string());
        }
        else
            inputs.push_back(argv[i]);
    }
    if (inputs.empty())
    {
        std::fprintf(stderr, "replay: no inputs\n");
        return 1;
    }
    std::sort(inputs.begin(), inputs.end());
    for (const std::string& input : inputs)
    {
        std::fprintf(stderr, "replay: %s\n", input.c_str());
        const std::string bytes = fuzz::ReadFile(input);
        // An exactly sized copy, so that a read past the end is seen.
        std::vector<uint8_t> copy(bytes.begin(), bytes.end());
        static uint8_t none = 0;
        LLVMFuzzerTestOneInput(copy.empty() ? &none : copy.data(), copy.size());
    }
    std::fprintf(stderr, "replay: %zu inputs, all clean\n", inputs.size());
    return 0;
}
