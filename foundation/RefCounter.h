#pragma once
// Base of every shared object: an intrusive, single-threaded reference count.

namespace ph
{

class RefCounter
{
public:
    // A new object starts with one reference, owned by its creator.
    RefCounter() : m_refCount(1) {}
    RefCounter(const RefCounter&) : m_refCount(1) {}
    RefCounter& operator=(const RefCounter&) { return *this; }
    virtual ~RefCounter() {}

    void Retain() { ++m_refCount; }

    void Release()
    {
        if (--m_refCount == 0)
            Destroy();
    }

    // Moves the caller's reference into the current autorelease pool (no retain).
    RefCounter* Autorelease();

    int GetRefCount() const { return m_refCount; }

private:
    // Out of line: the compiler then does not follow one release's delete into
    // the next release of the same object on paths it cannot rule out.
    void Destroy();

    int m_refCount;
};

} // namespace ph
