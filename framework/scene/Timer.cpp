#include "framework/scene/Timer.h"

namespace wf
{

Timer::Timer() : m_cyclic(false), m_period(0.0f), m_timeToFire(0.0f) {}

Timer::Timer(Invocation* invocation, float delay)
    : m_cyclic(false), m_period(delay), m_timeToFire(delay), m_invocation(invocation)
{
}

Timer::Timer(InvocationArg<Timer*>* echoInvocation, float delay)
    : m_cyclic(false), m_period(delay), m_timeToFire(delay), m_echoInvocation(echoInvocation)
{
}

Timer::~Timer() {}

void Timer::SetTimeToFire(float seconds)
{
    m_period = seconds;
    m_timeToFire = seconds;
}

bool Timer::Update(float dt)
{
    m_timeToFire -= dt;
    // Written so that a countdown that is not a number never fires.
    if (!(m_timeToFire <= 0.0f))
        return !m_dead;

    // A callback may drop the last outside reference to this timer (a script
    // may release it); it stays alive until this update is over.
    ph::Pointer<Timer> self(this);
    Fire();
    if (!m_cyclic)
        return false;
    // One firing per update: an overshoot past the period is carried over, so
    // a long frame is caught up over the next ones instead of all at once. A
    // callback that set the time anew is re-armed on top of it as well.
    m_timeToFire += m_period;
    return !m_dead;
}

void Timer::Fire()
{
    // Held for the calls: a callback may replace the timer's invocations.
    const ph::Pointer<Invocation> invocation(m_invocation);
    const ph::Pointer<InvocationArg<Timer*>> echo(m_echoInvocation);
    if (invocation)
        invocation->Invoke();
    if (echo)
        echo->Invoke(this);
}

} // namespace wf
