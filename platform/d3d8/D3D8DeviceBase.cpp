/*
 * Holds the part of a Direct3D 8 device that needs no graphics driver: it checks arguments, stores
 * states, transforms and bindings, and creates the resources. Setters record what changed in
 * m_dirty, while calls such as BindRenderTarget, TextureCreated and ReleaseDriverObjects mark the
 * points where the driver side must follow. A bound object is held by a reference, taken before
 * the old one is dropped. Two counts govern the lifetime: m_refs for users of the device and
 * m_resourceRefs for living resources, and the object is deleted only when both are zero.
 * Default-pool resources are counted separately, as they block Reset.
 */
#include "platform/d3d8/D3D8DeviceBase.h"
#include "platform/d3d8/PixelFormat.h"

#include <cstring>

namespace d3d8
{

D3DMATRIX IdentityMatrix()
{
    D3DMATRIX m;
    std::memset(&m, 0, sizeof m);
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// A missing surface counts as 0 by 0, which spares callers a null check.
void SurfaceSize(Surface* surface, unsigned* width, unsigned* height)
{
    *width = surface ? surface->Width() : 0;
    *height = surface ? surface->Height() : 0;
}

DeviceBase::DeviceBase(IDirect3D8* owner, const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps)
    : m_owner(owner), m_params(params), m_caps(caps)
{
    // Keeps the IDirect3D8 object alive for as long as the device exists; the destructor gives
    // this reference back.
    m_owner->AddRef();
    m_backBuffer = new Surface(this, SurfaceKind::BackBuffer, params.BackBufferWidth, params.BackBufferHeight,
                               params.BackBufferFormat, nullptr);
    m_backBuffer->automatic = true;
    if (params.EnableAutoDepthStencil)
    {
        m_autoDepth = new Surface(this, SurfaceKind::DepthStencil, params.BackBufferWidth,
                                  params.BackBufferHeight, params.AutoDepthStencilFormat, nullptr);
        m_autoDepth->automatic = true;
    }
    // Runs last because it binds the back buffer and depth surface made above. It does not call
    // BindRenderTarget; Reset does that itself.
    ResetStates();
}

DeviceBase::~DeviceBase()
{
    m_owner->Release();
}

// The last Release takes the device apart in a fixed order: bindings, driver objects, then its own
// surfaces. The object itself stays in memory while the application still holds resources, and
// ResourceGone deletes it with the last of them.
ULONG DeviceBase::Release()
{
    const ULONG left = --m_refs;
    if (left != 0)
        return left;
    // Drop every binding, as the device's own references go with it.
    for (DWORD s = 0; s < kStageCount; ++s)
        SetTexture(s, nullptr);
    SetStreamSource(0, nullptr, 0);
    SetIndices(nullptr, 0);
    if (m_target)
        m_target->Release();
    if (m_depth)
        m_depth->Release();
    m_target = m_depth = nullptr;
    ReleaseDriverObjects();
    // Set only after the bindings are gone. A resource that ends while they are being dropped sees
    // m_refs at 0 but this flag still false, so ResourceGone does not delete the device in the
    // middle of this method.
    m_driverReleased = true;
    Surface* own[2] = {m_backBuffer, m_autoDepth};
    m_backBuffer = m_autoDepth = nullptr;
    ++m_refs; // keeps this object alive while its own surfaces go
    for (Surface* s : own)
        if (s)
            s->Release();
    --m_refs;
    if (m_resourceRefs == 0)
        delete this;
    return 0;
}

// Must be called once for each resource that ends, with the pool it was created in, or Reset would
// go on refusing. May delete the device, so the caller must not touch it afterwards.
void DeviceBase::ResourceGone(D3DPOOL pool)
{
    --m_resourceRefs;
    if (pool == D3DPOOL_DEFAULT && m_defaultPoolResources > 0)
        --m_defaultPoolResources;
    if (m_refs == 0 && m_resourceRefs == 0 && m_driverReleased)
        delete this;
}

// Expects m_params to be up to date, since the depth test and the viewport are derived from it.
// States not named below are left at 0.
void DeviceBase::ResetStates()
{
    std::memset(m_renderStates, 0, sizeof m_renderStates);
    m_renderStates[D3DRS_ZENABLE] = m_params.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    m_renderStates[D3DRS_FILLMODE] = 3;  // solid
    m_renderStates[D3DRS_SHADEMODE] = 2; // Gouraud
    m_renderStates[D3DRS_ZWRITEENABLE] = TRUE;
    m_renderStates[D3DRS_ALPHATESTENABLE] = FALSE;
    m_renderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    m_renderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    m_renderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    m_renderStates[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    m_renderStates[D3DRS_ALPHAREF] = 0;
    m_renderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    m_renderStates[D3DRS_ALPHABLENDENABLE] = FALSE;
    m_renderStates[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    m_renderStates[D3DRS_LIGHTING] = TRUE;
    m_renderStates[D3DRS_COLORVERTEX] = TRUE;
    for (DWORD s = 0; s < kStageCount; ++s)
    {
        DWORD* t = m_stageStates[s];
        std::memset(t, 0, sizeof m_stageStates[s]);
        // Only stage 0 starts active; the others are disabled until the application sets them up.
        t[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        t[D3DTSS_TEXCOORDINDEX] = s;
        t[D3DTSS_ADDRESSU] = t[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        t[D3DTSS_MAGFILTER] = t[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        t[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        t[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        // Goes through SetTexture rather than clearing the pointer, so that the reference held on
        // the old texture is released.
        SetTexture(s, nullptr);
        m_textureMatrix[s] = IdentityMatrix();
    }
    m_view = m_projection = m_world = IdentityMatrix();
    SetStreamSource(0, nullptr, 0);
    SetIndices(nullptr, 0);
    m_fvf = 0;
    // Releasing first is fine even when the back buffer is the current target, because
    // m_backBuffer holds a reference of its own.
    if (m_target)
        m_target->Release();
    if (m_depth)
        m_depth->Release();
    m_target = m_backBuffer;
    m_target->AddRef();
    m_depth = m_autoDepth;
    if (m_depth)
        m_depth->AddRef();
    m_viewport = {0, 0, m_params.BackBufferWidth, m_params.BackBufferHeight, 0.0f, 1.0f};
    // Everything is marked, so that no value sent to the driver earlier is taken as current.
    m_dirty = kDirtyAll;
}

HRESULT DeviceBase::GetDeviceCaps(D3DCAPS8* caps)
{
    if (!caps)
        return D3DERR_INVALIDCALL;
    *caps = m_caps;
    return D3D_OK;
}

HRESULT DeviceBase::Reset(D3DPRESENT_PARAMETERS* params)
{
    if (!params || params->BackBufferWidth == 0 || params->BackBufferHeight == 0)
        return D3DERR_INVALIDCALL;
    // As on the real thing: a reset with resources of the default pool still
    // alive fails, and the caller must release them first.
    if (m_defaultPoolResources > 0)
        return D3DERR_INVALIDCALL;
    // Tells an existing depth surface, which only needs a new size, from one that has to be
    // created because the device had none so far.
    const bool hadDepth = m_autoDepth != nullptr;
    m_params = *params;
    m_backBuffer->Resize(params->BackBufferWidth, params->BackBufferHeight);
    if (m_autoDepth)
        m_autoDepth->Resize(params->BackBufferWidth, params->BackBufferHeight);
    if (params->EnableAutoDepthStencil && !hadDepth)
    {
        m_autoDepth = new Surface(this, SurfaceKind::DepthStencil, params->BackBufferWidth,
                                  params->BackBufferHeight, params->AutoDepthStencilFormat, nullptr);
        m_autoDepth->automatic = true;
    }
    // The states are reset and the target is bound even if this fails; the caller still gets the
    // error.
    const HRESULT hr = ResizeBackBuffer();
    ResetStates();
    BindRenderTarget();
    return hr;
}

HRESULT DeviceBase::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface8** surface)
{
    // There is a single back buffer, so only index 0 exists.
    if (!surface || index != 0)
        return D3DERR_INVALIDCALL;
    m_backBuffer->AddRef();
    *surface = m_backBuffer;
    return D3D_OK;
}

HRESULT DeviceBase::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture8** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (width == 0 || height == 0 || width > m_caps.MaxTextureWidth || height > m_caps.MaxTextureHeight ||
        !IsTextureFormat(format))
        return D3DERR_INVALIDCALL;
    // A render target must live in the default pool and cannot have a compressed format.
    if ((usage & D3DUSAGE_RENDERTARGET) && (pool != D3DPOOL_DEFAULT || IsCompressed(format)))
        return D3DERR_INVALIDCALL;
    // Counts the levels down to 1 by 1, led by the longer side: 256 by 64 takes eight halvings,
    // which gives 9. The shorter side may reach 0 here, which does no harm to the count.
    unsigned full = 1;
    for (unsigned w = width, h = height; w > 1 || h > 1; w >>= 1, h >>= 1)
        ++full;
    if (levels == 0 || levels > full)
        levels = full;
    if (usage & D3DUSAGE_RENDERTARGET)
        levels = 1;
    Texture* t = new Texture(this, width, height, levels, usage, format, pool);
    // Counted so that Reset refuses to run while the texture lives; ResourceGone takes it off
    // again.
    if (pool == D3DPOOL_DEFAULT)
        ++m_defaultPoolResources;
    TextureCreated(t);
    *texture = t;
    return D3D_OK;
}

// The length is in bytes. Usage and vertex format are ignored here; the format that matters is the
// one given to SetVertexShader.
HRESULT DeviceBase::CreateVertexBuffer(UINT length, DWORD, DWORD, D3DPOOL pool,
                                       IDirect3DVertexBuffer8** buffer)
{
    if (!buffer || length == 0)
        return D3DERR_INVALIDCALL;
    *buffer = new VertexBuffer(this, length, pool);
    if (pool == D3DPOOL_DEFAULT)
        ++m_defaultPoolResources;
    return D3D_OK;
}

HRESULT DeviceBase::CreateIndexBuffer(UINT length, DWORD, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer8** buffer)
{
    // Only 16-bit indices are accepted.
    if (!buffer || length == 0 || format != D3DFMT_INDEX16)
        return D3DERR_INVALIDCALL;
    *buffer = new IndexBuffer(this, length, pool);
    if (pool == D3DPOOL_DEFAULT)
        ++m_defaultPoolResources;
    return D3D_OK;
}

HRESULT DeviceBase::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE,
                                              IDirect3DSurface8** surface)
{
    if (!surface || width == 0 || height == 0 || format != D3DFMT_D16)
        return D3DERR_INVALIDCALL;
    Surface* s = new Surface(this, SurfaceKind::DepthStencil, width, height, format, nullptr);
    // Goes with the increment below: unlike the automatic depth surface, which Reset resizes
    // itself, this one has to be released before a Reset.
    s->countsForReset = true;
    ++m_defaultPoolResources;
    DepthSurfaceCreated(s);
    *surface = s;
    return D3D_OK;
}

HRESULT DeviceBase::SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depth)
{
    // The casts hold only for surfaces created by this layer. A null target keeps the current one,
    // while a null depth unbinds the depth surface.
    Surface* t = target ? static_cast<Surface*>(target) : m_target;
    Surface* d = static_cast<Surface*>(depth);
    if (t->Kind() == SurfaceKind::DepthStencil ||
        (t->Kind() == SurfaceKind::TextureLevel && !(t->OwnerTexture()->Usage() & D3DUSAGE_RENDERTARGET)))
        return D3DERR_INVALIDCALL;
    // The depth surface may be larger than the target but not smaller, since every pixel drawn
    // needs a depth value.
    if (d && (d->Kind() != SurfaceKind::DepthStencil || d->Width() < t->Width() || d->Height() < t->Height()))
        return D3DERR_INVALIDCALL;
    // The new references come before the old ones are dropped: with a null target t is the current
    // one, and releasing it first could destroy it.
    t->AddRef();
    if (d)
        d->AddRef();
    if (m_target)
        m_target->Release();
    if (m_depth)
        m_depth->Release();
    m_target = t;
    m_depth = d;
    // A new target discards the earlier viewport, so SetViewport has to come after this call.
    m_viewport = {0, 0, t->Width(), t->Height(), 0.0f, 1.0f};
    m_dirty = kDirtyAll;
    return BindRenderTarget();
}

HRESULT DeviceBase::GetRenderTarget(IDirect3DSurface8** target)
{
    if (!target)
        return D3DERR_INVALIDCALL;
    // No null check is needed, as a target stays bound from the constructor until the last
    // Release.
    m_target->AddRef();
    *target = m_target;
    return D3D_OK;
}

HRESULT DeviceBase::GetDepthStencilSurface(IDirect3DSurface8** depth)
{
    if (!depth)
        return D3DERR_INVALIDCALL;
    *depth = m_depth;
    if (!m_depth)
        return D3DERR_NOTAVAILABLE;
    m_depth->AddRef();
    return D3D_OK;
}

// Scenes do not nest. ValidateDraw refuses draws outside the pair of BeginScene and EndScene.
HRESULT DeviceBase::BeginScene()
{
    if (m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = true;
    return D3D_OK;
}

HRESULT DeviceBase::EndScene()
{
    if (!m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = false;
    return D3D_OK;
}

HRESULT DeviceBase::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    switch (state)
    {
    case D3DTS_VIEW:
        m_view = *matrix;
        break;
    case D3DTS_PROJECTION:
        m_projection = *matrix;
        break;
    case D3DTS_WORLD:
        m_world = *matrix;
        break;
    case D3DTS_TEXTURE0:
    case D3DTS_TEXTURE1:
        // The state number gives the stage, so D3DTS_TEXTURE1 lands in entry 1. Only the texture
        // matrix is marked, which leaves the vertex transforms as they are.
        m_textureMatrix[state - D3DTS_TEXTURE0] = *matrix;
        m_dirty |= kDirtyTextureMatrix;
        return D3D_OK;
    default:
        return D3DERR_INVALIDCALL;
    }
    m_dirty |= kDirtyTransform;
    return D3D_OK;
}

HRESULT DeviceBase::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    switch (state)
    {
    case D3DTS_VIEW:
        *matrix = m_view;
        return D3D_OK;
    case D3DTS_PROJECTION:
        *matrix = m_projection;
        return D3D_OK;
    case D3DTS_WORLD:
        *matrix = m_world;
        return D3D_OK;
    case D3DTS_TEXTURE0:
    case D3DTS_TEXTURE1:
        *matrix = m_textureMatrix[state - D3DTS_TEXTURE0];
        return D3D_OK;
    default:
        return D3DERR_INVALIDCALL;
    }
}

HRESULT DeviceBase::SetViewport(const D3DVIEWPORT8* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    unsigned w, h;
    SurfaceSize(m_target, &w, &h);
    // The viewport must lie inside the render target, as Direct3D demands.
    if (viewport->X > w || viewport->Y > h || viewport->Width > w - viewport->X ||
        viewport->Height > h - viewport->Y || viewport->MinZ < 0.0f || viewport->MaxZ > 1.0f)
        return D3DERR_INVALIDCALL;
    m_viewport = *viewport;
    m_dirty |= kDirtyViewport | kDirtyTransform;
    return D3D_OK;
}

HRESULT DeviceBase::GetViewport(D3DVIEWPORT8* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = m_viewport;
    return D3D_OK;
}

HRESULT DeviceBase::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (state <= 0 || state >= D3DRS_MAX)
        return D3DERR_INVALIDCALL;
    // Setting the same value again marks nothing, which saves needless driver work.
    if (m_renderStates[state] != value)
    {
        m_renderStates[state] = value;
        m_dirty |= kDirtyRenderState;
    }
    return D3D_OK;
}

HRESULT DeviceBase::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (!value || state <= 0 || state >= D3DRS_MAX)
        return D3DERR_INVALIDCALL;
    *value = m_renderStates[state];
    return D3D_OK;
}

HRESULT DeviceBase::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture)
{
    if (!texture || stage >= kStageCount)
        return D3DERR_INVALIDCALL;
    *texture = m_textures[stage];
    if (m_textures[stage])
        m_textures[stage]->AddRef();
    return D3D_OK;
}

HRESULT DeviceBase::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture)
{
    if (stage >= kStageCount)
        return D3DERR_INVALIDCALL;
    // Goes down through IDirect3DTexture8, so the pointer must come from this layer's
    // CreateTexture. Null stays null and unbinds the stage.
    Texture* t = static_cast<Texture*>(static_cast<IDirect3DTexture8*>(texture));
    // An unchanged binding takes no further reference and marks nothing.
    if (t == m_textures[stage])
        return D3D_OK;
    if (t)
        t->AddRef();
    if (m_textures[stage])
        m_textures[stage]->Release();
    m_textures[stage] = t;
    m_dirty |= kDirtyStage;
    return D3D_OK;
}

HRESULT DeviceBase::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (!value || stage >= kStageCount || type <= 0 || type >= D3DTSS_MAX)
        return D3DERR_INVALIDCALL;
    *value = m_stageStates[stage][type];
    return D3D_OK;
}

