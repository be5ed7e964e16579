/*
 * Serves files from disk, passing each name through ResolvePath before touching it. Instance hands
 * out the derived FileSystemImpl, which falls back on the OpenInput here when no archive is
 * mounted.
 */
#include "foundation/FileSystem.h"

#include "foundation/FileReader.h"
#include "foundation/FileSystemImpl.h"
#include "foundation/FileWriter.h"
#include "foundation/Log.h"
#include "platform/win32/Win32Files.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace ph
{
namespace
{

bool IsRegularFile(const ph::string& path)
{
    // The overload with an error code yields false for a missing or unreadable path instead of
    // throwing.
    std::error_code error;
    return fs::is_regular_file(fs::path(path), error);
}

} // namespace

FileSystem* FileSystem::Instance()
{
    static FileSystemImpl instance;
    return &instance;
}

ph::string FileSystem::ResolvePath(const ph::string& name, bool absolute) const
{
    // Plain joining means the base needs its own separator: "data/" and "a.txt" give "data/a.txt",
    // but "data" gives "dataa.txt".
    return Win32ResolveFileName(absolute ? name : m_basePath + name);
}

bool FileSystem::Exists(const ph::string& name, bool absolute)
{
    return IsRegularFile(ResolvePath(name, absolute));
}

void FileSystem::Remove(const ph::string& name, bool absolute)
{
    const ph::string path = ResolvePath(name, absolute);
    if (IsRegularFile(path))
        std::remove(path.c_str());
}

IInputStream* FileSystem::OpenInput(const ph::string& name, bool absolute)
{
    const ph::string path = ResolvePath(name, absolute);
    FileReader* reader = IsRegularFile(path) ? new FileReader(path) : nullptr;
    if (!reader || !reader->IsOpen())
    {
        LOG(0) << "file not found " << name;
        if (reader)
            reader->Release();
        return nullptr;
    }
    return reader;
}

IOutputStream* FileSystem::OpenOutput(const ph::string& name, bool absolute)
{
    return new FileWriter(ResolvePath(name, absolute));
}

bool FileSystem::MountArchive(const ph::string&, const ph::string&, bool)
{
    return false;
}

} // namespace ph
