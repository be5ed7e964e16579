#include "platform/d3d8/DrawingContext.h"

#include <SDL_opengl.h>

namespace d3d8
{

void DrawingContext::StartPresentThread()
{
    if (m_context)
        m_presenter = PresentThread::Start(m_window, m_context);
}

DrawingContext::Settled DrawingContext::Settle()
{
    if (m_pending)
    {
        m_presenter->Wait();
        m_pending = false;
    }
    return Settled(m_context != nullptr);
}

void DrawingContext::Show(Settled&& settled)
{
    settled.m_live = false;
    if (!m_presenter)
    {
        SDL_GL_SwapWindow(m_window);
        return;
    }
    // What the frame's draws left queued is drawn before the copy starts.
    glFinish();
    m_presenter->Swap();
    m_pending = true;
}

DrawingContext::Settled DrawingContext::StopPresenting()
{
    // The thread shows the frame it holds before it goes.
    m_presenter.reset();
    m_pending = false;
    return Settled(m_context != nullptr);
}

void DrawingContext::Close()
{
    SDL_GL_DeleteContext(m_context);
    m_context = nullptr;
}

} // namespace d3d8
