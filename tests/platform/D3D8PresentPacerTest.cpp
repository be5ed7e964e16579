// Present's pace against a simulated display: a minute of frames, each with
// some work of its own, then a swap that either waits for the display's next
// refresh or returns at once.
#include "platform/d3d8/PresentPacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace
{

class SimulatedClock final : public d3d8::PacingClock
{
public:
    double NowMs() override { return now; }
    // A sleep ends a little late, as the machine's do.
    void SleepUntilMs(double when) override
    {
        if (when > now)
            now = when + kOversleepMs;
    }

    static constexpr double kOversleepMs = 0.08;
    double now = 1000.0;
};

struct Display
{
    double hz;      // what the display really refreshes at
    int reportedHz; // the whole number the window system tells
    bool swapWaits; // the driver's swap waits for the next refresh
};

struct Minute
{
    int frames = 0;
    // Refreshes at which the display had no new frame to show although the
    // work of every frame fits well within a period.
    int missedRefreshes = 0;
};

// Work of 10 % to 80 % of a refresh period per frame, in a fixed sequence.
Minute RunMinute(const Display& display, bool swapMayWait)
{
    SimulatedClock clock;
    d3d8::PresentPacer pacer(clock);
    const double period = 1000.0 / display.hz;
    pacer.Configure(true, 1000.0 / display.reportedHz, swapMayWait);
    uint32_t seed = 2027;
    Minute minute;
    long lastRefresh = -1;
    const double end = clock.now + 60000.0;
    while (clock.now < end)
    {
        seed = seed * 1664525u + 1013904223u;
        clock.now += period * (0.1 + 0.7 * (seed >> 8) / double(1u << 24));
        pacer.Present(
            [&]
            {
                if (!display.swapWaits)
                {
                    clock.now += 0.2;
                    return;
                }
                // Shown at the first refresh after the swap was asked for.
                const long refresh = static_cast<long>(std::floor(clock.now / period)) + 1;
                clock.now = refresh * period;
                if (lastRefresh >= 0 && refresh > lastRefresh + 1)
                    minute.missedRefreshes += static_cast<int>(refresh - lastRefresh - 1);
                lastRefresh = refresh;
            });
        ++minute.frames;
    }
    return minute;
}

TEST(D3D8PresentPacer, SwapThatWaitsForTheDisplayMissesNoRefresh)
{
    for (const Display& d : {Display{59.94, 60, true}, Display{60.05, 60, true}, Display{144.0, 144, true},
                             Display{144.1, 144, true}})
    {
        const Minute m = RunMinute(d, true);
        EXPECT_EQ(0, m.missedRefreshes) << d.hz << " Hz";
        EXPECT_NEAR(60.0 * d.hz, m.frames, 2) << d.hz << " Hz";
    }
}

TEST(D3D8PresentPacer, SwapThatNeverWaitsKeepsTheRefreshRate)
{
    // Whether or not the driver could wait: a swap that does not is paced.
    for (const Display& d : {Display{60.0, 60, false}, Display{144.0, 144, false}})
        for (bool swapMayWait : {true, false})
        {
            const Minute m = RunMinute(d, swapMayWait);
            EXPECT_NEAR(60.0 * d.hz, m.frames, 0.01 * 60.0 * d.hz) << d.hz << " Hz, may wait " << swapMayWait;
        }
}

TEST(D3D8PresentPacer, WithoutVerticalSyncFramesAreNotHeldBack)
{
    SimulatedClock clock;
    d3d8::PresentPacer pacer(clock);
    pacer.Configure(false, 1000.0 / 60.0, true);
    const double start = clock.now;
    for (int i = 0; i < 100; ++i)
        pacer.Present([&] { clock.now += 1.0; });
    EXPECT_DOUBLE_EQ(start + 100.0, clock.now);
}

} // namespace
