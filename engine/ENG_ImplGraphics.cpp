// Graphics side of the engine core: the Direct3D device's creation, reset and
// release, the mode search, scenes, and the device work behind the states.
#include "engine/ENG_Impl.h"
#include "platform/d3d8/D3DX8.h"
#include "platform/win32/Win32Window.h"

#include <cstring>

namespace
{

// The batcher in ENG_ImplBatch.cpp fills up to its own kBatchVertices, also 4000, without asking
// for the buffer's size, so the two constants must stay equal. 4000 vertices make 1000 quads and
// 6000 indices.
const UINT kVertexCount = 4000;
const UINT kQuadCount = kVertexCount / 4;
const UINT kIndexCount = kQuadCount * 6;
const UINT kVertexBytes = kVertexCount * sizeof(engVertex);
// These two ranks are return values of FormatId: 1 to 3 are the 16-bit formats, 4 and 5 the 32-bit
// ones. Renumbering FormatId means changing them too.
const int kA1R5G5B5Rank = 3;
const int k32BitRank = 4;

const char* FormatName(int format)
{
    // Indexed by FormatId, so the order must follow its return values; an unlisted format gives 0
    // and reads as UNKNOWN.
    static const char* const names[] = {"UNKNOWN", "R5G6B5", "X1R5G5B5", "A1R5G5B5", "X8R8G8B8", "A8R8G8B8"};
    return names[ENG_Impl::FormatId(format)];
}

int BppOf(int format)
{
    // An unknown format has rank 0 and therefore counts as 16 bits.
    return ENG_Impl::FormatId(format) >= k32BitRank ? 32 : 16;
}

// Takes the pointer by reference and clears it, so a second call does nothing and the null checks
// elsewhere can tell that the object is gone.
template <class T> void ReleaseAndClear(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

void FillPresentParams(D3DPRESENT_PARAMETERS* pp, bool windowedSet, int width, int height, D3DFORMAT format,
                       bool vsync, HWND window, bool depth)
{
    // The zeroing matters beyond tidiness: a windowed device must have refresh rate and
    // presentation interval 0, and those two are filled in below for full screen only.
    std::memset(pp, 0, sizeof *pp);
    pp->BackBufferWidth = width;
    pp->BackBufferHeight = height;
    pp->BackBufferFormat = format;
    // The copy swap effects allow no more than one back buffer.
    pp->BackBufferCount = 1;
    pp->MultiSampleType = D3DMULTISAMPLE_NONE;
    pp->SwapEffect =
        vsync ? D3DSWAPEFFECT_COPY_VSYNC : (windowedSet ? D3DSWAPEFFECT_COPY : D3DSWAPEFFECT_FLIP);
    pp->hDeviceWindow = window;
    pp->Windowed = windowedSet ? TRUE : FALSE;
    pp->EnableAutoDepthStencil = depth ? TRUE : FALSE;
    pp->AutoDepthStencilFormat = depth ? D3DFMT_D16 : D3DFMT_UNKNOWN;
    // Gfx_EndScene locks a pixel of the screen surface to wait for the driver, which a back buffer
    // allows only when created with this flag.
    pp->Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    if (!windowedSet)
    {
        pp->FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
        pp->FullScreen_PresentationInterval = vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    }
}

} // namespace

// Must run before GfxInit, GfxSetWindowed with a device, or GfxFpsChanging, which write through
// these pointers unchecked. presentParams owns nothing: it points at whichever of the two
// parameter blocks is in use, which is why GfxDestruct deletes the two blocks and merely clears
// it.
void ENG_Impl::GfxConstruct()
{
    windowedPresentParams = new D3DPRESENT_PARAMETERS();
    fullscreenPresentParams = new D3DPRESENT_PARAMETERS();
    presentParams = windowedPresentParams;
    viewMatrix = new D3DXMATRIX();
    projMatrix = new D3DXMATRIX();
    D3DXMatrixIdentity(viewMatrix);
    D3DXMatrixIdentity(projMatrix);
}

void ENG_Impl::GfxDestruct()
{
    delete windowedPresentParams;
    delete fullscreenPresentParams;
    delete viewMatrix;
    delete projMatrix;
    windowedPresentParams = fullscreenPresentParams = presentParams = nullptr;
    viewMatrix = projMatrix = nullptr;
}

// The result doubles as a rank: the mode search prefers the higher number, and FormatName and
// BppOf rely on the same order.
int ENG_Impl::FormatId(int format)
{
    switch (format)
    {
    case D3DFMT_R5G6B5:
        return 1;
    case D3DFMT_X1R5G5B5:
        return 2;
    case D3DFMT_A1R5G5B5:
        return 3;
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_A8R8G8B8:
        return 5;
    default:
        return 0;
    }
}

// Picks the full-screen format for the requested size, or, when no mode has
// that size, the nearest mode (which then becomes the screen size).
static D3DFORMAT ChooseFullscreenFormat(IDirect3D8* d3d, int* width, int* height, int bpp)
{
    D3DFORMAT best = D3DFMT_UNKNOWN;
    const UINT count = d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT);
    // A request for 16 bits rules out ranks 4 and 5; any other depth lets every format through,
    // and the highest rank wins. With 16 bits asked and both R5G6B5 and X1R5G5B5 listed, the
    // second is taken, 2 against 1.
    auto allowed = [bpp](D3DFORMAT f) { return bpp != 16 || ENG_Impl::FormatId(f) <= kA1R5G5B5Rank; };
    bool sizeListed = false;
    D3DDISPLAYMODE m;
    for (UINT i = 0; i < count; ++i)
    {
        if (FAILED(d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &m)))
            continue;
        if (static_cast<int>(m.Width) != *width || static_cast<int>(m.Height) != *height)
            continue;
        // Set before the format is tested: a size that exists only in formats not allowed ends in
        // D3DFMT_UNKNOWN, not in a switch to another size.
        sizeListed = true;
        if (allowed(m.Format) && ENG_Impl::FormatId(m.Format) > ENG_Impl::FormatId(best))
            best = m.Format;
    }
    if (sizeListed)
        return best;
    // The wanted size is kept aside because the outputs are overwritten from here on. The wide
    // type keeps the squared differences from overflowing.
    const long long wantW = *width, wantH = *height;
    *width = *height = 320;
    bool taken = false;
    long long bestDistance = 0;
    for (UINT i = 0; i < count; ++i)
    {
        if (FAILED(d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &m)))
            continue;
        const long long dw = static_cast<long long>(m.Width) - wantW,
                        dh = static_cast<long long>(m.Height) - wantH;
        // Squared distance between the sizes. For a wanted 800 x 600, 640 x 480 gives 160² + 120²
        // = 40000 and 1024 x 768 gives 224² + 168² = 78400, so 640 x 480 is nearer.
        const long long distance = dw * dw + dh * dh;
        // An equal distance is let through, so that the same size listed again in another format
        // can still improve the format.
        if (taken && distance > bestDistance)
            continue;
        taken = true;
        bestDistance = distance;
        *width = static_cast<int>(m.Width);
        *height = static_cast<int>(m.Height);
        if (allowed(m.Format) && ENG_Impl::FormatId(m.Format) >= ENG_Impl::FormatId(best))
            best = m.Format;
    }
    return best;
}