HRESULT DeviceBase::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= kStageCount || type <= 0 || type >= D3DTSS_MAX)
        return D3DERR_INVALIDCALL;
    if (m_stageStates[stage][type] != value)
    {
        m_stageStates[stage][type] = value;
        // The transform flags decide how the texture matrix is applied, so they mark that matrix
        // instead of the stage.
        m_dirty |= type == D3DTSS_TEXTURETRANSFORMFLAGS ? kDirtyTextureMatrix : kDirtyStage;
    }
    return D3D_OK;
}

HRESULT DeviceBase::SetVertexShader(DWORD handle)
{
    // Only fixed-function formats of untransformed vertices with a colour
    // and two-dimensional texture coordinates are drawn by this layer.
    const DWORD known = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEXCOUNT_MASK;
    // The number of texture coordinate sets sits from bit 8 upwards, so 0x200 means two. A handle
    // of 0 fails the position test, which leaves ResetStates as the only source of an m_fvf of 0.
    if ((handle & ~known) != 0 || !(handle & D3DFVF_XYZ) ||
        ((handle & D3DFVF_TEXCOUNT_MASK) >> 8) > kStageCount)
        return D3DERR_INVALIDCALL;
    m_fvf = handle;
    return D3D_OK;
}

HRESULT DeviceBase::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride)
{
    if (stream != 0)
        return D3DERR_INVALIDCALL;
    VertexBuffer* b = static_cast<VertexBuffer*>(buffer);
    // Taken before the old reference is dropped, so binding the same buffer again cannot destroy
    // it.
    if (b)
        b->AddRef();
    if (m_stream)
        m_stream->Release();
    m_stream = b;
    m_stride = stride;
    return D3D_OK;
}

