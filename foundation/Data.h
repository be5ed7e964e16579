#pragma once
// Counted buffer of T whose size is fixed at construction.
#include "foundation/RefCounter.h"

#include <cstdlib>

namespace ph
{

template <class T> class Data : public RefCounter
{
public:
    enum
    {
        OwnsMemory = 1
    };

    // A failed or negative-size allocation leaves count 0 and no buffer, so that
    // readers that trust count never touch a null block.
    explicit Data(int count) : flags(OwnsMemory), count(0), buffer(nullptr)
    {
        if (count > 0 && static_cast<size_t>(count) <= static_cast<size_t>(-1) / sizeof(T))
        {
            buffer = static_cast<T*>(std::realloc(nullptr, static_cast<size_t>(count) * sizeof(T)));
            if (buffer)
                this->count = count;
        }
    }

    ~Data() override
    {
        if ((flags & OwnsMemory) && count != 0)
        {
            if (buffer)
                std::free(buffer);
            buffer = nullptr;
            count = 0;
        }
    }

    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    unsigned flags;
    int count;
    T* buffer;
};

} // namespace ph
