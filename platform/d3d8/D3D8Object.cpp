// The Direct3D object over SDL2's video subsystem and OpenGL.
#include "platform/d3d8/D3D8GLDevice.h"
#include "platform/d3d8/D3D8Window.h"
#include "platform/win32/Win32Window.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// Direct3DCreate8 starts SDL's video subsystem and returns an object that answers adapter queries
// from SDL's display modes and from the strings and limits of an OpenGL driver. CreateDevice then
// makes a context on a window and passes it, with the caps, to a GLDevice. Mode list and driver
// facts are each read once, on first use, and kept in the object. Two process-wide hooks can step
// in: one turns window handles into SDL windows, the other replaces the creation of the whole
// object.
D3D8WindowResolver g_resolver = nullptr;

// Modes offers a size only if both sides fit the desktop: 1366x768 admits 1280x720 but not
// 1280x800. The order here is free, since Modes sorts its result.
const UINT kCommonSizes[][2] = {{640, 480},   {800, 600},   {1024, 768},  {1152, 864},
                                {1280, 720},  {1280, 800},  {1280, 960},  {1280, 1024},
                                {1366, 768},  {1440, 900},  {1600, 900},  {1600, 1200},
                                {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1440}};
D3D8CreateFunction g_create = nullptr;

// D3DFMT_UNKNOWN makes Modes leave out a mode that SDL lists. An 8-bit palette layout ends there,
// while a 24-bit one counts as D3DFMT_X8R8G8B8.
D3DFORMAT FormatOf(Uint32 pixelFormat)
{
    switch (pixelFormat)
    {
    case SDL_PIXELFORMAT_ARGB8888:
        return D3DFMT_A8R8G8B8;
    case SDL_PIXELFORMAT_RGB565:
        return D3DFMT_R5G6B5;
    case SDL_PIXELFORMAT_RGB555:
        return D3DFMT_X1R5G5B5;
    case SDL_PIXELFORMAT_ARGB1555:
        return D3DFMT_A1R5G5B5;
    default:
        // Every other 24- or 32-bit layout is shown as the 32-bit format
        // without alpha; the GL context makes its own back buffer anyway.
        return SDL_BITSPERPIXEL(pixelFormat) >= 24 ? D3DFMT_X8R8G8B8 : D3DFMT_UNKNOWN;
    }
}

// A textureUnits still at 0 after Probe means that no context could be had; GetDeviceCaps relies
// on that.
struct AdapterInfo
{
    bool probed = false;
    std::string vendor, renderer, version;
    int textureUnits = 0;
    int maxTextureSize = 0;
};

class GLDirect3D final : public d3d8::Counted<IDirect3D8>
{
public:
    // Balances the SDL_InitSubSystem in Direct3DCreate8. SDL counts these calls, so video stays up
    // for any other holder.
    ~GLDirect3D() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    UINT GetAdapterCount() override { return 1; }

    HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* id) override
    {
        if (adapter != D3DADAPTER_DEFAULT || !id)
            return D3DERR_INVALIDCALL;
        // Without a context the strings stay empty, and the call still succeeds with empty names
        // and version 0.
        Probe();
        std::memset(id, 0, sizeof *id);
        std::snprintf(id->Driver, sizeof id->Driver, "%s", m_info.vendor.c_str());
        std::snprintf(id->Description, sizeof id->Description, "%s", m_info.renderer.c_str());
        // The four 16-bit parts of the driver version, from the numbers of
        // the GL version string ("4.5 (Compatibility Profile) Mesa 22.3.6").
        unsigned part[4] = {0, 0, 0, 0};
        // The string quoted above gives 4, 5, 22 and 3; the final 6 is dropped because four parts
        // are full. HighPart becomes 0x00040005 and LowPart 0x00160003.
        int n = 0;
        for (const char* p = m_info.version.c_str(); *p && n < 4;)
        {
            if (*p >= '0' && *p <= '9')
            {
                unsigned v = 0;
                // The cap at 0xffff keeps a long number from spilling into the neighbouring 16-bit
                // part, and v * 10 from overflowing.
                while (*p >= '0' && *p <= '9')
                    v = std::min(0xffffu, v * 10 + (*p++ - '0'));
                part[n++] = v;
            }
            else
            {
                ++p;
            }
        }
        id->DriverVersion.u.HighPart = static_cast<LONG>((part[0] << 16) | part[1]);
        id->DriverVersion.u.LowPart = (part[2] << 16) | part[3];
        return D3D_OK;
    }

    UINT GetAdapterModeCount(UINT adapter) override
    {
        return adapter == D3DADAPTER_DEFAULT ? static_cast<UINT>(Modes().size()) : 0;
    }

    // The index refers to the same cached list that GetAdapterModeCount measures, so count and
    // entries agree for the object's lifetime.
    HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) override
    {
        const std::vector<D3DDISPLAYMODE>& modes = Modes();
        if (adapter != D3DADAPTER_DEFAULT || !out || mode >= modes.size())
            return D3DERR_INVALIDCALL;
        *out = modes[mode];
        return D3D_OK;
    }

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override
    {
        SDL_DisplayMode m;
        // SDL is asked last, so m is read only after SDL has filled it.
        if (adapter != D3DADAPTER_DEFAULT || !out || SDL_GetDesktopDisplayMode(0, &m) != 0)
            return D3DERR_INVALIDCALL;
        *out = {static_cast<UINT>(m.w), static_cast<UINT>(m.h), static_cast<UINT>(m.refresh_rate),
                FormatOf(m.format)};
        return D3D_OK;
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override
    {
        if (adapter != D3DADAPTER_DEFAULT || type != D3DDEVTYPE_HAL || !caps)
            return D3DERR_INVALIDCALL;
        Probe();
        if (m_info.textureUnits == 0)
            return D3DERR_NOTAVAILABLE;
        // Caps not set below read as 0, also in the copy CreateDevice hands to GLDevice.
        std::memset(caps, 0, sizeof *caps);
        caps->DeviceType = type;
        caps->AdapterOrdinal = adapter;
        caps->MaxTextureWidth = caps->MaxTextureHeight = static_cast<DWORD>(m_info.maxTextureSize);
        // The layer drives two stages, whatever more the driver has.
        caps->MaxSimultaneousTextures = caps->MaxTextureBlendStages =
            std::min<DWORD>(d3d8::kStageCount, static_cast<DWORD>(m_info.textureUnits));
        caps->MaxPrimitiveCount = 0xffff;
        caps->MaxVertexIndex = 0xffff;
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD, D3DPRESENT_PARAMETERS* pp,
                         IDirect3DDevice8** device) override
    {
        if (!device)
            return D3DERR_INVALIDCALL;
        *device = nullptr;
        if (adapter != D3DADAPTER_DEFAULT || type != D3DDEVTYPE_HAL || !pp || pp->BackBufferWidth == 0 ||
            pp->BackBufferHeight == 0)
            return D3DERR_INVALIDCALL;
        // The device window takes precedence; the focus window serves only when none is given.
        SDL_Window* window = D3D8WindowFromHandle(pp->hDeviceWindow ? pp->hDeviceWindow : focusWindow);
        // SDL can make a context only on a window created with SDL_WINDOW_OPENGL, so others are
        // refused before anything is allocated.
        if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL))
            return D3DERR_INVALIDCALL;
        D3D8PrepareWindowAttributes();
        // Must follow D3D8PrepareWindowAttributes, which sets the depth size to 16 and would
        // overwrite a 0 chosen here.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, pp->EnableAutoDepthStencil ? 16 : 0);
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context)
        {
            std::fprintf(stderr, "d3d8: no OpenGL context: %s\n", SDL_GetError());
            return D3DERR_NOTAVAILABLE;
        }
        // Current before GetDeviceCaps, so that a first Probe reads this context instead of making
        // a hidden window.
        SDL_GL_MakeCurrent(window, context);
        D3DCAPS8 caps;
        if (FAILED(GetDeviceCaps(adapter, type, &caps)))
        {
            // No device has received the context yet, so it is released here.
            SDL_GL_DeleteContext(context);
            return D3DERR_NOTAVAILABLE;
        }
        *device = new d3d8::GLDevice(this, *pp, caps, window, context,
                                     pp->hDeviceWindow ? pp->hDeviceWindow : focusWindow);
        return D3D_OK;
    }

