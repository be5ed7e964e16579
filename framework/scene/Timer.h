#pragma once
// A leaf of the scene tree that calls an invocation after a delay, once or
// every period. It counts down only while an updated, unpaused parent reaches
// it in its update pass. A one-shot timer that has fired reports itself
// finished, so its parent drops it (the parent's reference goes to the current
// autorelease pool).
//
// A cyclic timer fires at most once per update: an overshoot longer than a
// period is carried over, and the timer catches up one firing per update.
#include "foundation/Pointer.h"
#include "framework/scene/Object.h"
#include "framework/script/Invocation.h"

namespace wf
{

class Timer : public Object
{
public:
    // Not cyclic, no delay and no invocation: the caller sets them.
    Timer();
    // Both retain the invocation; the period and the countdown start at delay.
    Timer(Invocation* invocation, float delay);
    Timer(InvocationArg<Timer*>* echoInvocation, float delay);
    ~Timer() override;

    bool Update(float dt) override;

    // Sets the period and restarts the countdown from it. Called by a callback
    // of a cyclic timer, the firing still re-arms by the period on top, so the
    // next firing comes after twice the new value.
    void SetTimeToFire(float seconds);
    // The period, however much of it has run.
    float GetTimeToFire() const { return m_period; }
    // What is left of the countdown; zero or less once due.
    float GetTimeLeft() const { return m_timeToFire; }

    bool IsCyclic() const { return m_cyclic; }
    void SetCyclic(bool cyclic) { m_cyclic = cyclic; }

    Invocation* GetInvocation() const { return m_invocation.get(); }
    void SetInvocation(Invocation* invocation) { m_invocation = invocation; }
    // Called with the timer itself when it fires, after the plain invocation.
    InvocationArg<Timer*>* GetEchoInvocation() const { return m_echoInvocation.get(); }
    void SetEchoInvocation(InvocationArg<Timer*>* invocation) { m_echoInvocation = invocation; }

private:
    void Fire();

    bool m_cyclic;
    float m_period;
    float m_timeToFire;
    ph::Pointer<Invocation> m_invocation;
    ph::Pointer<InvocationArg<Timer*>> m_echoInvocation;
};

} // namespace wf
