#include "foundation/AutoreleasePool.h"

#include "foundation/Log.h"

#include <deque>

namespace ph
{
namespace
{

struct PoolState
{
    std::deque<AutoreleasePool*> stack;
    AutoreleasePool* current = nullptr;
};

PoolState& State()
{
    static PoolState state;
    return state;
}

// References autoreleased with no pool open. They are never released: doing so
// at once would delete what the caller is about to return, and releasing them
// during static destruction could run destructors after what they depend on.
std::vector<RefCounter*>& Parked()
{
    static std::vector<RefCounter*>* parked = new std::vector<RefCounter*>();
    return *parked;
}

} // namespace

AutoreleasePool::AutoreleasePool()
{
    PoolState& s = State();
    s.stack.push_back(this);
    s.current = this;
}

AutoreleasePool::~AutoreleasePool()
{
    // Pop first, so that objects autoreleased by the destructors below land in
    // the enclosing pool and never in the list being drained.
    PoolState& s = State();
    if (!s.stack.empty())
    {
        s.stack.pop_back();
        s.current = s.stack.empty() ? nullptr : s.stack.back();
    }
    const size_t count = m_objects.size();
    for (size_t i = 0; i < count; ++i)
        m_objects[i]->Release();
    std::vector<RefCounter*>().swap(m_objects);
}

AutoreleasePool* AutoreleasePool::Current()
{
    return State().current;
}

size_t AutoreleasePool::ParkedCount()
{
    return Parked().size();
}

void RefCounter::Destroy()
{
    delete this;
}

RefCounter* RefCounter::Autorelease()
{
    AutoreleasePool* pool = AutoreleasePool::Current();
    if (pool)
    {
        pool->Add(this);
        return this;
    }
    // Once per log file.
    static int warnedInLog = 0;
    if (warnedInLog == 0 || warnedInLog != ph::LogStarts())
    {
        LOG(1) << "Autorelease with no autorelease pool open: the reference is kept until exit";
        warnedInLog = ph::LogStarts();
    }
    Parked().push_back(this);
    return this;
}

} // namespace ph
