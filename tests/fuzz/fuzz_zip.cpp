// Zip archives as the game mounts them: from disk through the file system,
// and nested (from memory), every entry read whole. Both roads must give the
// same bytes, and an entry read is exactly as long as its header says.
#include "foundation/FileSystemImpl.h"
#include "foundation/MemoryReader.h"
#include "foundation/Pointer.h"
#include "foundation/ZipArchive.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <vector>

namespace
{

const int kMaxEntries = 32;

// Leaves the archive's current entry wherever the walk stopped, so callers must select an entry
// again before reading it. An entry whose header cannot be read ends the list, and the names
// before it are kept.
std::vector<ph::string> EntryNames(unzFile archive)
{
    std::vector<ph::string> names;
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK && names.size() < kMaxEntries;
         status = unzGoToNextFile(archive))
    {
        char name[300];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        names.push_back(name);
    }
    return names;
}

std::string Content(ph::IInputStream* stream)
{
    if (!stream)
        return "<none>";
    const int size = stream->GetSize();
    const char* bytes = size > 0 ? static_cast<const char*>(stream->GetData()) : nullptr;
    return bytes ? std::string(bytes, static_cast<size_t>(size)) : std::string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ph::FileSystemImpl* files = []
    {
        fuzz::QuietLog();
        ph::FileSystemImpl* made = new ph::FileSystemImpl();
        made->SetBasePath(fuzz::Folder());
        return made;
    }();
    if (!fuzz::WriteFile(fuzz::Folder() + "pack.zip", data, size))
        fuzz::Fail("cannot write the archive");
    // The input's size picks the password, so the same input always takes the same path, and both
    // roads get the same one.
    const ph::string password = size % 2 ? "pw" : "";

    ph::Data<char>* bytes = new ph::Data<char>(static_cast<int>(size));
    if (size)
        std::memcpy(bytes->buffer, data, size);
    unzFile memory = ph::OpenZipFromMemory(bytes);
    // Gives up this function's reference only; the reads below still need the bytes, so the open
    // archive has to keep them itself.
    bytes->Release();
    files->MountArchive("pack.zip", password, false);
    // Once this holds, a null memory archive also means nothing is mounted, so the return below
    // has nothing to undo.
    fuzz::Check(files->IsArchiveMounted() == (memory != nullptr), "disk and memory disagree on the archive");
    if (!memory)
        return 0;

    for (const ph::string& name : EntryNames(memory))
    {
        ph::Data<char>* entry = ph::ReadZipEntry(memory, name, password);
        unz_file_info64 info;
        if (entry)
        {
            // Relies on ReadZipEntry leaving the archive on the entry it has just read.
            fuzz::Check(unzGetCurrentFileInfo64(memory, &info, nullptr, 0, nullptr, 0, nullptr, 0) ==
                                UNZ_OK &&
                            static_cast<unsigned long long>(entry->count) == info.uncompressed_size,
                        "entry " + name + " is not as long as its header says");
        }
        ph::Pointer<ph::IInputStream> mounted(files->OpenInput(name), ph::Adopt);
        const std::string fromDisk = Content(mounted.get());
        const std::string fromMemory =
            entry ? std::string(entry->buffer ? entry->buffer : "", static_cast<size_t>(entry->count))
                  : "<none>";
        fuzz::Check(fromDisk == fromMemory, "entry " + name + " differs between disk and memory");
        if (entry)
            entry->Release();
    }
    // The file system outlives this call, so the archive is unmounted before the next input
    // overwrites pack.zip.
    files->UnmountArchive();
    unzClose(memory);
    return 0;
}
