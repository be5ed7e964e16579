#pragma once
// Scope-bound pool that takes over references handed out by factories and
// releases them when the scope ends.
#include "foundation/RefCounter.h"

#include <cstddef>
#include <vector>

namespace ph
{

class AutoreleasePool
{
public:
    AutoreleasePool();
    virtual ~AutoreleasePool();

    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    // Appends without retaining: the caller's reference moves into the pool.
    void Add(RefCounter* object) { m_objects.push_back(object); }

    size_t GetCount() const { return m_objects.size(); }

    // The innermost open pool, or null when none is open.
    static AutoreleasePool* Current();

    // References autoreleased while no pool was open; kept until exit.
    static size_t ParkedCount();

private:
    std::vector<RefCounter*> m_objects;
};

} // namespace ph
