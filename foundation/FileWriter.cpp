#include "foundation/FileWriter.h"

#include "foundation/Log.h"
#include "foundation/Streams.h"
#include "platform/win32/Win32Files.h"

#include <cstdint>
#include <vector>

namespace ph
{

FileWriter::FileWriter(const ph::string& path)
    : m_checksum(false), m_file(nullptr), m_path(path), m_tempPath(path + ".tmp")
{
    // Readable as well, for the trailer pass that reads the whole file back.
    m_file = std::fopen(m_tempPath.c_str(), "w+b");
}

FileWriter::~FileWriter()
{
    if (!m_file)
        return;
    if (m_checksum)
        AppendTrailer();
    // On the disk before the rename, and the folder after it: a power loss
    // then leaves either the old file or the new one whole, never an empty one.
    const bool flushed = Win32FlushFileToDisk(m_file);
    const bool closed = std::fclose(m_file) == 0;
    if (!flushed || !closed || std::rename(m_tempPath.c_str(), m_path.c_str()) != 0)
    {
        std::remove(m_tempPath.c_str());
        LOG(0) << "cannot save " << m_path;
        return;
    }
    Win32FlushFolderToDisk(m_path);
}

int FileWriter::Write(const void* buffer, unsigned count)
{
    if (!m_file)
        return 0;
    if (count == 0)
        return 0;
    return std::fwrite(buffer, count, 1, m_file) == 1 ? static_cast<int>(count) : 0;
}

bool FileWriter::Seek(int offset)
{
    return m_file && std::fseek(m_file, offset, SEEK_CUR) == 0;
}

void FileWriter::AppendTrailer()
{
    // The CRC covers the file as it stands, including bytes rewritten through
    // relative seeks, so it is computed from a read-back of the whole file.
    if (std::fseek(m_file, 0, SEEK_END) != 0)
        return;
    const long size = std::ftell(m_file);
    if (size <= 0 || size > INT32_MAX)
        return;
    std::vector<char> bytes(static_cast<size_t>(size));
    if (std::fseek(m_file, 0, SEEK_SET) != 0 || std::fread(bytes.data(), bytes.size(), 1, m_file) != 1)
        return;
    unsigned char trailer[4];
    StoreUInt32LE(Crc32(static_cast<int>(size), bytes.data()), trailer);
    if (std::fseek(m_file, 0, SEEK_END) == 0)
        std::fwrite(trailer, sizeof trailer, 1, m_file);
}

} // namespace ph
