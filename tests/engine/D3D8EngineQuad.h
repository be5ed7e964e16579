#pragma once
// An axis-aligned engine quad from (x0, y0) to (x1, y1), the whole texture on it.
#include "engine/EngineTypes.h"

namespace d3d8test
{

inline engQuad EngineQuad(float x0, float y0, float x1, float y1, engTexture tex, int blend, uint32_t colour)
{
    engQuad q;
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
        q.v[i] = {xs[i], ys[i], 0.5f, colour, us[i], vs[i], us[i], vs[i]};
    q.tex = tex;
    q.blend = blend;
    return q;
}

} // namespace d3d8test
