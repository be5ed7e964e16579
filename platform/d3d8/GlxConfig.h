// What the window framebuffer of the current GL context holds, read from the
// context's GLX frame-buffer configuration.
#pragma once

namespace d3d8
{

// The alpha and depth bits of the frame-buffer configuration the current
// context was made with, which is what the window's own framebuffer gets.
// Reading them needs no look at the window's buffers, so it can be done as a
// device is made. False where the current context is not a GLX one (the
// off-screen driver's) or the configuration cannot be read.
bool ReadWindowConfig(int* alphaBits, int* depthBits);

} // namespace d3d8
