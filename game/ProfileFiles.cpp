#include "game/ProfileFiles.h"

#include "foundation/EngineContext.h"
#include "foundation/FileSystem.h"
#include "foundation/FileWriter.h"
#include "foundation/Log.h"
#include "framework/shell/ApplicationWin32.h"

namespace
{

// The writer handed out for a refused name: the script's writes go nowhere,
// as they do for a file that cannot be created.
class DiscardingOutputStream : public ph::IOutputStream
{
public:
    int Write(const void*, unsigned) override { return 0; }
    bool Seek(int) override { return false; }
};

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Names are resolved as on Windows: both slashes separate, and a drive or a
// stream name comes after a ':'.
bool StaysInsideFolder(const ph::string& name)
{
    if (name.empty() || IsSeparator(name[0]))
        return false;
    if (name.find(':') != ph::string::npos || name.find('\0') != ph::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end]))
            ++end;
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

ph::string ProfileFolder()
{
    return EngineContext::shell ? EngineContext::shell->GetUserDataPath() : ph::string();
}

ph::string ProfilePath(const ph::string& name)
{
    if (!StaysInsideFolder(name))
    {
        LOG(0) << "Profile name refused, it must stay inside the per-user folder: " << name.c_str();
        return ph::string();
    }
    const ph::string folder = ProfileFolder();
    if (folder.empty())
    {
        // Never fall back to the working folder: profiles would land wherever
        // the game happened to be started from.
        LOG(0) << "No per-user folder for the profile file " << name;
        return ph::string();
    }
    return folder + name;
}

ph::IOutputStream* CreateProfileSerializer(const ph::string& name)
{
    const ph::string path = ProfilePath(name);
    if (path.empty())
        return new DiscardingOutputStream();
    ph::IOutputStream* stream = ph::FileSystem::Instance()->OpenOutput(path, true);
    if (ph::FileWriter* writer = dynamic_cast<ph::FileWriter*>(stream))
    {
        writer->SetChecksum(true);
        if (!writer->IsOpen())
            LOG(0) << "Cannot create the profile file " << path;
    }
    return stream;
}

ph::IInputStream* CreateProfileDeserializer(const ph::string& name)
{
    const ph::string path = ProfilePath(name);
    if (path.empty())
        return nullptr;
    // The disk's reader, not the mounted archive's: profiles are the player's
    // files even when the game's own data come from an archive.
    return ph::FileSystem::Instance()->ph::FileSystem::OpenInput(path, true);
}

void DeleteProfileFile(const ph::string& name)
{
    const ph::string path = ProfilePath(name);
    if (path.empty())
        return;
    ph::FileSystem::Instance()->Remove(path, true);
    // A save killed before its rename leaves its temporary file behind.
    ph::FileSystem::Instance()->Remove(path + ".tmp", true);
}
