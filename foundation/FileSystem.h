#pragma once
// The process-wide file system: names resolve against a base folder.
#include "foundation/IInputStream.h"
#include "foundation/String.h"

namespace ph
{

class FileSystem
{
public:
    virtual ~FileSystem() {}

    static FileSystem* Instance();

    virtual bool Exists(const ph::string& name, bool absolute = false);
    virtual void Remove(const ph::string& name, bool absolute = false);
    // A new reader carrying the caller's reference, or null ("file not found" is logged).
    virtual IInputStream* OpenInput(const ph::string& name, bool absolute = false);
    virtual bool IsArchiveMounted() { return false; }

    // The on-disk path a name stands for: the base folder joined with the name
    // unless absolute. Every file opener of the engine goes through it.
    ph::string ResolvePath(const ph::string& name, bool absolute = false) const;

    const ph::string& GetBasePath() const { return m_basePath; }
    void SetBasePath(const ph::string& path) { m_basePath = path; }

protected:
    FileSystem() {}

private:
    ph::string m_basePath;
};

} // namespace ph
