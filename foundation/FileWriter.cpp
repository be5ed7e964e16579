#include "foundation/FileWriter.h"

#include "foundation/Log.h"
#include "foundation/Streams.h"
#include "platform/win32/Win32Files.h"

#include <cstdint>
#include <vector>

namespace ph
{

FileWriter::FileWriter(const ph::string& path)
    : m_checksum(false), m_failed(false), m_file(nullptr), m_path(path), m_tempPath(path + ".tmp")
{
    // Readable as well, for the trailer pass that reads the whole file back.
    m_file = Win32CreateTemporaryFile(m_tempPath);
    if (!m_file)
        LOG(0) << "cannot save " << m_path << Win32SaveFailureDetail();
}

FileWriter::~FileWriter()
{
    if (!m_file)
        return;
    if (m_checksum && !m_failed && !AppendTrailer())
        m_failed = true;
    if (!Win32ReplaceFile(m_file, !m_failed, m_tempPath, m_path))
        LOG(0) << "cannot save " << m_path;
}

int FileWriter::Write(const void* buffer, unsigned count)
{
    if (!m_file || m_failed)
        return 0;
    if (count == 0)
        return 0;
    // A block that went only partly out leaves a hole in the file: nothing
    // written after it may be saved.
    if (std::fwrite(buffer, count, 1, m_file) != 1 || std::ferror(m_file))
    {
        m_failed = true;
        return 0;
    }
    return static_cast<int>(count);
}

bool FileWriter::Seek(int offset)
{
    if (!m_file || m_failed)
        return false;
    // Moving flushes what is buffered, so a failed write may show here.
    if (std::fseek(m_file, offset, SEEK_CUR) != 0)
    {
        m_failed = true;
        return false;
    }
    return true;
}

bool FileWriter::AppendTrailer()
{
    // The CRC covers the file as it stands, including bytes rewritten through
    // relative seeks, so it is computed from a read-back of the whole file.
    if (std::fseek(m_file, 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(m_file);
    if (size == 0)
        return true; // nothing written: an empty file without trailer
    if (size < 0 || size > INT32_MAX)
        return false;
    std::vector<char> bytes(static_cast<size_t>(size));
    if (std::fseek(m_file, 0, SEEK_SET) != 0 || std::fread(bytes.data(), bytes.size(), 1, m_file) != 1)
        return false;
    unsigned char trailer[4];
    StoreUInt32LE(Crc32(static_cast<int>(size), bytes.data()), trailer);
    return std::fseek(m_file, 0, SEEK_END) == 0 && std::fwrite(trailer, sizeof trailer, 1, m_file) == 1;
}

} // namespace ph
