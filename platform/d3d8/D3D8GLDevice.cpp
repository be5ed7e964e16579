#include "platform/d3d8/D3D8GLDevice.h"
#include "platform/d3d8/GlxConfig.h"
#include "platform/d3d8/PixelFormat.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cstring>

namespace d3d8
{
namespace
{

// Refresh rate assumed when the display does not tell its own.
const int kDefaultRefreshHz = 60;
const size_t kStreamedBytes = 16 * 1024;

GLenum BlendFactor(DWORD blend)
{
    switch (blend)
    {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

GLenum CompareFunc(DWORD func)
{
    static const GLenum table[] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return func < 9 ? table[func] : GL_ALWAYS;
}

GLenum Address(DWORD mode)
{
    switch (mode)
    {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

GLenum Source(DWORD arg)
{
    switch (arg & 0x0f)
    {
    case D3DTA_DIFFUSE:
        return GL_PRIMARY_COLOR;
    case D3DTA_TEXTURE:
        return GL_TEXTURE;
    case D3DTA_TFACTOR:
        return GL_CONSTANT;
    default:
        return GL_PREVIOUS;
    }
}

// One half (colour or alpha) of a stage as a GL_COMBINE set-up.
void Combine(bool alpha, DWORD op, DWORD arg1, DWORD arg2)
{
    const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
    const GLenum src0 = alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB;
    const GLenum src1 = alpha ? GL_SRC1_ALPHA : GL_SRC1_RGB;
    const GLenum operand = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB, operand);
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB, operand);
    GLint scale = 1;
    switch (op)
    {
    case D3DTOP_SELECTARG1:
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, src0, Source(arg1));
        break;
    case D3DTOP_SELECTARG2:
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, src0, Source(arg2));
        break;
    case D3DTOP_ADD:
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_ADD);
        glTexEnvi(GL_TEXTURE_ENV, src0, Source(arg1));
        glTexEnvi(GL_TEXTURE_ENV, src1, Source(arg2));
        break;
    case D3DTOP_DISABLE:
        // A disabled alpha half passes the alpha of the stage before.
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, src0, GL_PREVIOUS);
        break;
    default:
        scale = op == D3DTOP_MODULATE4X ? 4 : op == D3DTOP_MODULATE2X ? 2 : 1;
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, src0, Source(arg1));
        glTexEnvi(GL_TEXTURE_ENV, src1, Source(arg2));
        break;
    }
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, scale);
}

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] =
                a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE type)
{
    switch (type)
    {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

} // namespace

GLDevice::GLDevice(IDirect3D8* owner, const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps,
                   SDL_Window* window, SDL_GLContext context)
    : DeviceBase(owner, params, caps), m_window(window), m_context(context)
{
    m_bgraColours = SDL_GL_ExtensionSupported("GL_ARB_vertex_array_bgra") == SDL_TRUE ||
                    SDL_GL_ExtensionSupported("GL_EXT_vertex_array_bgra") == SDL_TRUE;
    // A fresh context's viewport is its surface. The off-screen driver's
    // surface keeps that size when the window is resized; the others follow
    // the window.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    m_fixedSurfaceWidth = viewport[2];
    m_fixedSurfaceHeight = viewport[3];
    const char* driver = SDL_GetCurrentVideoDriver();
    m_surfaceFollowsWindow = !driver || std::strcmp(driver, "offscreen") != 0;
    glGenFramebuffers(1, &m_fbo);
    glGenBuffers(1, &m_streamBuffer);
    glGenBuffers(1, &m_indexBuffer);
    glGenFramebuffers(1, &m_backFbo);
    glGenRenderbuffers(1, &m_backColour);
    if (m_autoDepth)
        glGenRenderbuffers(1, &m_autoDepth->glName);
    AllocateAutoDepth();
    // Where the visual of the context tells what the window's framebuffer
    // holds, the first frame is drawn there already.
    if (ReadWindowConfig(&m_windowAlphaBits, &m_windowDepthBits))
    {
        m_windowProbed = true;
        m_backOnWindow = BackBufferOnWindow();
    }
    glDisable(GL_DITHER);
    glDisable(GL_LIGHTING);
    glEnable(GL_SCISSOR_TEST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    for (DWORD s = 0; s < kStageCount; ++s)
    {
        glActiveTexture(GL_TEXTURE0 + s);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    }
    ApplySwapInterval();
    BindRenderTarget();
    if (PresentThread::SwapCopiesFrame())
        m_presenter = PresentThread::Start(window, context);
}

// A frame handed to the present thread is on the display before anything
// else touches the window's framebuffer or the drawing context's state.
void GLDevice::Settle()
{
    if (!m_presentPending)
        return;
    m_presenter->Wait();
    m_presentPending = false;
    AfterPresent();
}

void GLDevice::AfterPresent()
{
    if (!m_windowProbed)
        ProbeWindow();
    m_backOnWindow = BackBufferOnWindow();
    BindRenderTarget();
}

void GLDevice::ReleaseDriverObjects()
{
    // The targets are gone already: the frame on its way is only waited for,
    // which the present thread does as it goes.
    m_presenter.reset();
    m_presentPending = false;
    for (Texture* t : m_liveTextures)
    {
        if (t->glName)
            glDeleteTextures(1, &t->glName);
        t->glName = 0;
    }
    m_liveTextures.clear();
    for (Surface* s : m_liveDepth)
    {
        if (s->glName)
            glDeleteRenderbuffers(1, &s->glName);
        s->glName = 0;
    }
    m_liveDepth.clear();
    if (m_fbo)
        glDeleteFramebuffers(1, &m_fbo);
    glDeleteBuffers(1, &m_streamBuffer);
    glDeleteBuffers(1, &m_indexBuffer);
    m_streamBuffer = m_indexBuffer = 0;
    if (m_backFbo)
        glDeleteFramebuffers(1, &m_backFbo);
    if (m_backColour)
        glDeleteRenderbuffers(1, &m_backColour);
    if (m_autoDepth && m_autoDepth->glName)
        glDeleteRenderbuffers(1, &m_autoDepth->glName);
    m_fbo = m_backFbo = m_backColour = 0;
    SDL_GL_DeleteContext(m_context);
    m_context = nullptr;
}

// ---------------------------------------------------------------------------
// Render targets and presentation

// The back buffer is the window's own framebuffer whenever it has the
// window's size, which is the usual case: drawing there saves copying a whole
// frame at every Present. Its rows then run bottom up, so the projection and
// the viewport turn every draw upside down (see ApplyTransforms). A back
// buffer of another size, or one the window cannot hold, is a framebuffer
// object of exactly the size asked for that Present copies onto the window;
// its rows run top down like a render target's. Either way the colour has no
// alpha unless the format has one, so that blending reads a destination
// alpha of 1.
void GLDevice::ProbeWindow()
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

void GLDevice::AllocateAutoDepth()
{
    if (!m_autoDepth)
        return;
    glBindRenderbuffer(GL_RENDERBUFFER, m_autoDepth->glName);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16,
                          static_cast<GLsizei>(m_params.BackBufferWidth),
                          static_cast<GLsizei>(m_params.BackBufferHeight));
}

// The framebuffer object's colour is made when it is first needed.
void GLDevice::AllocateBackBuffer()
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
    Settle();
    if (!m_context)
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
        AllocateBackBuffer();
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
            AllocateBackBuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, m_backOnWindow ? 0 : m_backFbo);
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT GLDevice::ResizeBackBuffer()
{
    Settle();
    if (m_autoDepth && !m_autoDepth->glName)
        glGenRenderbuffers(1, &m_autoDepth->glName);
    AllocateAutoDepth();
    m_backAllocated = false;
    m_backOnWindow = BackBufferOnWindow();
    ApplySwapInterval();
    return D3D_OK;
}