// Goes from the interface to the adapter checks, both parameter blocks, the window rectangles, the
// device and at last the buffers. The mode search may change screenWidth and screenHeight, so
// whatever depends on the size is worked out after it. A false return can leave objects behind;
// GfxDone copes with a partly built state.
bool ENG_Impl::GfxInit()
{
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!d3d)
    {
        PostError("Can't create D3D interface");
        return false;
    }
    D3DADAPTER_IDENTIFIER8 id;
    std::memset(&id, 0, sizeof id);
    d3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, D3DENUM_NO_WHQL_LEVEL, &id);
    const DWORD high = static_cast<DWORD>(id.DriverVersion.u.HighPart), low = id.DriverVersion.u.LowPart;
    LogInfo("D3D Driver: %s", id.Driver);
    LogInfo("Description: %s", id.Description);
    LogInfo("Version: %d.%d.%d.%d", HIWORD(high), LOWORD(high), HIWORD(low), LOWORD(low));
    D3DCAPS8 caps;
    std::memset(&caps, 0, sizeof caps);
    d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
    LogInfo("MaxSimultaneousTextures: %d", static_cast<int>(caps.MaxSimultaneousTextures));
    // Masked quads bind the picture to stage 0 and the mask to stage 1 in a single draw, so two
    // textures at once are the minimum.
    if (caps.MaxSimultaneousTextures < 2)
    {
        PostError("Single pass multitexturing not supported");
        return false;
    }

    D3DDISPLAYMODE desktop;
    if (FAILED(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop)) || desktop.Format == D3DFMT_UNKNOWN)
    {
        PostError("Can't determine desktop video mode");
        if (windowed)
            return false;
        // A full-screen start can go on without the desktop's format. The windowed block then
        // holds D3DFMT_UNKNOWN, and GfxSetWindowed refuses to switch while either block does.
        desktop.Format = D3DFMT_UNKNOWN;
    }
    const bool vsync = fpsSetting == -1;
    FillPresentParams(windowedPresentParams, true, screenWidth, screenHeight, desktop.Format, vsync, window,
                      zBuffer);

    const D3DFORMAT fullscreenFormat = ChooseFullscreenFormat(d3d, &screenWidth, &screenHeight, screenBpp);
    if (fullscreenFormat == D3DFMT_UNKNOWN)
    {
        // A windowed start survives this: only the full-screen block is left without a format,
        // which blocks a later switch.
        PostError("Can't find appropriate full screen video mode");
        if (!windowed)
            return false;
    }

    // The window is larger than the picture by its frame and caption. With a 3-pixel frame, an
    // 800-pixel picture needs a window 806 wide.
    const int windowWidth = screenWidth + 2 * GetSystemMetrics(SM_CXDLGFRAME);
    const int windowHeight =
        screenHeight + 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION);
    // A size no mode has became the nearest mode's (a size below the
    // smallest mode, that mode's): the window is centred at the size made,
    // not left where the size asked for would have been centred.
    if (!parentWindow && (windowedRect.right - windowedRect.left != windowWidth ||
                          windowedRect.bottom - windowedRect.top != windowHeight))
    {
        windowedRect.left = (GetSystemMetrics(SM_CXSCREEN) - windowWidth) / 2;
        windowedRect.top = (GetSystemMetrics(SM_CYSCREEN) - windowHeight) / 2;
    }
    windowedRect.right = windowedRect.left + windowWidth;
    windowedRect.bottom = windowedRect.top + windowHeight;
    fullscreenRect = {0, 0, screenWidth, screenHeight};

    FillPresentParams(fullscreenPresentParams, false, screenWidth, screenHeight, fullscreenFormat, vsync,
                      window, zBuffer);
    // The windowed block was filled before the mode search, so it takes the size that the search
    // settled on here.
    windowedPresentParams->BackBufferWidth = screenWidth;
    windowedPresentParams->BackBufferHeight = screenHeight;
    presentParams = windowed ? windowedPresentParams : fullscreenPresentParams;
    // From here screenBpp tells the depth in use, no longer the depth requested.
    screenBpp = BppOf(presentParams->BackBufferFormat);

    if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING, presentParams, &device)))
    {
        device = nullptr;
        PostError("Can't create D3D device");
        return false;
    }

    SetupWindowStyle();
    LogInfo("Mode: %d x %d x %s\n", screenWidth, screenHeight, FormatName(presentParams->BackBufferFormat));

    // A null vertices means that no scene is open. InitBuffers and Gfx_Clear both reach
    // FlushBatch, which must find it null and return.
    vertices = nullptr;
    currentTarget = nullptr;
    // Only fills projMatrix; InitBuffers sends it to the device together with the view, so both
    // matrices must be ready before that call.
    SetProjection(screenWidth, screenHeight);
    D3DXMatrixIdentity(viewMatrix);
    if (!InitBuffers())
        return false;
    Gfx_Clear(0);
    return true;
}

