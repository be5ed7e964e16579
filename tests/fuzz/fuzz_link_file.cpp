// "play.url" and the link files, read line by line as the game reads them:
// through the file reader of the file system, and through the memory reader
// an archive hands out. Both must give the same lines.
#include "foundation/FileSystem.h"
#include "foundation/MemoryReader.h"
#include "foundation/Pointer.h"
#include "foundation/Streams.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <vector>

namespace
{

std::vector<ph::string> Lines(ph::IInputStream* stream)
{
    std::vector<ph::string> lines;
    ph::string line;
    while (ph::ReadLine(stream, line))
    {
        lines.push_back(line);
        fuzz::Check(lines.size() <= static_cast<size_t>(stream->GetSize()) + 1, "more lines than bytes");
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzz::QuietLog(), true);
    (void)ready;
    const std::string path = fuzz::Folder() + "play.url";
    if (!fuzz::WriteFile(path, data, size))
        fuzz::Fail("cannot write the file");
    ph::Pointer<ph::IInputStream> file(ph::FileSystem::Instance()->OpenInput(path, true), ph::Adopt);
    fuzz::Check(file != nullptr, "the file does not open");
    ph::Data<char>* bytes = new ph::Data<char>(static_cast<int>(size));
    if (size)
        std::memcpy(bytes->buffer, data, size);
    ph::Pointer<ph::IInputStream> memory(new ph::MemoryReader(bytes), ph::Adopt);
    bytes->Release();

    const std::vector<ph::string> fromFile = Lines(file.get());
    fuzz::Check(fromFile == Lines(memory.get()), "the file and memory readers give different lines");
    for (const ph::string& line : fromFile)
        fuzz::Check(line.find_first_of("\r\n") == ph::string::npos, "a line holds its line ending");

    return 0;
}