void GLDevice::ApplySwapInterval()
{
    const bool vsync =
        m_params.SwapEffect == D3DSWAPEFFECT_COPY_VSYNC ||
        (!m_params.Windowed && m_params.FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_ONE);
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    // Some drivers (a virtual X server, the off-screen one) accept the
    // interval and never wait: Present then keeps the pace itself, at the
    // refresh rate of the display the window is on.
    m_pace = vsync;
    SDL_DisplayMode mode = {};
    const bool known = m_window && SDL_GetWindowDisplayMode(m_window, &mode) == 0 && mode.refresh_rate > 1;
    m_pacePeriodMs = 1000.0 / (known ? mode.refresh_rate : kDefaultRefreshHz);
}

void GLDevice::Pace()
{
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t now = SDL_GetPerformanceCounter();
    if (m_lastPresent != 0)
    {
        const double elapsed = (now - m_lastPresent) * 1000.0 / frequency;
        if (elapsed < m_pacePeriodMs)
            SDL_Delay(static_cast<Uint32>(m_pacePeriodMs - elapsed));
    }
    m_lastPresent = SDL_GetPerformanceCounter();
}

HRESULT GLDevice::Present(const RECT*, const RECT*, HWND, const void*)
{
    Settle();
    if (!m_context || m_inScene)
        return D3DERR_INVALIDCALL;
    if (!m_backOnWindow)
    {
        // The back buffer goes onto the whole window, its top row at the top.
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        const GLint bw = static_cast<GLint>(m_params.BackBufferWidth),
                    bh = static_cast<GLint>(m_params.BackBufferHeight);
        AllocateBackBuffer();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_backFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, 0, bw, bh, 0, h, w, 0, GL_COLOR_BUFFER_BIT,
                          w == bw && h == bh ? GL_NEAREST : GL_LINEAR);
        glEnable(GL_SCISSOR_TEST);
    }
    m_primitivesQueued = 0;
    m_handedOver = false;
    m_windowAlphaSet = false;
    if (m_presenter)
    {
        // What the frame's draws left queued is drawn before the copy starts.
        glFinish();
        m_presenter->Swap();
        m_presentPending = true;
    }
    else
    {
        SDL_GL_SwapWindow(m_window);
        AfterPresent();
    }
    if (m_pace)
        Pace();
    return D3D_OK;
}

