#pragma once
// Axis-aligned rectangle as origin and size.
#include "foundation/Vector.h"

namespace ph
{

template <class T> struct Rect_t
{
    Rect_t() : origin(0, 0), size(0, 0) {}
    Rect_t(T x, T y, T width, T height) : origin(x, y), size(width, height) {}

    T GetX() const { return origin.x; }
    T GetY() const { return origin.y; }
    T GetWidth() const { return size.x; }
    T GetHeight() const { return size.y; }
    T GetMinX() const { return origin.x; }
    T GetMinY() const { return origin.y; }
    // The sums are stored back into T, so float rectangles round as floats.
    T GetMaxX() const { return static_cast<T>(origin.x + size.x); }
    T GetMaxY() const { return static_cast<T>(origin.y + size.y); }

    // Both edges belong to the rectangle; a NaN point is never inside.
    bool Contains(const Vector<T>& p) const
    {
        return origin.x <= p.x && p.x <= GetMaxX() && origin.y <= p.y && p.y <= GetMaxY();
    }

    Vector<T> Center() const
    {
        return Vector<T>(static_cast<T>(origin.x + size.x * static_cast<T>(0.5)),
                         static_cast<T>(origin.y + size.y * static_cast<T>(0.5)));
    }

    bool operator==(const Rect_t& o) const { return origin == o.origin && size == o.size; }
    bool operator!=(const Rect_t& o) const { return !(*this == o); }

    Vector<T> origin;
    Vector<T> size;
};

typedef Rect_t<float> Rect;

// The value meaning "no rectangle".
extern const Rect_t<float> ZeroRect;

} // namespace ph