// Shared by GfxInit and GfxRestore: creates what lives in the default pool, then sets the device
// states again, since a reset loses both. It expects the old buffers and surfaces to be released
// already, as their pointers are overwritten here.
bool ENG_Impl::InitBuffers()
{
    // This call and the next add a reference to each surface, given back in ReleaseDefaultPool or
    // GfxDone.
    device->GetRenderTarget(&screenSurface);
    if (FAILED(device->GetDepthStencilSurface(&screenDepth)))
        screenDepth = nullptr;
    // Brings back the targets whose surfaces were released for a reset; their former contents are
    // not restored. A texture that can't be made stays null without failing the whole call, and
    // Gfx_BeginScene then refuses that target.
    for (engRenderTarget* t = targets; t; t = t->next)
    {
        if (!t->texture &&
            FAILED(D3DXCreateTexture(device, t->width, t->height, 1, D3DUSAGE_RENDERTARGET,
                                     presentParams->BackBufferFormat, D3DPOOL_DEFAULT, &t->texture)))
            t->texture = nullptr;
        if (t->hasDepth && !t->depth &&
            FAILED(device->CreateDepthStencilSurface(t->width, t->height, D3DFMT_D16, D3DMULTISAMPLE_NONE,
                                                     &t->depth)))
            t->depth = nullptr;
    }

    if (FAILED(device->CreateVertexBuffer(kVertexBytes, D3DUSAGE_WRITEONLY, ENG_VERTEX_FORMAT,
                                          D3DPOOL_DEFAULT, &vertexBuffer)))
    {
        vertexBuffer = nullptr;
        PostError("Can't create D3D vertex buffer");
        return false;
    }
    // A vertex format code in place of a shader handle selects the fixed-function pipeline, which
    // the stage states below configure.
    device->SetVertexShader(ENG_VERTEX_FORMAT);
    device->SetStreamSource(0, vertexBuffer, sizeof(engVertex));

    if (FAILED(device->CreateIndexBuffer(kIndexCount * sizeof(uint16_t), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                         D3DPOOL_DEFAULT, &indexBuffer)))
    {
        indexBuffer = nullptr;
        PostError("Can't create D3D index buffer");
        return false;
    }
    BYTE* bytes = nullptr;
    if (FAILED(indexBuffer->Lock(0, 0, &bytes, 0)))
    {
        PostError("Can't lock D3D index buffer");
        return false;
    }
    uint16_t* index = reinterpret_cast<uint16_t*>(bytes);
    // The index buffer is written once, because every quad uses the same pattern of two triangles.
    // Quad 2 starts at vertex 8 and gets 8, 9, 10 and 10, 11, 8. The highest index is 3999, well
    // within 16 bits.
    for (UINT q = 0; q < kQuadCount; ++q)
    {
        const uint16_t n = static_cast<uint16_t>(q * 4);
        const uint16_t pattern[6] = {n,
                                     static_cast<uint16_t>(n + 1),
                                     static_cast<uint16_t>(n + 2),
                                     static_cast<uint16_t>(n + 2),
                                     static_cast<uint16_t>(n + 3),
                                     n};
        std::memcpy(index + q * 6, pattern, sizeof pattern);
    }
    indexBuffer->Unlock();
    device->SetIndices(indexBuffer, 0);

    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // With reference 1 and greater-or-equal, pixels whose final alpha is 0 are dropped, so they
    // write neither colour nor depth.
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 1);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    // Sets the filter and the addressing of stage 0 from the current settings, so that they also
    // return after a reset.
    GfxSamplerStatesChanged();
    // Makes stage 1 run its two coordinates through the D3DTS_TEXTURE1 matrix; without it the
    // scale and offset from SetMaskMatrix would have no effect.
    device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    device->SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(1, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(1, D3DTSS_BORDERCOLOR, 0);

    primCount = 0;
    primType = ENG_PRIM_QUADS;
    // Matches no ordinary set of blend flags, so the first batch calls SetBlendMode and sets the
    // states that are not set here.
    blendMode = -1;
    // The batcher skips SetTexture when these fields already hold the wanted texture, so they must
    // agree with the null bindings made just below.
    currentTexture = nullptr;
    currentMask = nullptr;
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    device->SetTransform(D3DTS_VIEW, viewMatrix);
    device->SetTransform(D3DTS_PROJECTION, projMatrix);
    return true;
}

