#include "tests/fuzz/FuzzSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace fuzz
{

const std::string& Folder()
{
    // Never destroyed: the exit handler that removes the folder runs after
    // the destructors of statics made before it was registered.
    static const std::string* folder = []
    {
        // A memory-backed folder where there is one: the profile writer flushes
        // every save to disk, which would cost a disk write per input.
        std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        pattern += "/morvex-fuzz-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back(0);
        const char* made = mkdtemp(name.data());
        if (!made)
            Fail("no scratch folder");
        std::atexit(
            []
            {
                std::error_code error;
                std::filesystem::remove_all(Folder(), error);
            });
        return new std::string(std::string(made) + "/");
    }();
    return *folder;
}

bool WriteFile(const std::string& path, const void* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = size == 0 || std::fwrite(data, size, 1, f) == 1;
    return std::fclose(f) == 0 && ok;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace fuzz
