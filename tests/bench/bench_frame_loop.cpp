// The engine's frame loop against a bare SDL event-poll loop, per frame.
// Both run on a real (off-screen) SDL window with an empty frame and render
// function, and read the same millisecond clock, which here advances on every
// read so that neither loop waits: what is left is the loops' own cost.
#include "BenchReport.h"

#include "engine/ENG_Impl.h"
#include "platform/win32/Win32Messages.h"
#include "platform/win32/Win32Time.h"
#include "platform/win32/Win32Window.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace
{

class SteppingClock : public Win32Clock
{
public:
    DWORD Now() override { return ++now; }
    void Sleep(DWORD ms) override { now += ms; }
    DWORD now = 0;
};

const int kFramesPerRound = 100000;
const int kRounds = 41;

int framesLeft = 0;
volatile int renders = 0;

bool FrameFunc()
{
    return --framesLeft <= 0;
}

bool RenderFunc()
{
    renders = renders + 1;
    return false;
}

double NowNs()
{
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

double EngineRound(ENG* eng)
{
    framesLeft = kFramesPerRound;
    const double start = NowNs();
    eng->System_Start();
    return (NowNs() - start) / kFramesPerRound;
}

// What any SDL program does per frame: drain the events, read the clock,
// call the frame and render functions.
double BareRound()
{
    framesLeft = kFramesPerRound;
    bool (*frame)() = &FrameFunc;
    bool (*render)() = &RenderFunc;
    DWORD last = timeGetTime();
    const double start = NowNs();
    for (;;)
    {
        SDL_Event e;
        while (SDL_PollEvent(&e))
        {
        }
        const DWORD now = timeGetTime();
        const float delta = static_cast<float>(now - last) / 1000.0f;
        last = now;
        (void)delta;
        if (frame())
            break;
        render();
    }
    return (NowNs() - start) / kFramesPerRound;
}

} // namespace

int main()
{
    SteppingClock clock;
    Win32SetClock(&clock);
    ENG_Impl* eng = static_cast<ENG_Impl*>(engCreate());
    eng->System_SetStateBool(ENG_USESOUND, false);
    eng->System_SetStateBool(ENG_WINDOWED, true);
    eng->System_SetStateFunc(ENG_FRAMEFUNC, &FrameFunc);
    eng->System_SetStateFunc(ENG_RENDERFUNC, &RenderFunc);
    if (!eng->OpenWindow())
    {
        std::printf("bench: frame_loop could not open a window: %s\n", eng->System_GetErrorMessage());
        return 1;
    }

    EngineRound(eng); // warm-up
    BareRound();
    std::vector<double> engine, bare;
    // The order alternates, so that neither loop always runs on a warmer cache.
    for (int i = 0; i < kRounds; ++i)
    {
        if (i % 2)
        {
            bare.push_back(BareRound());
            engine.push_back(EngineRound(eng));
        }
        else
        {
            engine.push_back(EngineRound(eng));
            bare.push_back(BareRound());
        }
    }

    bench::PrintTableHeader();
    bench::PrintTableRow("frame loop (per frame)", engine, bare, "ns");
    bench::PrintRatio("frame_loop", engine, bare, 1.1);
    eng->Release();
    Win32SetClock(nullptr);
    return 0;
}
