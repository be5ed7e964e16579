#include "foundation/AffineTransform.h"

#include <cfloat>
#include <cmath>

namespace ph
{

const Rect_t<float> ZeroRect(0, 0, 0, 0);

AffineTransform& ConcatTransform(AffineTransform& m, const AffineTransform& n)
{
    // Both operands are copied because m is overwritten while its old values are still needed, and
    // n may be m itself.
    const AffineTransform l = m;
    const AffineTransform r = n;
    m.a = l.a * r.a + l.b * r.c;
    m.b = l.a * r.b + l.b * r.d;
    m.c = l.c * r.a + l.d * r.c;
    m.d = l.c * r.b + l.d * r.d;
    m.tx = l.tx * r.a + l.ty * r.c + r.tx;
    m.ty = l.tx * r.b + l.ty * r.d + r.ty;
    return m;
}

AffineTransform& RotateTransform(AffineTransform& m, float angle)
{
    const double s = std::sin(static_cast<double>(angle));
    const double c = std::cos(static_cast<double>(angle));
    // The angle is in radians, and a positive one takes (1, 0) to (cos, sin). Applied after m, it
    // turns m's translation too.
    const AffineTransform r(static_cast<float>(c), static_cast<float>(s), static_cast<float>(-s),
                            static_cast<float>(c), 0, 0);
    return ConcatTransform(m, r);
}

void InvertTransform(AffineTransform& destination, const AffineTransform& source)
{
    // Computed from a copy, so destination may be source.
    const AffineTransform s = source;
    // The determinant must not be zero. Scale 2 with tx 10 gives det 4, a 0.5 and tx -5, which
    // takes 10 back to 0.
    const float det = s.a * s.d - s.b * s.c;
    destination.a = s.d / det;
    destination.b = -s.b / det;
    destination.c = -s.c / det;
    destination.d = s.a / det;
    destination.tx = (s.c * s.ty - s.tx * s.d) / det;
    destination.ty = (s.tx * s.b - s.a * s.ty) / det;
}

void TransformPoint(Vector<float>& destination, const Vector<float>& source, const AffineTransform& m)
{
    // Saved first, since TransformQuad passes the same point as source and destination.
    const float x = source.x;
    const float y = source.y;
    destination.x = m.a * x + m.c * y + m.tx;
    destination.y = m.b * x + m.d * y + m.ty;
}

bool MapToLocal(Vector<float>& local, const Vector<float>& world, const AffineTransform& m)
{
    const float det = m.a * m.d - m.b * m.c;
    if (det == 0.0f || !std::isfinite(det))
        return false;
    AffineTransform inverse;
    InvertTransform(inverse, m);
    Vector<float> mapped;
    TransformPoint(mapped, world, inverse);
    // A determinant too small to divide by overflows the inverse.
    if (!std::isfinite(mapped.x) || !std::isfinite(mapped.y))
        return false;
    local = mapped;
    return true;
}

void TransformQuad(Vector<float> quad[4], const AffineTransform& m)
{
    TransformPoint(quad[0], quad[0], m);
    TransformPoint(quad[1], quad[1], m);
    TransformPoint(quad[2], quad[2], m);
    TransformPoint(quad[3], quad[3], m);
}

Rect_t<float> BoundingRect(const Vector<float> quad[4])
{
    // The limits start inverted so that the first corner replaces them.
    float minX = FLT_MAX, minY = FLT_MAX;
    float maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (int i = 0; i < 4; ++i)
    {
        minX = std::fmin(minX, quad[i].x);
        minY = std::fmin(minY, quad[i].y);
        maxX = std::fmax(maxX, quad[i].x);
        maxY = std::fmax(maxY, quad[i].y);
    }
    return Rect_t<float>(minX, minY, maxX - minX, maxY - minY);
}

} // namespace ph