HRESULT DeviceBase::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex)
{
    IndexBuffer* b = static_cast<IndexBuffer*>(buffer);
    if (b)
        b->AddRef();
    if (m_indices)
        m_indices->Release();
    m_indices = b;
    m_baseVertex = baseVertexIndex;
    return D3D_OK;
}

// Lists use separate vertices, while strips and fans share them: 4 triangles take 12 vertices as a
// list but 6 as a strip or fan. An unknown type gives 0.
UINT DeviceBase::VertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount)
{
    switch (type)
    {
    case D3DPT_POINTLIST:
        return primitiveCount;
    case D3DPT_LINELIST:
        return primitiveCount * 2;
    case D3DPT_LINESTRIP:
        return primitiveCount + 1;
    case D3DPT_TRIANGLELIST:
        return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitiveCount + 2;
    }
    return 0;
}

// Checks that the scene is open, that an unlocked stream and a vertex format are set, and that the
// stream holds the vertices asked for.
bool DeviceBase::ValidateDraw(UINT firstVertex, UINT vertexCount) const
{
    if (!m_inScene || !m_stream || m_stream->Locked() || m_fvf == 0)
        return false;
    // Widened to size_t before adding, so that large 32-bit values do not wrap where size_t has 64
    // bits. First vertex 10 and 6 vertices at a stride of 24 need 384 bytes.
    const size_t need = (static_cast<size_t>(firstVertex) + vertexCount) * m_stride;
    // Three floats of position take 12 bytes, a colour 4 and each coordinate pair 8, so position,
    // colour and one pair need 24. A larger stride is accepted, as vertices may carry extra bytes.
    const size_t minStride =
        12 + ((m_fvf & D3DFVF_DIFFUSE) ? 4 : 0) + 8 * ((m_fvf & D3DFVF_TEXCOUNT_MASK) >> 8);
    return m_stride >= minStride && need <= m_stream->Size();
}

} // namespace d3d8