// Everything of the default pool goes before a reset, and comes back after.
static void ReleaseDefaultPool(ENG_Impl* e)
{
    // The device keeps what is bound to it: a render target or its texture
    // still bound would outlive the release and make the reset fail.
    if (e->currentTarget && e->screenSurface)
        e->device->SetRenderTarget(e->screenSurface, e->screenDepth);
    // Unbinding drops the device's own references; the cached fields follow, or the batcher would
    // believe the textures are still bound.
    e->device->SetTexture(0, nullptr);
    e->device->SetTexture(1, nullptr);
    e->currentTexture = e->currentMask = nullptr;
    ReleaseAndClear(e->screenSurface);
    ReleaseAndClear(e->screenDepth);
    for (engRenderTarget* t = e->targets; t; t = t->next)
    {
        ReleaseAndClear(t->texture);
        ReleaseAndClear(t->depth);
    }
    if (e->indexBuffer)
        e->device->SetIndices(nullptr, 0);
    ReleaseAndClear(e->indexBuffer);
    if (e->vertexBuffer)
    {
        // A non-null vertices means the buffer is locked. Vertices still queued are dropped here,
        // not drawn.
        if (e->vertices)
            e->vertexBuffer->Unlock();
        e->vertices = nullptr;
        e->device->SetStreamSource(0, nullptr, 0);
    }
    ReleaseAndClear(e->vertexBuffer);
}

