#pragma once
// The process-wide file system: names resolve against a base folder, and one
// zip archive can be mounted so that every input stream is read from it.
#include "foundation/IInputStream.h"
#include "foundation/IOutputStream.h"
#include "foundation/String.h"

namespace ph
{

class FileSystem
{
public:
    virtual ~FileSystem() {}

    static FileSystem* Instance();

    // Regular files only: a folder is never a file here.
    virtual bool Exists(const ph::string& name, bool absolute = false);
    virtual void Remove(const ph::string& name, bool absolute = false);
    // A new reader carrying the caller's reference, or null ("file not found" is logged).
    virtual IInputStream* OpenInput(const ph::string& name, bool absolute = false);
    // A new writer carrying the caller's reference, also when the file cannot be
    // created (its writes then report 0 bytes).
    virtual IOutputStream* OpenOutput(const ph::string& name, bool absolute = false);
    virtual bool MountArchive(const ph::string& name, const ph::string& password, bool nested);
    virtual bool IsArchiveMounted() { return false; }
    virtual void UnmountArchive() {}

    // The on-disk path a name stands for: the base folder joined with the name
    // (nothing inserted between them) unless absolute. Names are matched as on
    // Windows, where the data is made: '\' separates like '/', and a component
    // that does not exist as written is looked up ignoring letter case. A path
    // that exists as written is returned without reading any folder. Every file
    // opener of the engine goes through it.
    ph::string ResolvePath(const ph::string& name, bool absolute = false) const;

    const ph::string& GetBasePath() const { return m_basePath; }
    void SetBasePath(const ph::string& path) { m_basePath = path; }

protected:
    FileSystem() {}

private:
    ph::string m_basePath;
};

} // namespace ph
