// The render targets, the window's framebuffer, and presenting a frame.
#include "platform/d3d8/D3D8GLDevice.h"
#include "platform/win32/Win32Window.h"

#include <SDL_opengl.h>

#include <cstring>
#include <utility>

namespace d3d8
{
namespace
{

// Refresh rate assumed when the display does not tell its own.
const int kDefaultRefreshHz = 60;

} // namespace

GLDevice::Settled GLDevice::SettleFrame()
{
    Settled gl = Settle();
    if (m_frameShown && gl.Live())
    {
        m_frameShown = false;
        if (!m_windowProbed)
            ProbeWindow(gl);
        m_backOnWindow = BackBufferOnWindow();
        BindTarget(gl);
    }
    return gl;
}

// The back buffer is the window's own framebuffer whenever it has the
// window's size, which is the usual case: drawing there saves copying a whole
// frame at every Present. Its rows then run bottom up, so the projection and
// the viewport turn every draw upside down (see ApplyTransforms). A back
// buffer of another size, or one the window cannot hold, is a framebuffer
// object of exactly the size asked for that Present copies onto the window;
// its rows run top down like a render target's. Either way the colour has no
// alpha unless the format has one, so that blending reads a destination
// alpha of 1.
void GLDevice::ProbeWindow(const Settled&)
{
    m_windowProbed = true;
    // What the window's own framebuffer has: the visual asked for has no
    // alpha, but a driver may give some anyway.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetIntegerv(GL_ALPHA_BITS, &m_windowAlphaBits);
    glGetIntegerv(GL_DEPTH_BITS, &m_windowDepthBits);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
}

bool GLDevice::BackBufferOnWindow()
{
    // Until what the window's framebuffer holds is known (from the context's
    // GL visual as the device is made, else by looking at it once it has
    // been presented to), the back buffer is the framebuffer object.
    if (!m_windowProbed)
        return false;
    int w = m_fixedSurfaceWidth, h = m_fixedSurfaceHeight;
    if (m_surfaceFollowsWindow)
        SDL_GL_GetDrawableSize(m_window, &w, &h);
    if (w != static_cast<int>(m_params.BackBufferWidth) || h != static_cast<int>(m_params.BackBufferHeight))
        return false;
    if (m_autoDepth && m_windowDepthBits < 16)
        return false;
    return m_params.BackBufferFormat != D3DFMT_A8R8G8B8 || m_windowAlphaBits >= 8;
}

void GLDevice::AllocateAutoDepth(const Settled&)
{
    if (!m_autoDepth)
        return;
    glBindRenderbuffer(GL_RENDERBUFFER, m_autoDepth->glName);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16,
                          static_cast<GLsizei>(m_params.BackBufferWidth),
                          static_cast<GLsizei>(m_params.BackBufferHeight));
}

