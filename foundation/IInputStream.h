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
};

} // namespace ph
