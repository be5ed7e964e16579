#pragma once
// One engine-core reference for the length of a scope: what a draw, a clip
// change or a key poll takes when it holds no reference of its own. Given
// back when the scope ends, early returns included.
#include "engine/EngineTypes.h"
#include "foundation/Vector.h"

#include <cstdint>

class ENG;

namespace pr
{

class EngineBorrow
{
public:
    EngineBorrow();
    ~EngineBorrow();
    EngineBorrow(const EngineBorrow&) = delete;
    EngineBorrow& operator=(const EngineBorrow&) = delete;

    // False when no engine could be made.
    explicit operator bool() const { return m_engine != nullptr; }
    ENG* operator->() const { return m_engine; }

private:
    ENG* m_engine;
};

// Draws the quad with its textures, texture coordinates and blend, its four
// corners at `corners` (top-left, top-right, bottom-right, bottom-left) and
// all four in `colour`, through the engine's masked-quad call.
void DrawQuadAt(engQuad quad, const ph::Vector<float> (&corners)[4], uint32_t colour);

} // namespace pr