bool GLDevice::ReadBackBuffer(const RECT& r, uint8_t* bgra)
{
    Settle();
    if (!m_context)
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
        AllocateBackBuffer();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_backFbo);
        glReadPixels(r.left, r.top, w, h, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    }
    BindRenderTarget();
    return true;
}

// ---------------------------------------------------------------------------
// Resources

void GLDevice::TextureCreated(Texture* t)
{
    Settle();
    if (!m_context)
        return;
    m_liveTextures.insert(t);
    glGenTextures(1, &t->glName);
    glBindTexture(GL_TEXTURE_2D, t->glName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(t->Levels() - 1));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const GLenum internal =
        (t->Usage() & D3DUSAGE_RENDERTARGET) && t->Format() != D3DFMT_A8R8G8B8 ? GL_RGB8 : GL_RGBA8;
    glTexImage2D(GL_TEXTURE_2D, 0, internal, t->Width(), t->Height(), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    if (!(t->Usage() & D3DUSAGE_RENDERTARGET))
        UploadLevel0(t, RECT{0, 0, static_cast<LONG>(t->Width()), static_cast<LONG>(t->Height())});
    m_dirty |= kDirtyStage;
}

void GLDevice::TextureDestroyed(Texture* t)
{
    Settle();
    if (m_liveTextures.erase(t) && t->glName && m_context)
        glDeleteTextures(1, &t->glName);
    t->glName = 0;
    m_dirty |= kDirtyStage;
}

void GLDevice::TextureUnlocked(Texture* t, const RECT& rect)
{
    Settle();
    if (m_context && t->glName)
        UploadLevel0(t, rect);
}

void GLDevice::UploadLevel0(Texture* t, const RECT& rect)
{
    RECT r = rect;
    if (IsCompressed(t->Format()))
        r = RECT{0, 0, static_cast<LONG>(t->Width()), static_cast<LONG>(t->Height())};
    const unsigned w = r.right - r.left, h = r.bottom - r.top;
    glBindTexture(GL_TEXTURE_2D, t->glName);
    const uint8_t* src;
    if (t->Format() == D3DFMT_A8R8G8B8)
    {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(t->Width()));
        src = t->Bits().data() + (static_cast<size_t>(r.top) * t->Width() + r.left) * 4;
    }
    else
    {
        m_scratch.resize(static_cast<size_t>(w) * h * 4);
        const size_t offset =
            IsCompressed(t->Format()) ? 0 : r.top * t->Pitch() + RowPitch(t->Format(), r.left);
        ConvertToBGRA(t->Format(), t->Bits().data() + offset, t->Pitch(), w, h, m_scratch.data());
        src = m_scratch.data();
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, w, h, GL_BGRA, GL_UNSIGNED_BYTE, src);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (t->Levels() > 1)
        glGenerateMipmap(GL_TEXTURE_2D);
    m_dirty |= kDirtyStage;
}

