// This layer's own files: one on disk, and one over a copy of bytes in memory.

#include "platform/audiere/AudiereInternal.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace audiere
{

namespace
{

// Owns the FILE* it is given and closes it when the last reference goes. As an OwnFile it is read
// directly by a sample source, without a memory copy.
class DiskFile : public OwnFile
{
public:
    explicit DiskFile(FILE* file) : m_file(file) {}
    ~DiskFile() override { std::fclose(m_file); }

    int read(void* buffer, int size) override
    {
        if (size <= 0)
            return 0;
        return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(size), m_file));
    }

    bool seek(int position, SeekMode mode) override
    {
        const int whence = mode == BEGIN ? SEEK_SET : mode == CURRENT ? SEEK_CUR : SEEK_END;
        return std::fseek(m_file, position, whence) == 0;
    }

    int tell() override
    {
        const long at = std::ftell(m_file);
        // The interface carries an int, so a position past INT_MAX is reported as -1, just like a
        // failed ftell.
        return at < 0 || at > INT_MAX ? -1 : static_cast<int>(at);
    }

private:
    FILE* m_file;
};

// Keeps its own copy of the bytes, so the caller's buffer may go once it is built. m_position
// stays within 0 and the size.
class MemoryFile : public OwnFile
{
public:
    MemoryFile(const void* buffer, int size)
        : m_bytes(static_cast<const unsigned char*>(buffer), static_cast<const unsigned char*>(buffer) + size)
    {
    }
    explicit MemoryFile(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) {}

    int read(void* buffer, int size) override
    {
        const int64_t left = static_cast<int64_t>(m_bytes.size()) - m_position;
        // Cut to what is left: asking for 100 bytes with 30 left gives 30. At the end, or for a
        // negative size, n is not positive and nothing is copied.
        const int n = static_cast<int>(size < left ? size : left);
        if (n <= 0)
            return 0;
        std::memcpy(buffer, m_bytes.data() + m_position, static_cast<size_t>(n));
        m_position += n;
        return n;
    }

    bool seek(int position, SeekMode mode) override
    {
        const int64_t base = mode == BEGIN     ? 0
                             : mode == CURRENT ? m_position
                                               : static_cast<int64_t>(m_bytes.size());
        const int64_t to = base + position;
        // The size itself is allowed, so that seek(0, END) followed by tell() gives the length. In
        // a 100-byte file, END with -10 lands on 90, while END with 1 is refused and leaves the
        // position alone.
        if (to < 0 || to > static_cast<int64_t>(m_bytes.size()))
            return false;
        m_position = to;
        return true;
    }

    int tell() override { return static_cast<int>(m_position); }

private:
    std::vector<unsigned char> m_bytes;
    int64_t m_position = 0;
};

// Beyond this a caller's reader is not copied: no sound file of a game comes near it.
constexpr int64_t kMaxCopiedFileBytes = int64_t(512) << 20;

} // namespace

File* OpenDiskFile(const char* filename)
{
    if (!filename || !*filename)
        return nullptr;
    FILE* file = std::fopen(filename, "rb");
    return file ? new DiskFile(file) : nullptr;
}

// The caller's own reader is read through here, on the caller's thread, so that a
// streamed sound never calls it from the audio thread.
File* CopyToMemory(File* file)
{
    if (!file || !file->seek(0, BEGIN))
        return nullptr;
    std::vector<unsigned char> bytes;
    unsigned char chunk[16384];
    for (;;)
    {
        const int n = file->read(chunk, sizeof chunk);
        // A count larger than the chunk would make the insert below read past the array, so it
        // ends the copy as 0 or a negative count does.
        if (n <= 0 || n > static_cast<int>(sizeof chunk))
            break;
        // Checked before the insert, so the copy never grows past the limit.
        if (static_cast<int64_t>(bytes.size()) + n > kMaxCopiedFileBytes)
            return nullptr;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return new MemoryFile(std::move(bytes));
}

File* AdrCreateMemoryFile(const void* buffer, int size)
{
    // A null buffer is accepted only with size 0, which gives an empty file.
    if (size < 0 || (size > 0 && !buffer))
        return nullptr;
    return new MemoryFile(buffer, size);
}

} // namespace audiere
