#pragma once
// Output stream to a file on disk. The bytes go to a temporary file beside the
// target, which replaces the target only when the writer is destroyed: a program
// that dies mid-write leaves the previous file intact.
#include "foundation/IOutputStream.h"
#include "foundation/String.h"

#include <cstdio>

namespace ph
{

class FileWriter : public IOutputStream
{
public:
    explicit FileWriter(const ph::string& path);
    // Appends the CRC-32 trailer when the checksum flag is set, then puts the
    // file in place.
    ~FileWriter() override;

    bool IsOpen() const { return m_file != nullptr; }

    int Write(const void* buffer, unsigned count) override;
    bool Seek(int offset) override;

    // Set by the profile serializer right after the file system opened the writer.
    void SetChecksum(bool on) { m_checksum = on; }
    bool HasChecksum() const { return m_checksum; }

private:
    void AppendTrailer();

    bool m_checksum;
    FILE* m_file;
    ph::string m_path;
    ph::string m_tempPath;
};

} // namespace ph
