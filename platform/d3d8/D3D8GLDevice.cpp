// The device: making it, letting go of the driver's objects, and the
// textures and depth surfaces it keeps in OpenGL.
#include "platform/d3d8/D3D8GLDevice.h"
#include "platform/d3d8/GlxConfig.h"
#include "platform/d3d8/PixelFormat.h"
#include "platform/win32/Win32Window.h"

#include <SDL_opengl.h>

#include <cstring>

namespace d3d8
{

GLDevice::GLDevice(IDirect3D8* owner, const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps,
                   SDL_Window* window, SDL_GLContext context, HWND deviceWindow)
    : DeviceBase(owner, params, caps), m_window(window), m_deviceWindow(deviceWindow), m_gl(window, context)
{
    const Settled gl = Settle();
    m_profile = CurrentDriverProfile();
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
    ApplyDisplayMode();
    glGenFramebuffers(1, &m_fbo);
    glGenBuffers(1, &m_streamBuffer);
    glGenBuffers(1, &m_indexBuffer);
    glGenFramebuffers(1, &m_backFbo);
    glGenRenderbuffers(1, &m_backColour);
    if (m_autoDepth)
        glGenRenderbuffers(1, &m_autoDepth->glName);
    AllocateAutoDepth(gl);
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
    ApplySwapInterval(gl);
    BindTarget(gl);
    if (m_profile.presentFromThread)
        m_gl.StartPresentThread();
}

// A frame handed to the present thread is on the display before anything
// else touches the window's framebuffer or the drawing context's state.
GLDevice::Settled GLDevice::Settle()
{
    return m_gl.Settle();
}

// Windows gives the display a full-screen device's size, and the desktop's
// back when the device goes windowed or away; the window layer covers the
// display with the window instead. (A window it does not know, a test's own
// SDL window, stays as it is.)
void GLDevice::ApplyDisplayMode()
{
    const bool full = !m_params.Windowed;
    Win32SetDisplayMode(m_deviceWindow, full ? static_cast<int>(m_params.BackBufferWidth) : 0,
                        full ? static_cast<int>(m_params.BackBufferHeight) : 0);
}

void GLDevice::ReleaseDriverObjects()
{
    // The targets are gone already: the frame on its way is only waited for,
    // which the present thread does as it goes.
    DeleteObjects(m_gl.StopPresenting());
    m_gl.Close();
    Win32SetDisplayMode(m_deviceWindow, 0, 0);
}

void GLDevice::DeleteObjects(const Settled&)
{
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
}

// ---------------------------------------------------------------------------
// Resources

void GLDevice::TextureCreated(Texture* t)
{
    const Settled gl = Settle();
    if (!gl.Live())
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
        UploadLevel0(gl, t, RECT{0, 0, static_cast<LONG>(t->Width()), static_cast<LONG>(t->Height())});
    m_dirty |= kDirtyStage;
}

void GLDevice::TextureDestroyed(Texture* t)
{
    const Settled gl = Settle();
    if (m_liveTextures.erase(t) && t->glName && gl.Live())
        glDeleteTextures(1, &t->glName);
    t->glName = 0;
    m_dirty |= kDirtyStage;
}

void GLDevice::TextureUnlocked(Texture* t, const RECT& rect)
{
    const Settled gl = Settle();
    if (gl.Live() && t->glName)
        UploadLevel0(gl, t, rect);
}

void GLDevice::UploadLevel0(const Settled&, Texture* t, const RECT& rect)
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
    const Settled gl = Settle();
    if (!gl.Live())
        return;
    m_liveDepth.insert(s);
    glGenRenderbuffers(1, &s->glName);
    glBindRenderbuffer(GL_RENDERBUFFER, s->glName);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, s->Width(), s->Height());
}

void GLDevice::DepthSurfaceDestroyed(Surface* s)
{
    const Settled gl = Settle();
    if (m_liveDepth.erase(s) && s->glName && gl.Live())
        glDeleteRenderbuffers(1, &s->glName);
    s->glName = 0;
}

} // namespace d3d8
