#include "foundation/FileSystem.h"

#include "foundation/FileReader.h"
#include "foundation/Log.h"

#include <sys/stat.h>

#include <cstdio>

namespace ph
{
namespace
{

bool IsRegularFile(const ph::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class FileSystemImpl : public FileSystem
{
};

} // namespace

FileSystem* FileSystem::Instance()
{
    static FileSystemImpl instance;
    return &instance;
}

ph::string FileSystem::ResolvePath(const ph::string& name, bool absolute) const
{
    return absolute ? name : m_basePath + name;
}

bool FileSystem::Exists(const ph::string& name, bool absolute)
{
    return IsRegularFile(ResolvePath(name, absolute));
}

void FileSystem::Remove(const ph::string& name, bool absolute)
{
    if (Exists(name, absolute))
        std::remove(ResolvePath(name, absolute).c_str());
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

} // namespace ph
