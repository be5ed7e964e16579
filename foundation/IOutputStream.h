#pragma once
// Writable byte stream.
#include "foundation/RefCounter.h"

namespace ph
{

class IOutputStream : public RefCounter
{
public:
    // Writes count bytes; returns count when the whole block was written, else 0.
    virtual int Write(const void* buffer, unsigned count) = 0;
    // Moves relative to the current position.
    virtual bool Seek(int offset) = 0;
};

} // namespace ph
