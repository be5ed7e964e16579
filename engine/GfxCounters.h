#pragma once
// How much the batcher sent to the device, for tests and benchmarks that
// compare batching: draw calls and quads of the frame being drawn, and of
// the last frame that was presented.
struct engGfxCounters
{
    int drawCalls = 0;
    int quads = 0;
    int lastFrameDrawCalls = 0;
    int lastFrameQuads = 0;
    int frames = 0;

    void EndFrame()
    {
        lastFrameDrawCalls = drawCalls;
        lastFrameQuads = quads;
        drawCalls = quads = 0;
        ++frames;
    }
};
