#pragma once
// Readable byte stream.
#include "foundation/RefCounter.h"

namespace ph
{

class IInputStream : public RefCounter
{
public:
    // Copies up to count bytes; returns the number consumed.
    virtual unsigned Read(void* buffer, unsigned count) = 0;
    virtual int GetSize() = 0;
    // Absolute position from the start.
    virtual bool Seek(int position) = 0;
    // The whole content as one block, or null when unavailable.
    virtual const void* GetData() = 0;
    virtual int Tell() = 0;
    virtual bool IsEOF() = 0;

    // Whether the last 4 bytes hold the CRC-32 (little-endian) of every byte
    // before them. The read position is left where it was. An empty stream
    // passes; a stream of 1 to 3 bytes cannot hold a trailer and fails.
    bool testCheckSum();
};

} // namespace ph
