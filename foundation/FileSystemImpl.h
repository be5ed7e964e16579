#pragma once
// The file system object the process uses: the disk, plus one mounted zip
// archive from which every input stream is then read.
#include "foundation/FileSystem.h"

#include <unzip.h>

namespace ph
{

class FileSystemImpl : public FileSystem
{
public:
    FileSystemImpl() : m_archive(nullptr) {}
    ~FileSystemImpl() override;

    IInputStream* OpenInput(const ph::string& name, bool absolute = false) override;
    // The archive is the base folder joined with the name. Nested: the archive
    // is the entry of that same name inside it, read with the password
    // reversed; the mounted archive then reads its entries with the password
    // as given. A second mount replaces the first.
    bool MountArchive(const ph::string& name, const ph::string& password, bool nested) override;
    bool IsArchiveMounted() override { return m_archive != nullptr; }
    void UnmountArchive() override;

private:
    unzFile m_archive;
    ph::string m_password;
};

} // namespace ph