// Release, reset, then rebuild, in that order: Reset fails while anything from the default pool is
// alive. It also serves to apply changed presentation parameters, as in GfxSetWindowed and
// GfxFpsChanging.
bool ENG_Impl::GfxRestore()
{
    if (!device)
        return false;
    ReleaseDefaultPool(this);
    // A failed reset leaves the device lost: report it, and the next frame's
    // Gfx_BeginScene tries again.
    if (FAILED(device->Reset(presentParams)))
    {
        System_Log("Gfx_Restore: device reset failed");
        return false;
    }
    // The reset puts the device back on the screen.
    currentTarget = nullptr;
    // The matrix may still be that of a render target or a clipping rectangle; it goes back to the
    // full screen before InitBuffers sends it.
    SetProjection(screenWidth, screenHeight);
    if (!InitBuffers())
        return false;
    // The callback runs last, when the device and buffers are usable again, and its answer becomes
    // the result of the whole restore.
    return gfxRestoreFunc ? gfxRestoreFunc() : true;
}

void ENG_Impl::GfxDone()
{
    // The loop ends only because Texture_Free takes the entry off textureList; it must go on doing
    // so.
    while (textureList)
        Texture_Free(textureList->texture);
    ReleaseAndClear(screenSurface);
    ReleaseAndClear(screenDepth);
    while (targets)
    {
        // Read before the delete, as the link lives in the object being freed.
        engRenderTarget* next = targets->next;
        ReleaseAndClear(targets->texture);
        ReleaseAndClear(targets->depth);
        delete targets;
        targets = next;
    }
    currentTarget = nullptr;
    // The device may be null here, when GfxInit gave up early, so each use of it is guarded.
    if (device)
    {
        device->SetTexture(0, nullptr);
        device->SetTexture(1, nullptr);
    }
    currentTexture = currentMask = nullptr;
    if (indexBuffer && device)
        device->SetIndices(nullptr, 0);
    ReleaseAndClear(indexBuffer);
    if (vertexBuffer)
    {
        if (vertices)
            vertexBuffer->Unlock();
        if (device)
            device->SetStreamSource(0, nullptr, 0);
    }
    vertices = nullptr;
    ReleaseAndClear(vertexBuffer);
    // The device goes after the resources made from it, and the interface that created it goes
    // last.
    ReleaseAndClear(device);
    ReleaseAndClear(d3d);
}

