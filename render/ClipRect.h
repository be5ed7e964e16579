#pragma once
// The clip rectangle a render context hands to the engine: logical units
// turned into window pixels.

namespace pr
{

struct ClipRect
{
    int x, y, width, height;
};

// A negative width or height extends the rectangle to the left or upwards of
// its corner; then x and width are scaled by sx, y and height by sy, each
// truncated towards zero.
ClipRect ScaleClipRect(int x, int y, int width, int height, float sx, float sy);

} // namespace pr
