/*
 * Combines sequential reads with whole-file access over one handle, which the reader owns and
 * closes.
 */
#pragma once
// Input stream over a file on disk.
#include "foundation/IInputStream.h"
#include "foundation/String.h"

#include <cstdio>

namespace ph
{

class FileReader : public IInputStream
{
public:
    explicit FileReader(const ph::string& path);
    ~FileReader() override;

    bool IsOpen() const { return m_file != nullptr; }

    unsigned Read(void* buffer, unsigned count) override;
    int GetSize() override { return m_size; }
    bool Seek(int position) override;
    const void* GetData() override;
    int Tell() override;
    bool IsEOF() override;

private:
    FILE* m_file;
    int m_size;
    // Null until GetData first succeeds, then m_size + 1 bytes kept until destruction, so returned
    // pointers die with the reader.
    char* m_content;
};

} // namespace ph