void GLDevice::DepthSurfaceCreated(Surface* s)
{
    Settle();
    if (!m_context)
        return;
    m_liveDepth.insert(s);
    glGenRenderbuffers(1, &s->glName);
    glBindRenderbuffer(GL_RENDERBUFFER, s->glName);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, s->Width(), s->Height());
}

void GLDevice::DepthSurfaceDestroyed(Surface* s)
{
    Settle();
    if (m_liveDepth.erase(s) && s->glName && m_context)
        glDeleteRenderbuffers(1, &s->glName);
    s->glName = 0;
}

// ---------------------------------------------------------------------------
// State

void GLDevice::ApplyRenderStates()
{
    const DWORD* rs = m_renderStates;
    if (rs[D3DRS_ALPHABLENDENABLE])
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    glBlendFunc(BlendFactor(rs[D3DRS_SRCBLEND]), BlendFactor(rs[D3DRS_DESTBLEND]));
    if (rs[D3DRS_ALPHATESTENABLE])
        glEnable(GL_ALPHA_TEST);
    else
        glDisable(GL_ALPHA_TEST);
    // The reference is a byte. A quarter step below it keeps "greater or
    // equal" exact both for drivers that compare in floats and for those that
    // round the reference to 8 bits (half a step would round down to the
    // step below and let alpha 0 pass a reference of 1).
    glAlphaFunc(CompareFunc(rs[D3DRS_ALPHAFUNC]),
                (static_cast<float>(rs[D3DRS_ALPHAREF] & 0xff) - 0.25f) / 255.0f);
    const bool hasDepth = m_depth != nullptr;
    if (rs[D3DRS_ZENABLE] && hasDepth)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
    glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    if (rs[D3DRS_CULLMODE] == D3DCULL_NONE)
    {
        glDisable(GL_CULL_FACE);
    }
    else
    {
        // Direct3D's front faces are clockwise on screen; drawing upside down
        // (see ApplyTransforms) turns them counter-clockwise.
        glEnable(GL_CULL_FACE);
        glFrontFace(m_onWindow ? GL_CW : GL_CCW);
        glCullFace(rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_FRONT : GL_BACK);
    }
    glShadeModel(rs[D3DRS_SHADEMODE] == 1 ? GL_FLAT : GL_SMOOTH);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, m_maskAlpha ? GL_FALSE : GL_TRUE);
    const DWORD f = rs[D3DRS_TEXTUREFACTOR];
    const GLfloat factor[4] = {((f >> 16) & 0xff) / 255.0f, ((f >> 8) & 0xff) / 255.0f, (f & 0xff) / 255.0f,
                               (f >> 24) / 255.0f};
    for (DWORD s = 0; s < kStageCount; ++s)
    {
        glActiveTexture(GL_TEXTURE0 + s);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
    }
}

