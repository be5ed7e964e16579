/*
 * Pairs engCreate with Release over a scope and draws one quad that way. The quad is a by-value
 * copy, so the caller's corners and colours stay unchanged.
 */
#include "render/EngineBorrow.h"

#include "engine/ENG.h"

namespace pr
{

EngineBorrow::EngineBorrow() : m_engine(engCreate()) {}

EngineBorrow::~EngineBorrow()
{
    if (m_engine)
        m_engine->Release();
}

void DrawQuadAt(engQuad quad, const ph::Vector<float> (&corners)[4], uint32_t colour)
{
    for (int i = 0; i < 4; ++i)
    {
        quad.v[i].x = corners[i].x;
        quad.v[i].y = corners[i].y;
        quad.v[i].col = colour;
    }
    EngineBorrow engine;
    if (engine)
        engine->Gfx_RenderMaskedQuad(&quad);
}

} // namespace pr
