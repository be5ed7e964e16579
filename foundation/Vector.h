#pragma once
// 2D point, size or offset.

namespace ph
{

template <class T> struct Vector
{
    Vector() : x(0), y(0) {}
    Vector(T x_, T y_) : x(x_), y(y_) {}

    bool operator==(const Vector& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vector& o) const { return !(*this == o); }

    T x;
    T y;
};

typedef Vector<float> Point;

} // namespace ph
