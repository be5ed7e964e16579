#include "render/ClipRect.h"

#include <climits>
#include <cmath>

namespace pr
{
namespace
{

int ScaleToInt(long long value, float scale)
{
    const double scaled = std::trunc(static_cast<double>(value) * scale);
    if (std::isnan(scaled))
        return 0;
    if (scaled >= INT_MAX)
        return INT_MAX;
    if (scaled <= INT_MIN)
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