// The framebuffer object's colour is made when it is first needed.
void GLDevice::AllocateBackBuffer(const Settled&)
{
    const GLsizei w = static_cast<GLsizei>(m_params.BackBufferWidth);
    const GLsizei h = static_cast<GLsizei>(m_params.BackBufferHeight);
    if (m_backAllocated)
        return;
    m_backAllocated = true;
    glBindRenderbuffer(GL_RENDERBUFFER, m_backColour);
    glRenderbufferStorage(GL_RENDERBUFFER, m_params.BackBufferFormat == D3DFMT_A8R8G8B8 ? GL_RGBA8 : GL_RGB8,
                          w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, m_backFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_backColour);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

HRESULT GLDevice::BindRenderTarget()
{
    return BindTarget(SettleFrame());
}

HRESULT GLDevice::BindTarget(const Settled& gl)
{
    if (!gl.Live())
        return D3DERR_INVALIDCALL;
    m_dirty = kDirtyAll;
    const bool screen = m_target->Kind() == SurfaceKind::BackBuffer;
    m_onWindow = screen && m_backOnWindow;
    // Where the window has alpha the back buffer has none: its alpha is set
    // to 1 once per frame and never written.
    m_maskAlpha = m_onWindow && m_windowAlphaBits > 0 && m_params.BackBufferFormat != D3DFMT_A8R8G8B8;
    if (m_onWindow)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (m_maskAlpha && !m_windowAlphaSet)
        {
            glDisable(GL_SCISSOR_TEST);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glEnable(GL_SCISSOR_TEST);
            m_windowAlphaSet = true;
        }
        return D3D_OK;
    }
    if (screen)
        AllocateBackBuffer(gl);
    glBindFramebuffer(GL_FRAMEBUFFER, screen ? m_backFbo : m_fbo);
    if (!screen)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               m_target->OwnerTexture()->glName, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                              m_depth ? m_depth->glName : 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        // What is drawn next goes to the back buffer, wherever it is.
        m_onWindow = m_backOnWindow;
        if (!m_backOnWindow)
            AllocateBackBuffer(gl);
        glBindFramebuffer(GL_FRAMEBUFFER, m_backOnWindow ? 0 : m_backFbo);
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT GLDevice::ResizeBackBuffer()
{
    const Settled gl = SettleFrame();
    if (m_autoDepth && !m_autoDepth->glName)
        glGenRenderbuffers(1, &m_autoDepth->glName);
    AllocateAutoDepth(gl);
    m_backAllocated = false;
    ApplyDisplayMode();
    m_backOnWindow = BackBufferOnWindow();
    ApplySwapInterval(gl);
    return D3D_OK;
}

void GLDevice::ApplySwapInterval(const Settled&)
{
    const bool vsync =
        m_params.SwapEffect == D3DSWAPEFFECT_COPY_VSYNC ||
        (!m_params.Windowed && m_params.FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_ONE);
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    // Some drivers accept the interval and never wait: Present then keeps
    // the pace itself, at the refresh rate of the display the window is on
    // (whether the swap may wait at all is the driver profile's).
    SDL_DisplayMode mode = {};
    const bool known = m_window && SDL_GetWindowDisplayMode(m_window, &mode) == 0 && mode.refresh_rate > 1;
    m_pacer.Configure(vsync, 1000.0 / (known ? mode.refresh_rate : kDefaultRefreshHz), m_profile.swapMayWait);
}

HRESULT GLDevice::Present(const RECT*, const RECT*, HWND, const void*)
{
    Settled gl = SettleFrame();
    if (!gl.Live() || m_inScene)
        return D3DERR_INVALIDCALL;
    if (!m_backOnWindow)
    {
        // The back buffer goes onto the whole window, its top row at the top;
        // in full screen the window covers the display, and the back buffer
        // is fitted into it with its aspect kept, on black.
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        const GLint bw = static_cast<GLint>(m_params.BackBufferWidth),
                    bh = static_cast<GLint>(m_params.BackBufferHeight);
        const RECT to = m_params.Windowed ? RECT{0, 0, w, h} : Win32FitPicture(w, h, bw, bh);
        AllocateBackBuffer(gl);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_backFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        if (to.left > 0 || to.top > 0)
        {
            // The render states set the colour mask again after Present.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glBlitFramebuffer(0, 0, bw, bh, to.left, h - to.top, to.right, h - to.bottom, GL_COLOR_BUFFER_BIT,
                          to.right - to.left == bw && to.bottom - to.top == bh ? GL_NEAREST : GL_LINEAR);
        glEnable(GL_SCISSOR_TEST);
    }
    m_primitivesQueued = 0;
    m_handedOver = false;
    m_windowAlphaSet = false;
    m_frameShown = true;
    m_pacer.Present([&] { m_gl.Show(std::move(gl)); });
    return D3D_OK;
}

bool GLDevice::ReadBackBuffer(const RECT& r, uint8_t* bgra)
{
    const Settled gl = SettleFrame();
    if (!gl.Live())
        return false;
    const GLsizei w = r.right - r.left, h = r.bottom - r.top;
    if (m_backOnWindow)
    {
        // The window's rows run bottom up: read them so and turn them over.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadPixels(r.left, static_cast<GLint>(m_params.BackBufferHeight) - r.bottom, w, h, GL_BGRA,
                     GL_UNSIGNED_BYTE, bgra);
        const size_t row = static_cast<size_t>(w) * 4;
        m_scratch.resize(row);
        for (GLsizei y = 0; y < h / 2; ++y)
        {
            uint8_t* a = bgra + y * row;
            uint8_t* b = bgra + (h - 1 - y) * row;
            std::memcpy(m_scratch.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, m_scratch.data(), row);
        }
        // Without alpha in its format the back buffer reads opaque, whatever
        // the driver keeps in the fourth byte of the window's pixels.
        if (m_params.BackBufferFormat != D3DFMT_A8R8G8B8)
            for (size_t i = 3; i < row * h; i += 4)
                bgra[i] = 0xff;
    }
    else
    {
        // The framebuffer object's rows run top down already, and without
        // alpha it reads opaque.
        AllocateBackBuffer(gl);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_backFbo);
        glReadPixels(r.left, r.top, w, h, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    }
    BindTarget(gl);
    return true;
}

} // namespace d3d8
