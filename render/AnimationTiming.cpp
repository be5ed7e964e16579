/*
 * Turns elapsed time into frame numbers, and frame numbers into texture cells, keeping no state of
 * its own. StepAnimation updates the time, direction and playing flag in the caller's state but
 * only returns the frame. The caller has to wrap that frame and put it in state.frame before the
 * next call, since the end tests count from a frame within range.
 */
#include "render/AnimationTiming.h"

#include <cmath>

namespace pr
{
namespace
{

// Only modes 0 to 3 have an end rule that stops; every other mode steps on
// forever. Modes 6 and 7 turn at both ends, the rest wrap around.
bool NeverStops(int mode)
{
    return mode < 0 || mode > 3;
}

// Steps after which a mode that never stops shows the same frames again.
int CycleSteps(int mode, int frameCount)
{
    // The end frames show once per round: 4 frames run 0 1 2 3 2 1, so 6 steps.
    if (mode == 6 || mode == 7)
        return frameCount > 2 ? 2 * (frameCount - 1) : 2;
    return frameCount;
}

} // namespace

int StepAnimation(int mode, int frameCount, float frameTime, float dt, AnimationPlayState& state)
{
    int f = state.frame;
    if (!state.playing)
        return f;
    // Adding a NaN or infinite dt would spoil the stored time for later calls too.
    if (std::isfinite(dt))
        state.time += dt;
    if (!(frameTime > 0.0f) || !std::isfinite(frameTime) || !std::isfinite(state.time))
        return f;
    if (frameCount < 1)
        frameCount = 1;

    if (NeverStops(mode))
    {
        // With 4 looping frames of 0.5 s the cycle is 2 s, so a time of 5.2 becomes 1.2: two
        // steps, and 0.2 carried to the next call.
        const double cycle = static_cast<double>(CycleSteps(mode, frameCount)) * frameTime;
        if (state.time >= cycle)
            state.time = static_cast<float>(std::fmod(static_cast<double>(state.time), cycle));
    }

    while (frameTime <= state.time)
    {
        state.time -= frameTime;
        if (f + state.direction == frameCount)
        {
            if (mode == 2 || mode == 6 || mode == 7)
                state.direction = -state.direction;
            else if (mode == 0 || mode == 3)
            {
                // Stopping leaves f on the end frame, because the break skips the step below.
                state.playing = false;
                break;
            }
        }
        else if (f + state.direction < 0)
        {
            if (mode == 3 || mode == 6 || mode == 7)
                state.direction = -state.direction;
            else if (mode == 1 || mode == 2)
            {
                state.playing = false;
                break;
            }
        }
        f += state.direction;
    }
    return f;
}

int WrapFrame(int n, int frameCount)
{
    if (frameCount < 1)
        return 0;
    n %= frameCount;
    // The remainder keeps the sign of n: -1 % 4 is -1, which becomes 3.
    if (n < 0)
        n += frameCount;
    return n;
}

void FrameCell(int frame, float imageWidth, float frameWidth, int& column, int& row)
{
    column = 0;
    row = 0;
    // The negated comparisons also catch NaN, and the upper limits keep the casts below within
    // int.
    if (!(frameWidth >= 1.0f) || !(imageWidth >= 1.0f) || frameWidth > 1.0e9f || imageWidth > 1.0e9f)
        return;
    const int columns = static_cast<int>(imageWidth) / static_cast<int>(frameWidth);
    if (columns < 1)
        return;
    column = frame % columns;
    row = frame / columns;
}

} // namespace pr