void GLDevice::ApplySampler(DWORD stage, Texture* t)
{
    const DWORD* ts = m_stageStates[stage];
    const DWORD want[5] = {ts[D3DTSS_MINFILTER], ts[D3DTSS_MAGFILTER],
                           t->Levels() > 1 ? ts[D3DTSS_MIPFILTER] : 0, ts[D3DTSS_ADDRESSU],
                           ts[D3DTSS_ADDRESSV]};
    // OpenGL keeps sampling state in the texture object, Direct3D in the
    // stage: the stage's state is written into whichever texture it samples.
    if (std::memcmp(want, t->appliedSampler, sizeof want) != 0)
    {
        const bool linear = want[0] == D3DTEXF_LINEAR;
        GLenum min = linear ? GL_LINEAR : GL_NEAREST;
        if (want[2] == D3DTEXF_POINT)
            min = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (want[2] == D3DTEXF_LINEAR)
            min = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                        want[1] == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, Address(want[3]));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, Address(want[4]));
        std::memcpy(t->appliedSampler, want, sizeof want);
    }
    if (want[3] == D3DTADDRESS_BORDER || want[4] == D3DTADDRESS_BORDER)
    {
        const DWORD c = ts[D3DTSS_BORDERCOLOR];
        const GLfloat border[4] = {((c >> 16) & 0xff) / 255.0f, ((c >> 8) & 0xff) / 255.0f,
                                   (c & 0xff) / 255.0f, (c >> 24) / 255.0f};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    }
}

void GLDevice::ApplyStage(DWORD stage, bool enabled)
{
    glActiveTexture(GL_TEXTURE0 + stage);
    m_stageEnabled[stage] = enabled;
    if (!enabled)
    {
        glDisable(GL_TEXTURE_2D);
        return;
    }
    Texture* t = m_textures[stage];
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, t->glName);
    ApplySampler(stage, t);
    const DWORD* ts = m_stageStates[stage];
    Combine(false, ts[D3DTSS_COLOROP], ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2]);
    Combine(true, ts[D3DTSS_ALPHAOP], ts[D3DTSS_ALPHAARG1], ts[D3DTSS_ALPHAARG2]);
}

void GLDevice::ApplyStages()
{
    // A stage without a texture passes the colour of the stage before (the
    // vertex colour for the first), and the stages after a disabled one are
    // off as well.
    bool previous = true;
    for (DWORD s = 0; s < kStageCount; ++s)
    {
        Texture* t = m_textures[s];
        const bool enabled = previous && t && t->glName && m_stageStates[s][D3DTSS_COLOROP] != D3DTOP_DISABLE;
        ApplyStage(s, enabled);
        previous = enabled;
    }
}

void GLDevice::ApplyTransforms()
{
    const D3DMATRIX modelView = Multiply(m_world, m_view);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&modelView.m[0][0]);
    // Direct3D's pixel centres lie on integer coordinates, OpenGL's half a
    // pixel further: move every vertex by half a pixel of the viewport, right
    // and down, and map Direct3D's depth range 0..1 onto OpenGL's -1..1.
    // Render targets and a back buffer of its own are drawn upside down, so
    // that their first row in memory is the top one, as Direct3D samples a
    // render target and reads a back buffer; the window's rows run bottom up
    // already.
    const float w = static_cast<float>(std::max<DWORD>(1, m_viewport.Width));
    const float h = static_cast<float>(std::max<DWORD>(1, m_viewport.Height));
    D3DMATRIX fix = IdentityMatrix();
    fix._33 = 2.0f;
    fix._41 = 1.0f / w;
    fix._43 = -1.0f;
    fix._22 = m_onWindow ? 1.0f : -1.0f;
    fix._42 = m_onWindow ? -1.0f / h : 1.0f / h;
    const D3DMATRIX projection = Multiply(m_projection, fix);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&projection.m[0][0]);
}

void GLDevice::ApplyViewport()
{
    const D3DVIEWPORT8& v = m_viewport;
    // On the window, rows count from the bottom.
    const GLint y =
        m_onWindow ? static_cast<GLint>(m_params.BackBufferHeight - v.Y - v.Height) : static_cast<GLint>(v.Y);
    glViewport(v.X, y, v.Width, v.Height);
    glScissor(v.X, y, v.Width, v.Height);
    glDepthRange(v.MinZ, v.MaxZ);
}

