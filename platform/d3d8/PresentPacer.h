#pragma once
// Keeps the frames that Present shows to the display's rate where vertical
// sync is asked for but the driver's swap does not wait for it (a virtual X
// server, the off-screen driver, a software rasteriser). Where the swap does
// wait, the driver keeps the pace and a wait of our own could only land just
// behind a refresh and cost the next one.
#include <functional>

namespace d3d8
{

// What the pacer reads the time from and sleeps on, in milliseconds.
class PacingClock
{
public:
    virtual ~PacingClock() = default;
    virtual double NowMs() = 0;
    // Returns at the time given or later.
    virtual void SleepUntilMs(double when) = 0;
};

// The steady clock of the machine.
PacingClock& SteadyPacingClock();

class PresentPacer
{
public:
    explicit PresentPacer(PacingClock& clock) : m_clock(clock) {}

    // Whether vertical sync is asked for, the refresh period of the display,
    // and whether the driver's swap can wait for a refresh at all. Starts the
    // pace again.
    void Configure(bool vsync, double periodMs, bool swapMayWait);
    // Runs the swap, then waits for the next frame's deadline unless
    // presenting needs no pace of its own.
    void Present(const std::function<void()>& swap);

private:
    void Pace(double now);
    // Judges from how long the swap took whether the driver waited.
    void Judge(double frameStart, double swapStart, double swapEnd);

    PacingClock& m_clock;
    bool m_vsync = false;
    bool m_swapMayWait = true;
    double m_periodMs = 1000.0 / 60.0;
    // The driver's swap was seen to wait, and how many swaps since have not.
    bool m_driverWaits = false;
    int m_swapsWithoutWait = 0;
    // When the last Present returned, and when the next frame is due while
    // the pacer keeps the pace.
    bool m_presented = false;
    double m_lastPresent = 0;
    bool m_paced = false;
    double m_deadline = 0;
};

} // namespace d3d8
