// What the window framebuffer of the current GL context holds, read from the
// GLX visual the context was made with.
#pragma once

namespace d3d8
{

// The alpha and depth bits of the GLX visual the current context was made
// with, which the window it draws to has too. Reading them needs no look at
// the window's buffers, so it can be done as a device is made. False where the
// current context is not a GLX one (the off-screen driver's) or its visual
// cannot be read.
bool ReadWindowConfig(int* alphaBits, int* depthBits);

} // namespace d3d8
