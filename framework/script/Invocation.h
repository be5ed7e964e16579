#pragma once
// Counted callables: whatever must be called later (a timer's callback, a
// button's action, an event listener, an animator's setter) is kept as one.
//
// The member-function forms do not retain their target: whoever holds such an
// invocation must drop it before the target dies, or die with the target.
#include "foundation/RefCounter.h"

namespace wf
{

class Element;

class Invocation : public ph::RefCounter
{
public:
    virtual ~Invocation() {}
    // The engine object a member-function form is bound to; null otherwise.
    // The notification centre compares it when it removes observers.
    virtual void* GetTarget() const { return nullptr; }
    virtual void Invoke() {}
};

template <class T> class InvocationArg : public ph::RefCounter
{
public:
    virtual ~InvocationArg() {}
    virtual void* GetTarget() const { return nullptr; }
    virtual void Invoke(T) {}
};

template <class C> class InvocationImplVoid : public Invocation
{
public:
    typedef void (C::*Function)();

    InvocationImplVoid(C* target, Function function) : m_target(target), m_function(function) {}

    void* GetTarget() const override { return m_target; }

    void Invoke() override
    {
        if (m_target && m_function)
            (m_target->*m_function)();
    }

private:
    C* m_target;
    Function m_function;
};

template <class C, class T> class InvocationImplArg : public InvocationArg<T>
{
public:
    typedef void (C::*Function)(T);

    InvocationImplArg(C* target, Function function) : m_target(target), m_function(function) {}

    void* GetTarget() const override { return m_target; }

    void Invoke(T arg) override
    {
        if (m_target && m_function)
            (m_target->*m_function)(arg);
    }

private:
    C* m_target;
    Function m_function;
};

// Both makers hand the new invocation's creation reference to the current
// autorelease pool: the caller stores it in a holder before the pool ends.
InvocationImplVoid<Element>* MakeInvocation(Element* target, void (Element::*function)());
InvocationImplArg<Element, float>* MakeInvocationArg(Element* target, void (Element::*function)(float));

} // namespace wf