void GLDevice::ApplyState()
{
    if (m_dirty & kDirtyRenderState)
        ApplyRenderStates();
    if (m_dirty & kDirtyStage)
        ApplyStages();
    if (m_dirty & (kDirtyTransform | kDirtyViewport))
        ApplyTransforms();
    if (m_dirty & kDirtyViewport)
        ApplyViewport();
    if (m_dirty & kDirtyTextureMatrix)
    {
        glMatrixMode(GL_TEXTURE);
        for (DWORD s = 0; s < kStageCount; ++s)
        {
            glActiveTexture(GL_TEXTURE0 + s);
            if (m_stageStates[s][D3DTSS_TEXTURETRANSFORMFLAGS] == D3DTTFF_COUNT2)
            {
                // Two coordinates go in as (u, v, 1): the translation sits in the
                // third row, where OpenGL's (s, t, 0, 1) wants it in the fourth.
                D3DMATRIX m = m_textureMatrix[s];
                m._41 = m._31;
                m._42 = m._32;
                m._31 = m._32 = 0.0f;
                glLoadMatrixf(&m.m[0][0]);
            }
            else
            {
                glLoadIdentity();
            }
        }
        glMatrixMode(GL_MODELVIEW);
    }
    m_dirty = 0;
}

bool GLDevice::BindArrays(const uint8_t* first, UINT count)
{
    // Large draws send their vertices in one stream buffer (the array
    // pointers are then offsets into it); small ones, where setting up the
    // buffer costs more than it saves, read them from memory.
    const size_t bytes = static_cast<size_t>(count) * m_stride;
    const bool streamed = bytes >= kStreamedBytes;
    glBindBuffer(GL_ARRAY_BUFFER, streamed ? m_streamBuffer : 0);
    if (streamed)
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), first, GL_STREAM_DRAW);
    const uint8_t* base = streamed ? nullptr : first;
    glVertexPointer(3, GL_FLOAT, m_stride, base);
    size_t offset = 12;
    if (m_fvf & D3DFVF_DIFFUSE)
    {
        glEnableClientState(GL_COLOR_ARRAY);
        if (m_bgraColours)
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, m_stride, base + offset);
        offset += 4;
    }
    else
    {
        glDisableClientState(GL_COLOR_ARRAY);
        glColor4ub(255, 255, 255, 255);
    }
    const DWORD coords = (m_fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (DWORD s = 0; s < kStageCount; ++s)
    {
        glClientActiveTexture(GL_TEXTURE0 + s);
        const DWORD set = m_stageStates[s][D3DTSS_TEXCOORDINDEX] & 0xffff;
        if (set < coords)
        {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, m_stride, base + offset + 8 * set);
        }
        else
        {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
    if (!m_bgraColours && (m_fvf & D3DFVF_DIFFUSE))
        SwapColours(first, count);
    return streamed;
}

void GLDevice::BindIndices()
{
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    if (m_uploadedIndexVersion != m_indices->Version() || m_uploadedIndexVersion == 0)
    {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_indices->Size()), m_indices->Data(),
                     GL_STATIC_DRAW);
        m_uploadedIndexVersion = m_indices->Version();
    }
}

// ---------------------------------------------------------------------------
// Drawing

void GLDevice::SwapColours(const uint8_t* base, UINT count)
{
    // Without the B,G,R,A vertex-array extension the colours go through a
    // copy in OpenGL's order.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_colourScratch.resize(static_cast<size_t>(count) * 4);
    for (UINT i = 0; i < count; ++i)
    {
        const uint8_t* c = base + static_cast<size_t>(i) * m_stride + 12;
        uint8_t* d = &m_colourScratch[static_cast<size_t>(i) * 4];
        d[0] = c[2];
        d[1] = c[1];
        d[2] = c[0];
        d[3] = c[3];
    }
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, m_colourScratch.data());
}

