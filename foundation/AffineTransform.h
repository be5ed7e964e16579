#pragma once
// 2D affine transform in the row-vector convention:
//   x' = a*x + c*y + tx,  y' = b*x + d*y + ty
// and the product M*N applies M first, then N.
#include "foundation/Rect.h"

namespace ph
{

struct AffineTransform
{
    AffineTransform() : a(1), b(0), c(0), d(1), tx(0), ty(0) {}
    AffineTransform(float a_, float b_, float c_, float d_, float tx_, float ty_)
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_)
    {
    }

    static AffineTransform Identity() { return AffineTransform(); }
    static AffineTransform Translation(float x, float y) { return AffineTransform(1, 0, 0, 1, x, y); }
    static AffineTransform Scale(float sx, float sy) { return AffineTransform(sx, 0, 0, sy, 0, 0); }

    float a, b, c, d, tx, ty;
};

// M = M*N; N may be M itself.
AffineTransform& ConcatTransform(AffineTransform& m, const AffineTransform& n);
// M = M*rotation(angle), angle in radians.
AffineTransform& RotateTransform(AffineTransform& m, float angle);
// destination = inverse(source). A singular source gives infinite or NaN fields.
void InvertTransform(AffineTransform& destination, const AffineTransform& source);
void TransformPoint(Vector<float>& destination, const Vector<float>& source, const AffineTransform& m);
// Maps a world point into the local space of the matrix (through its
// inverse), as the hit tests do. A matrix that cannot be inverted (a zero or
// non-finite determinant, as when an element is squashed flat) has no local
// space: the answer is then false, local is left alone, and nothing is hit.
bool MapToLocal(Vector<float>& local, const Vector<float>& world, const AffineTransform& m);
// Maps the four corners in place.
void TransformQuad(Vector<float> quad[4], const AffineTransform& m);
Rect_t<float> BoundingRect(const Vector<float> quad[4]);

} // namespace ph
