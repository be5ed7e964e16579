#pragma once
// What the device does differently for the cost model of the driver it draws
// with, gathered in one place and chosen once, when the device is made, from
// the video driver and the renderer of its context. The numbers were tuned on
// a software rasteriser (llvmpipe under a virtual X server of 1920x1080):
// each names the line of `make bench` (a release build; "bench: NAME ratio
// R (target T)") that set it and the commit that did. The nearest-texel rule for texels drawn one per pixel
// is the engine's (ENG_ImplBatch.cpp), not the device's.
#include "platform/d3d8/D3D8Types.h"

namespace d3d8
{

struct DriverProfile
{
    // The renderer rasterises in software: llvmpipe or softpipe.
    bool softwareRasteriser = false;

    // Presents from a thread of its own (PresentThread): a software
    // rasteriser's swap on X11 copies the whole frame to the X server while
    // the caller waits, about 1.3 ms at 1080p; on the thread the copy runs
    // while the next frame is updated. Set by "tree_sprites_2000_vs_love" and
    // "tree_sprites_10000_vs_love" (aa5c9fe, with 07f8273: both under their
    // targets).
    bool presentFromThread = false;

    // The swap may wait for vertical sync, so that Present times it to tell
    // (PresentPacer); where it cannot (the off-screen driver has no display,
    // a software rasteriser's swap only copies the frame out) Present always
    // keeps the pace itself.
    bool swapMayWait = true;

    // Queued draws are handed over to the driver (glFlush) as a frame goes,
    // so that a software rasteriser's threads draw them while the next ones
    // are built; every flush wakes all of those threads and ends with all of
    // them meeting, so a frame pays for each. The first flush of a frame
    // comes once this many primitives are queued, within the draw that gets
    // there: one full quad batch of the engine, so that a frame of two
    // batches has the first drawn while the second is built. Set by
    // "tree_sprites_2000_vs_love" and "tree_sprites_moving_2000_vs_love"
    // (77001ed, 8b90b95).
    UINT firstHandOverPrimitives = 2000;
    // Each later flush waits for this many, two full batches: 3,000 made
    // frames of many small draws (one texture change per quad) a third
    // slower in most runs. Set by "quads_alternating_textures" (c7fbc0c) and
    // "tree_sprites_10000_vs_love" (bbbadba: a tenth off a frame of 10,000
    // sprites against a flush per batch).
    UINT handOverPrimitives = 4000;
};

// The profile for a video driver (SDL's name) and a renderer (GL_RENDERER).
// The hand-over counts are the same for every driver: a flush costs a
// hardware driver little.
DriverProfile ProfileFor(const char* videoDriver, const char* renderer);
// The profile of the current context.
DriverProfile CurrentDriverProfile();

} // namespace d3d8
