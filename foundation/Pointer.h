#pragma once
// Intrusive smart pointer over ph::RefCounter objects.
#include "foundation/RefCounter.h"

namespace ph
{

// Tag for the adopting constructor: the pointer takes over a reference the
// caller already owns instead of retaining.
struct AdoptRef
{
};
constexpr AdoptRef Adopt{};

template <class T> class Pointer
{
public:
    typedef T element_type;

    Pointer() : m_ptr(nullptr) {}
    // Retaining form: the pointer takes a reference of its own.
    Pointer(T* p) : m_ptr(p)
    {
        if (m_ptr)
            m_ptr->Retain();
    }
    // Adopting form: the caller's reference moves into the pointer.
    Pointer(T* p, AdoptRef) : m_ptr(p) {}
    Pointer(const Pointer& other) : m_ptr(other.m_ptr)
    {
        if (m_ptr)
            m_ptr->Retain();
    }
    template <class U> Pointer(const Pointer<U>& other) : m_ptr(other.get())
    {
        if (m_ptr)
            m_ptr->Retain();
    }
    virtual ~Pointer()
    {
        if (m_ptr)
            m_ptr->Release();
        m_ptr = nullptr;
    }

    // Retains the new object before releasing the old one, so that assigning
    // the object already held is safe.
    Pointer& operator=(T* p)
    {
        if (p)
            p->Retain();
        if (m_ptr)
        {
            T* old = m_ptr;
            m_ptr = nullptr;
            old->Release();
        }
        m_ptr = p;
        return *this;
    }
    Pointer& operator=(const Pointer& other) { return *this = other.m_ptr; }

    // Gives up the held reference without releasing it; the caller owns it now.
    T* Detach()
    {
        T* p = m_ptr;
        m_ptr = nullptr;
        return p;
    }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    bool operator==(const T* p) const { return m_ptr == p; }
    bool operator!=(const T* p) const { return m_ptr != p; }

private:
    T* m_ptr;
};

// For binding libraries and generic code that look for a free get_pointer.
template <class T> T* get_pointer(const Pointer<T>& p)
{
    return p.get();
}

} // namespace ph
