/*
 * Adds one mounted zip archive to the disk file system. Mounting stores the handle and password,
 * and OpenInput then copies entries into memory readers until the archive is unmounted.
 */
#include "foundation/FileSystemImpl.h"

#include "foundation/Log.h"
#include "foundation/MemoryReader.h"
#include "foundation/StringHelpers.h"
#include "foundation/ZipArchive.h"

namespace ph
{

FileSystemImpl::~FileSystemImpl()
{
    UnmountArchive();
}

IInputStream* FileSystemImpl::OpenInput(const ph::string& name, bool absolute)
{
    if (!m_archive)
        return FileSystem::OpenInput(name, absolute);
    Data<char>* data = ReadZipEntry(m_archive, name, m_password);
    if (!data)
        return nullptr;
    MemoryReader* reader = new MemoryReader(data);
    data->Release();
    return reader;
}

bool FileSystemImpl::MountArchive(const ph::string& name, const ph::string& password, bool nested)
{
    // Unmounting comes first, so a failed mount leaves no archive and input goes back to the disk.
    UnmountArchive();
    m_password = password;
    const ph::string path = ResolvePath(name, false);
    unzFile archive = unzOpen64(path.c_str());
    if (archive && nested)
    {
        ph::string outerPassword = password;
        // With the password "abc", the outer entry is read with "cba" and the inner archive's
        // entries with "abc".
        ReverseString(outerPassword);
        Data<char>* bytes = ReadZipEntry(archive, name, outerPassword);
        unzClose(archive);
        archive = bytes ? OpenZipFromMemory(bytes) : nullptr;
        if (bytes)
            bytes->Release();
    }
    m_archive = archive;
    if (!m_archive)
        LOG(0) << "cannot mount archive " << name;
    return IsArchiveMounted();
}

void FileSystemImpl::UnmountArchive()
{
    if (!m_archive)
        return;
    unzCloseCurrentFile(m_archive);
    unzClose(m_archive);
    // The null handle makes a repeated unmount, such as the destructor's, do nothing.
    m_archive = nullptr;
}

} // namespace ph
