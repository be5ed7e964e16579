#pragma once
// The clip rectangle a render context hands to the engine: logical units
// turned into window pixels.

namespace pr
{

struct ClipRect
{
    int x, y, width, height;
};

// A negative width or height w moves the corner to x - w: the rectangle lies
// to the right of (or below) its corner, not at x + w. Then x and width are
// scaled by sx, y and height by sy, each a single-precision product
// truncated towards zero.
ClipRect ScaleClipRect(int x, int y, int width, int height, float sx, float sy);

} // namespace pr
