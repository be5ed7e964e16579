#include "render/ClipRect.h"

#include <climits>
#include <cmath>

namespace pr
{
namespace
{

// Multiplied as an int times a float is: in single precision. In double the
// scale's rounding shows, and a 1366-wide window over the 1920-wide layout
// would clip the full width to 1365 pixels.
int ScaleToInt(long long value, float scale)
{
    const float scaled = std::trunc(static_cast<float>(value) * scale);
    if (std::isnan(scaled))
        return 0;
    if (scaled >= 2147483648.0f)
        return INT_MAX;
    if (scaled <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(scaled);
}

} // namespace

ClipRect ScaleClipRect(int x, int y, int width, int height, float sx, float sy)
{
    long long left = x, top = y, w = width, h = height;
    // A negative size mirrors the rectangle to the far side of its corner:
    // (100, 50, -40, 20) covers 140..180, which stored layouts rely on.
    if (w < 0)
    {
        left -= w;
        w = -w;
    }
    if (h < 0)
    {
        top -= h;
        h = -h;
    }
    return ClipRect{ScaleToInt(left, sx), ScaleToInt(top, sy), ScaleToInt(w, sx), ScaleToInt(h, sy)};
}

} // namespace pr
