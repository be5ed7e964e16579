#pragma once
// The application's frame context: numbers the frames, opens and clears each
// scene on the engine core, holds the scale from logical layout units to
// window pixels, and sets the engine's clip rectangle for clipped drawing.
#include "foundation/Rect.h"

#include <cstdint>

namespace pr
{

class RenderContext
{
public:
    enum
    {
        MaxFrameStamp = 1000
    };

    RenderContext();
    virtual ~RenderContext() {}

    // Advances the frame stamp (1..1000, then 1 again), takes an engine-core
    // reference into EngineContext::renderEngine (the caller gives it back
    // through that slot, also on failure), opens the scene on the back buffer
    // and clears it. False when the scene could not be opened.
    bool BeginFrame();
    // Clips drawing to the rectangle, given in logical units.
    void SetClipRect(const ph::Rect_t<int>& rect);
    // Drawing covers the whole target again; clip rectangles do not nest.
    void ResetClipRect();

    int GetFrameStamp() const { return m_frameStamp; }
    uint32_t GetClearColor() const { return m_clearColour; }
    void SetClearColor(uint32_t colour) { m_clearColour = colour; }
    void SetScale(float x, float y)
    {
        m_scaleX = x;
        m_scaleY = y;
    }
    float GetScaleX() const { return m_scaleX; }
    float GetScaleY() const { return m_scaleY; }

private:
    int m_frameStamp;
    uint32_t m_clearColour;
    float m_scaleX, m_scaleY;
};

} // namespace pr