// Maps pixels with y pointing down onto the target, shifted half a pixel left and up so that texel
// centres meet pixel centres. Vectors multiply from the left, so the flip comes first, then the
// move, then the projection: at height 600, y = 0 becomes 600.5 and y = 600 becomes 0.5.
// Gfx_SetClipping builds the same mapping for a rectangle. The caller must send projMatrix to the
// device.
void ENG_Impl::SetProjection(int width, int height)
{
    D3DXMATRIX scale, move, ortho;
    D3DXMatrixScaling(&scale, 1.0f, -1.0f, 1.0f);
    D3DXMatrixTranslation(&move, -0.5f, height + 0.5f, 0.0f);
    D3DXMatrixOrthoOffCenterLH(&ortho, 0, static_cast<float>(width), 0, static_cast<float>(height), 0.0f,
                               1.0f);
    D3DXMatrixMultiply(projMatrix, &scale, &move);
    D3DXMatrixMultiply(projMatrix, projMatrix, &ortho);
}

void ENG_Impl::GfxSetWindowed(bool value)
{
    // Before the device exists the flag alone is enough, as GfxInit picks the parameter block from
    // it.
    if (!device)
    {
        windowed = value;
        return;
    }
    if (value == windowed || windowedPresentParams->BackBufferFormat == D3DFMT_UNKNOWN ||
        fullscreenPresentParams->BackBufferFormat == D3DFMT_UNKNOWN)
        return;
    // Remembers where the window stands before going full screen.
    if (windowed && window)
        GetWindowRect(window, &windowedRect);
    windowed = value;
    presentParams = windowed ? windowedPresentParams : fullscreenPresentParams;
    screenBpp = BppOf(presentParams->BackBufferFormat);
    if (window)
        SetWindowLongA(window, GWL_STYLE, windowed ? windowedStyle : fullscreenStyle);
    GfxRestore();
    SetupWindowStyle();
}

// Vertical sync is chosen by -1. The parameters are read by the device only at creation or reset,
// hence the restore; without a device GfxRestore returns at once.
void ENG_Impl::GfxFpsChanging(int, int newValue)
{
    const bool vsync = newValue == -1;
    windowedPresentParams->SwapEffect = vsync ? D3DSWAPEFFECT_COPY_VSYNC : D3DSWAPEFFECT_COPY;
    fullscreenPresentParams->SwapEffect = vsync ? D3DSWAPEFFECT_COPY_VSYNC : D3DSWAPEFFECT_FLIP;
    fullscreenPresentParams->FullScreen_PresentationInterval =
        vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    GfxRestore();
}

void ENG_Impl::GfxSamplerStatesChanged()
{
    if (!device)
        return;
    // Drawn first, so that what is already queued keeps the filter and addressing it was queued
    // under.
    FlushBatch(false);
    // Called directly because SetBatchNearest skips the work when its flag is unchanged, even
    // though textureFilter may have changed.
    SetFirstStageFilter(false);
    const DWORD address = textureClamp ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, address);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, address);
}

// Saves the back buffer, whichever render target is current. GetBackBuffer adds a reference,
// released once the file is written.
bool ENG_Impl::GfxSaveSnapshot(const char* path)
{
    IDirect3DSurface8* surface = nullptr;
    if (!device || !path || FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface)))
        return false;
    const bool saved = SUCCEEDED(D3DXSaveSurfaceToFileA(path, D3DXIFF_BMP, surface, nullptr, nullptr));
    surface->Release();
    return saved;
}

// --- scenes -------------------------------------------------------------------

