#include "foundation/FileSystem.h"

#include "foundation/FileReader.h"
#include "foundation/FileSystemImpl.h"
#include "foundation/FileWriter.h"
#include "foundation/Log.h"
#include "foundation/StringHelpers.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace ph
{
namespace
{

bool PathExists(const ph::string& path)
{
    std::error_code error;
    return fs::exists(fs::path(path), error);
}

bool IsRegularFile(const ph::string& path)
{
    std::error_code error;
    return fs::is_regular_file(fs::path(path), error);
}

// The entry of a folder whose name equals the wanted one ignoring case; the
// smallest such name when several differ only in case, so that the choice does
// not depend on the order the folder lists them in. Empty when there is none.
ph::string FindIgnoringCase(const ph::string& folder, const ph::string& wanted)
{
    ph::string best;
    std::error_code error;
    fs::directory_iterator it(fs::path(folder.empty() ? "." : folder), error);
    for (; !error && it != fs::directory_iterator(); it.increment(error))
    {
        const ph::string name = it->path().filename().string();
        if (EqualsIgnoreCase(name, wanted) && (best.empty() || name < best))
            best = name;
    }
    return best;
}

// Walks the path component by component; a component missing as written is
// replaced by its case-blind match. From the first component without a match
// the rest is kept as written (a file about to be created, or a missing one).
ph::string ResolveCase(const ph::string& path)
{
    ph::string resolved;
    size_t pos = 0;
    if (!path.empty() && path[0] == '/')
    {
        resolved = "/";
        pos = 1;
    }
    for (;;)
    {
        size_t next = path.find('/', pos);
        if (next == ph::string::npos)
            next = path.size();
        const ph::string part = path.substr(pos, next - pos);
        if (part.empty() || part == "." || part == ".." || PathExists(resolved + part))
            resolved += part;
        else
        {
            const ph::string match = FindIgnoringCase(resolved, part);
            if (match.empty())
                return resolved + path.substr(pos);
            resolved += match;
        }
        if (next == path.size())
            return resolved;
        resolved += '/';
        pos = next + 1;
    }
}

} // namespace

FileSystem* FileSystem::Instance()
{
    static FileSystemImpl instance;
    return &instance;
}

ph::string FileSystem::ResolvePath(const ph::string& name, bool absolute) const
{
    ph::string path = absolute ? name : m_basePath + name;
    ToForwardSlashes(path);
    if (path.empty() || PathExists(path))
        return path;
    return ResolveCase(path);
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