HRESULT GLDevice::Clear(DWORD count, const void*, DWORD flags, D3DCOLOR colour, float z, DWORD stencil)
{
    Settle();
    if (!m_context || count != 0)
        return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_depth)
        return D3DERR_INVALIDCALL;
    // Clear fills the viewport, as Direct3D does, not the whole target.
    if (m_dirty & (kDirtyViewport | kDirtyTransform))
    {
        ApplyTransforms();
        ApplyViewport();
        m_dirty &= ~(kDirtyViewport | kDirtyTransform);
    }
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET)
    {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, m_maskAlpha ? GL_FALSE : GL_TRUE);
        glClearColor(((colour >> 16) & 0xff) / 255.0f, ((colour >> 8) & 0xff) / 255.0f,
                     (colour & 0xff) / 255.0f, (colour >> 24) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
        m_dirty |= kDirtyRenderState;
    }
    if (flags & D3DCLEAR_ZBUFFER)
    {
        glDepthMask(GL_TRUE);
        glClearDepth(z);
        mask |= GL_DEPTH_BUFFER_BIT;
        m_dirty |= kDirtyRenderState;
    }
    if (flags & D3DCLEAR_STENCIL)
        glClearStencil(static_cast<GLint>(stencil));
    glClear(mask);
    return D3D_OK;
}

// A software rasteriser starts drawing what is queued only when it is
// flushed, which a frame otherwise does once, at Present: all of the frame's
// rasterising then waits for the last draw. Handing large batches over as
// they come lets the rasteriser's threads draw them while the next ones are
// built. The first flush of a frame follows once 1,000 primitives have been
// queued, which is after the engine's first full quad batch (2,000
// triangles), so that the rasteriser starts early. Each later one waits for
// 4,000, two full batches: every flush wakes all of the rasteriser's threads
// and ends with all of them meeting, which a frame of many batches pays for
// at every batch otherwise. Small draws count together and are never flushed
// one by one.
const UINT kFirstHandOverPrimitives = 1000;
const UINT kHandOverPrimitives = 4000;

void GLDevice::HandOver(UINT primitives)
{
    m_primitivesQueued += primitives;
    if (m_primitivesQueued < (m_handedOver ? kHandOverPrimitives : kFirstHandOverPrimitives))
        return;
    m_primitivesQueued = 0;
    m_handedOver = true;
    glFlush();
}

HRESULT GLDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    Settle();
    const UINT vertices = VertexCount(type, primitiveCount);
    if (!m_context || !ValidateDraw(startVertex, vertices))
        return D3DERR_INVALIDCALL;
    if (primitiveCount == 0)
        return D3D_OK;
    ApplyState();
    BindArrays(m_stream->Data() + static_cast<size_t>(startVertex) * m_stride, vertices);
    glDrawArrays(PrimitiveMode(type), 0, static_cast<GLsizei>(vertices));
    HandOver(primitiveCount);
    return D3D_OK;
}

HRESULT GLDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                       UINT startIndex, UINT primitiveCount)
{
    Settle();
    const UINT indices = VertexCount(type, primitiveCount);
    if (!m_context || !m_indices || m_indices->Locked() ||
        static_cast<size_t>(startIndex + indices) * 2 > m_indices->Size() ||
        !ValidateDraw(m_baseVertex + minIndex, numVertices))
        return D3DERR_INVALIDCALL;
    if (primitiveCount == 0)
        return D3D_OK;
    const uint16_t* index = reinterpret_cast<const uint16_t*>(m_indices->Data()) + startIndex;
    // An index outside the promised range would read past the vertices.
    const uint16_t top = *std::max_element(index, index + indices);
    if (top >= minIndex + numVertices)
        return D3DERR_INVALIDCALL;
    ApplyState();
    if (BindArrays(m_stream->Data() + static_cast<size_t>(m_baseVertex) * m_stride, minIndex + numVertices))
    {
        BindIndices();
        glDrawElements(PrimitiveMode(type), static_cast<GLsizei>(indices), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * 2));
    }
    else
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDrawElements(PrimitiveMode(type), static_cast<GLsizei>(indices), GL_UNSIGNED_SHORT, index);
    }
    HandOver(primitiveCount);
    return D3D_OK;
}

} // namespace d3d8
