/*
 * Opens each frame on the engine core and passes clip rectangles to it; the clip calls go through
 * a short-lived EngineBorrow and do nothing when it yields no engine.
 */
#include "render/RenderContext.h"

#include "engine/ENG.h"
#include "foundation/EngineContext.h"
#include "render/ClipRect.h"
#include "render/EngineBorrow.h"

namespace pr
{

RenderContext::RenderContext() : m_frameStamp(0), m_clearColour(0xFF000000), m_scaleX(1.0f), m_scaleY(1.0f) {}

bool RenderContext::BeginFrame()
{
    // The stamp is raised before the test, so 1000 becomes 1001 and then 1; it is 0 only before
    // the first frame.
    if (++m_frameStamp > MaxFrameStamp)
        m_frameStamp = 1;
    ENG* engine = engCreate();
    EngineContext::renderEngine = engine;
    if (!engine || !engine->Gfx_BeginScene(nullptr))
        return false;
    engine->Gfx_Clear(m_clearColour);
    return true;
}

void RenderContext::SetClipRect(const ph::Rect_t<int>& rect)
{
    const ClipRect r =
        ScaleClipRect(rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight(), m_scaleX, m_scaleY);
    EngineBorrow engine;
    if (engine)
        engine->Gfx_SetClipping(r.x, r.y, r.width, r.height);
}

void RenderContext::ResetClipRect()
{
    EngineBorrow engine;
    if (engine)
        engine->Gfx_SetClipping(0, 0, 0, 0);
}

} // namespace pr