private:
    const std::vector<D3DDISPLAYMODE>& Modes()
    {
        if (!m_modesRead)
        {
            m_modesRead = true;
            SDL_DisplayMode m;
            // A failure gives a negative count, and the loop is skipped.
            const int count = SDL_GetNumDisplayModes(0);
            for (int i = 0; i < count; ++i)
                if (SDL_GetDisplayMode(0, i, &m) == 0 && FormatOf(m.format) != D3DFMT_UNKNOWN)
                    m_modes.push_back({static_cast<UINT>(m.w), static_cast<UINT>(m.h),
                                       static_cast<UINT>(m.refresh_rate), FormatOf(m.format)});
            D3DDISPLAYMODE desktop;
            if (SUCCEEDED(GetAdapterDisplayMode(0, &desktop)))
            {
                m_modes.push_back(desktop);
                // The back buffer is scaled onto the window, so every common
                // size up to the desktop's works as a full-screen mode, as a
                // display adapter would list them (a virtual X server or the
                // off-screen driver lists only the desktop).
                for (const auto& size : kCommonSizes)
                    if (size[0] <= desktop.Width && size[1] <= desktop.Height)
                        for (D3DFORMAT f : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8})
                            m_modes.push_back({size[0], size[1], desktop.RefreshRate, f});
            }
            // One entry per size and format, smallest first: a search that
            // prefers the later of equal candidates then takes the larger mode.
            auto key = [](const D3DDISPLAYMODE& d) { return std::make_tuple(d.Width, d.Height, d.Format); };
            std::sort(m_modes.begin(), m_modes.end(),
                      [&](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) { return key(a) < key(b); });
            // std::unique drops only adjacent equals, hence the sort first. The refresh rate is
            // not in the key: 1920x1080 at 60 and at 144 Hz in one format leave a single entry,
            // and which rate survives is unspecified.
            m_modes.erase(std::unique(m_modes.begin(), m_modes.end(),
                                      [&](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b)
                                      { return key(a) == key(b); }),
                          m_modes.end());
        }
        return m_modes;
    }

    // The driver's names and limits need a context: a device's when one is
    // current, else a short-lived hidden window's.
    void Probe()
    {
        if (m_info.probed)
            return;
        // Set before the attempt, so a failure is remembered too: later calls return at once and
        // GetDeviceCaps keeps answering D3DERR_NOTAVAILABLE.
        m_info.probed = true;
        SDL_Window* hidden = nullptr;
        SDL_GLContext own = nullptr;
        if (!SDL_GL_GetCurrentContext())
        {
            D3D8PrepareWindowAttributes();
            hidden = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            own = hidden ? SDL_GL_CreateContext(hidden) : nullptr;
            if (!own)
            {
                if (hidden)
                    SDL_DestroyWindow(hidden);
                return;
            }
        }
        auto text = [](GLenum name)
        {
            // glGetString may return null, which std::string must not be built from.
            const GLubyte* s = glGetString(name);
            return std::string(s ? reinterpret_cast<const char*>(s) : "");
        };
        m_info.vendor = text(GL_VENDOR);
        m_info.renderer = text(GL_RENDERER);
        m_info.version = text(GL_VERSION);
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &m_info.textureUnits);
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_info.maxTextureSize);
        // No context was current before the hidden one, so none is made
        // current again.
        if (own)
        {
            SDL_GL_DeleteContext(own);
            SDL_DestroyWindow(hidden);
        }
    }

    AdapterInfo m_info;
    bool m_modesRead = false;
    std::vector<D3DDISPLAYMODE> m_modes;
};

} // namespace

// Passing null brings back the lookup through Win32GetSDLWindow.
void D3D8SetWindowResolver(D3D8WindowResolver resolver)
{
    g_resolver = resolver;
}

SDL_Window* D3D8WindowFromHandle(HWND window)
{
    // A null handle stops here, so a resolver is not called with one.
    if (!window)
        return nullptr;
    return g_resolver ? g_resolver(window) : Win32GetSDLWindow(window);
}

// SDL keeps these attributes globally and applies them to windows and contexts made afterwards, so
// this has to run before either is created.
void D3D8PrepareWindowAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
}

void D3D8SetCreateFunction(D3D8CreateFunction create)
{
    g_create = create;
}

IDirect3D8* Direct3DCreate8(UINT sdkVersion)
{
    // An installed function takes over completely: neither the version check nor SDL's start-up
    // below runs. Installing null restores them.
    if (g_create)
        return g_create(sdkVersion);
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    // Comes after the version check, so a refused version leaves no subsystem reference to give
    // back.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        std::fprintf(stderr, "d3d8: no video driver: %s\n", SDL_GetError());
        return nullptr;
    }
    return new GLDirect3D();
}
