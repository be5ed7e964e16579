/*
 * Reads a disk file through a C file handle, either piece by piece or as one cached block. The
 * size is measured once at opening, and GetData relies on it. Without an open file the methods
 * return zero, false or null, except IsEOF, which returns true.
 */
#include "foundation/FileReader.h"

#include <climits>
#include <cstdlib>

namespace ph
{

FileReader::FileReader(const ph::string& path) : m_file(nullptr), m_size(0), m_content(nullptr)
{
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file)
        return;
    if (std::fseek(m_file, 0, SEEK_END) == 0)
    {
        const long size = std::ftell(m_file);
        // An empty, unmeasurable or too large file gets size 0, for which GetData returns null.
        m_size = (size > 0 && size < INT_MAX) ? static_cast<int>(size) : 0;
    }
    std::fseek(m_file, 0, SEEK_SET);
}

FileReader::~FileReader()
{
    std::free(m_content);
    if (m_file)
        std::fclose(m_file);
}

unsigned FileReader::Read(void* buffer, unsigned count)
{
    if (!m_file || count == 0)
        return 0;
    const long before = std::ftell(m_file);
    std::fread(buffer, count, 1, m_file);
    // fread is asked for one item of count bytes and would report a short read as 0, so the
    // position gives the number: asking for 10 with 4 left returns 4.
    const long after = std::ftell(m_file);
    return after > before ? static_cast<unsigned>(after - before) : 0;
}

bool FileReader::Seek(int position)
{
    return m_file && std::fseek(m_file, position, SEEK_SET) == 0;
}

const void* FileReader::GetData()
{
    if (m_content)
        return m_content;
    if (!m_file || m_size <= 0)
        return nullptr;
    // One byte more than the size, zeroed, so that text users always find a terminator.
    char* block = static_cast<char*>(std::malloc(static_cast<size_t>(m_size) + 1));
    if (!block)
        return nullptr;
    const long position = std::ftell(m_file);
    if (position != 0)
        std::fseek(m_file, 0, SEEK_SET);
    const size_t got = std::fread(block, 1, static_cast<size_t>(m_size), m_file);
    // Loading the block must not disturb a caller that is reading in sequence.
    std::fseek(m_file, position, SEEK_SET);
    if (got != static_cast<size_t>(m_size))
    {
        std::free(block);
        return nullptr;
    }
    block[m_size] = 0;
    m_content = block;
    return m_content;
}

int FileReader::Tell()
{
    return m_file ? static_cast<int>(std::ftell(m_file)) : 0;
}

bool FileReader::IsEOF()
{
    // Turns true after a read has run past the end, not on reaching it; a successful seek clears
    // it.
    return !m_file || std::feof(m_file) != 0;
}

} // namespace ph