bool ENG_Impl::Gfx_BeginScene(engTarget target)
{
    if (!device)
        return false;
    // A lost device can't be reset yet, so the frame is skipped; D3DERR_DEVICENOTRESET says that
    // the time for a reset has come.
    const HRESULT level = device->TestCooperativeLevel();
    if (level == D3DERR_DEVICELOST)
        return false;
    // A reset that failed earlier left no buffers: try it again now too.
    if (level == D3DERR_DEVICENOTRESET || !vertexBuffer)
    {
        // The desktop's format may have changed while the device was lost, and a windowed back
        // buffer has to follow it.
        if (windowed)
        {
            D3DDISPLAYMODE desktop;
            if (FAILED(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop)) ||
                desktop.Format == D3DFMT_UNKNOWN)
            {
                PostError("Can't determine desktop video mode");
                return false;
            }
            windowedPresentParams->BackBufferFormat = desktop.Format;
            screenBpp = BppOf(desktop.Format);
        }
        if (!GfxRestore())
            return false;
    }
    // Tested after the restore, which clears vertices: a scene cut off by a lost device doesn't
    // block the new one.
    if (vertices)
    {
        PostError("Gfx_BeginScene: Scene is already being rendered");
        return false;
    }
    // The view and projection are reset on a change of target only; on the same target, the
    // transform and clipping of the last scene stay in force.
    if (target != currentTarget)
    {
        HRESULT hr;
        if (target)
        {
            IDirect3DSurface8* surface = nullptr;
            hr = target->texture ? target->texture->GetSurfaceLevel(0, &surface) : D3DERR_INVALIDCALL;
            if (SUCCEEDED(hr))
            {
                hr = device->SetRenderTarget(surface, target->depth);
                // The device holds its own reference to a surface it has accepted, so the one from
                // GetSurfaceLevel is given back whether or not the call worked.
                surface->Release();
            }
        }
        else
        {
            hr = device->SetRenderTarget(screenSurface, screenDepth);
        }
        if (FAILED(hr))
        {
            PostError("Gfx_BeginScene: Can't set render target");
            return false;
        }
        // Depth testing follows what the target has: its own depth surface, or for the screen the
        // zBuffer setting.
        device->SetRenderState(D3DRS_ZENABLE, (target ? target->depth != nullptr : zBuffer) ? TRUE : FALSE);
        SetProjection(target ? target->width : screenWidth, target ? target->height : screenHeight);
        device->SetTransform(D3DTS_PROJECTION, projMatrix);
        D3DXMatrixIdentity(viewMatrix);
        device->SetTransform(D3DTS_VIEW, viewMatrix);
        currentTarget = target;
    }
    device->BeginScene();
    BYTE* bytes = nullptr;
    // The buffer stays locked while quads are queued; FlushBatch unlocks it to draw and locks it
    // again. If this lock fails, the scene just begun is closed and vertices stays null, so
    // Gfx_EndScene does nothing.
    if (FAILED(vertexBuffer->Lock(0, 0, &bytes, 0)))
    {
        device->EndScene();
        return false;
    }
    vertices = reinterpret_cast<engVertex*>(bytes);
    return true;
}

void ENG_Impl::Gfx_EndScene()
{
    // Nothing to close when Gfx_BeginScene failed.
    if (!device || !vertices)
        return;
    // Must come before EndScene, as it may draw. The true argument leaves the buffer unlocked and
    // vertices null, which marks the scene as closed.
    FlushBatch(true);
    device->EndScene();
    if (screenSurface)
    {
        // Reading a pixel back waits until the driver has drawn the frame, so
        // that it never queues frames ahead; one pixel is enough for that.
        const RECT one = {0, 0, 1, 1};
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(screenSurface->LockRect(&locked, &one, D3DLOCK_READONLY)))
            screenSurface->UnlockRect();
    }
    // A scene drawn into a render target shows nothing by itself, so it is neither presented nor
    // counted as a frame.
    if (!currentTarget)
    {
        device->Present(nullptr, nullptr, nullptr, nullptr);
        gfxCounters.EndFrame();
    }
}

void ENG_Impl::Gfx_Clear(uint32_t colour)
{
    if (!device)
        return;
    // What is queued was drawn before the clear.
    FlushBatch(false);
    // The same choice as for D3DRS_ZENABLE in Gfx_BeginScene: asking to clear a depth buffer that
    // isn't there would make the call fail.
    const bool depth = currentTarget ? currentTarget->depth != nullptr : zBuffer;
    // The 16-bit depth buffers have no stencil, and asking to clear one would
    // make the whole clear fail.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | (depth ? D3DCLEAR_ZBUFFER : 0), colour, 1.0f, 0);
}
