/*
 * Serves bytes out of a retained block through one read position, which Read and Seek move and
 * IsEOF compares with the size. GetData ignores that position and hands out a zero-terminated copy
 * of the whole block.
 */
#include "foundation/MemoryReader.h"

#include <cstring>

namespace ph
{

MemoryReader::MemoryReader(Data<char>* data) : m_data(data), m_position(0) {}

int MemoryReader::GetSize()
{
    return m_data ? m_data->count : 0;
}

unsigned MemoryReader::Read(void* buffer, unsigned count)
{
    const unsigned size = static_cast<unsigned>(GetSize());
    // Compared against what remains, so that a huge count cannot wrap around.
    if (count > size - m_position)
    {
        // With 2 of 10 bytes left, a request for 4 copies nothing and leaves the position at 10,
        // so IsEOF turns true.
        m_position = size;
        return 0;
    }
    if (count > 0)
        std::memcpy(buffer, m_data->buffer + m_position, count);
    m_position += count;
    return count;
}

bool MemoryReader::Seek(int position)
{
    if (position < 0 || position > GetSize())
        return false;
    m_position = static_cast<unsigned>(position);
    return true;
}

const void* MemoryReader::GetData()
{
    const int size = GetSize();
    if (size <= 0 || !m_data->buffer)
        return nullptr;
    // The copy is made once; later calls return the same pointer.
    if (m_text.empty())
    {
        m_text.assign(m_data->buffer, m_data->buffer + size);
        m_text.push_back(0);
    }
    return m_text.data();
}

bool MemoryReader::IsEOF()
{
    return m_position >= static_cast<unsigned>(GetSize());
}

} // namespace ph
