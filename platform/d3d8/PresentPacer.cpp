#include "platform/d3d8/PresentPacer.h"

#include <chrono>
#include <thread>

namespace d3d8
{
namespace
{

class SteadyClock final : public PacingClock
{
public:
    double NowMs() override
    {
        return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
    }

    void SleepUntilMs(double when) override
    {
        const Clock::time_point until(
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(when)));
        // A sleep that ends early (a signal) is taken up again.
        while (Clock::now() < until)
            std::this_thread::sleep_until(until);
    }

private:
    using Clock = std::chrono::steady_clock;
};

} // namespace

PacingClock& SteadyPacingClock()
{
    static SteadyClock clock;
    return clock;
}

void PresentPacer::Configure(bool vsync, double periodMs, bool swapMayWait)
{
    m_vsync = vsync;
    m_periodMs = periodMs;
    m_swapMayWait = swapMayWait;
    m_driverWaits = false;
    m_swapsWithoutWait = 0;
    m_presented = false;
    m_paced = false;
}

void PresentPacer::Present(const std::function<void()>& swap)
{
    if (!m_vsync)
    {
        swap();
        return;
    }
    const double swapStart = m_clock.NowMs();
    swap();
    const double swapEnd = m_clock.NowMs();
    if (m_swapMayWait && m_presented)
        Judge(m_lastPresent, swapStart, swapEnd);
    if (m_driverWaits)
        m_paced = false;
    else
        Pace(swapEnd);
    m_presented = true;
    m_lastPresent = m_clock.NowMs();
}

// A swap that took half or more of what was left of the period after the
// frame's work waited for the display. One such swap is enough: the driver
// keeps the pace from then on, until a second's worth of swaps in a row has
// not waited (a frame whose work took most of a period says nothing either
// way).
void PresentPacer::Judge(double frameStart, double swapStart, double swapEnd)
{
    const double left = m_periodMs - (swapStart - frameStart);
    if (left < m_periodMs / 4)
        return;
    if (swapEnd - swapStart >= left / 2)
    {
        m_driverWaits = true;
        m_swapsWithoutWait = 0;
    }
    else if (m_driverWaits && ++m_swapsWithoutWait * m_periodMs >= 1000.0)
    {
        m_driverWaits = false;
    }
}

// Waits for the deadline of the next frame, a whole refresh period after the
// last one's: never short of it, and a frame that came late is made up by a
// shorter wait after it, so that frames follow at the display's rate on the
// whole. A frame later than a period starts the pace again from its own end.
void PresentPacer::Pace(double now)
{
    if (!m_paced || now >= m_deadline + m_periodMs)
    {
        m_paced = true;
        m_deadline = now + m_periodMs;
        return;
    }
    m_clock.SleepUntilMs(m_deadline);
    m_deadline += m_periodMs;
}

} // namespace d3d8
