#pragma once
// Input stream over a counted memory block. Reads are all or nothing: asking
// for more than remains reads nothing and moves to the end.
#include "foundation/Data.h"
#include "foundation/IInputStream.h"
#include "foundation/Pointer.h"

#include <vector>

namespace ph
{

class MemoryReader : public IInputStream
{
public:
    // Retains the block for the reader's lifetime.
    explicit MemoryReader(Data<char>* data);

    unsigned Read(void* buffer, unsigned count) override;
    int GetSize() override;
    bool Seek(int position) override;
    const void* GetData() override;
    int Tell() override { return static_cast<int>(m_position); }
    bool IsEOF() override;

private:
    Pointer<Data<char>> m_data;
    unsigned m_position;
    // GetData's copy, one zero byte longer than the block, so that text parsers
    // always find a terminator (the block itself may end exactly at its size).
    std::vector<char> m_text;
};

} // namespace ph
