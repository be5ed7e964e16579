/*
 * Keeps texture pixels in memory, lends them out through locks, and reports the birth and death of
 * each resource to its device. A texture lock checks the level, the rectangle and that no lock is
 * open, then points into the stored bits; the matching unlock hands the locked rectangle to the
 * device unless the lock was read-only. A surface of a texture forwards its calls to that texture,
 * so both share one lock state. The back buffer has no stored bits and is read into a scratch copy
 * instead.
 */
#include "platform/d3d8/D3D8DeviceBase.h"
#include "platform/d3d8/PixelFormat.h"

#include <algorithm>

namespace d3d8
{
namespace
{

// Accepts a non-empty rectangle that lies inside width by height. The sign tests come first: with
// left at least 0 and right above it, right can't be negative when it is cast to unsigned. For 64
// by 64, {0, 0, 64, 64} passes and {10, 0, 10, 64} fails as empty.
bool ValidRect(const RECT& r, unsigned width, unsigned height)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           static_cast<unsigned>(r.right) <= width && static_cast<unsigned>(r.bottom) <= height;
}

} // namespace

// ---------------------------------------------------------------------------
// Texture

Texture::Texture(DeviceBase* device, unsigned width, unsigned height, unsigned levels, DWORD usage,
                 D3DFORMAT format, D3DPOOL pool)
    : Resource(device), m_width(width), m_height(height), m_levels(levels), m_usage(usage), m_format(format),
      m_pool(pool)
{
    m_device->ResourceAdded();
    // A render target lives in the driver only; every other texture keeps
    // its level 0 here, cleared to transparent black.
    if (!(usage & D3DUSAGE_RENDERTARGET))
        m_bits.assign(LevelBytes(format, width, height), 0);
}

Texture::~Texture()
{
    // The texture is still whole here, so the device can read its fields, such as glName.
    m_device->TextureDestroyed(this);
    m_device->ResourceGone(m_pool);
}

// For a compressed format this is the distance between rows of 4 by 4 blocks, so LockRect divides
// top by 4 before multiplying by it.
size_t Texture::Pitch() const
{
    return RowPitch(m_format, m_width);
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (!desc || level >= m_levels)
        return D3DERR_INVALIDCALL;
    desc->Format = m_format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    // Long thin textures reach one pixel on one side first: 256 by 16 at level 6 is 4 by 1, not 4
    // by 0.
    desc->Width = std::max(1u, m_width >> level);
    desc->Height = std::max(1u, m_height >> level);
    desc->Size = static_cast<UINT>(LevelBytes(m_format, desc->Width, desc->Height));
    return D3D_OK;
}

// Each call makes a new surface, which the caller must release. The surface holds a reference to
// this texture and keeps it alive.
HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface)
{
    // Only the top level is a surface of its own here: nothing draws into or
    // reads from the lower levels, which the driver derives from level 0.
    if (!surface || level != 0)
        return D3DERR_INVALIDCALL;
    *surface = new Surface(m_device, SurfaceKind::TextureLevel, m_width, m_height, m_format, this);
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    // Empty bits mean a render target, which has nothing here to lock. A second lock fails until
    // the first is undone.
    if (!locked || level != 0 || m_locked || m_bits.empty())
        return D3DERR_INVALIDCALL;
    RECT r = {0, 0, static_cast<LONG>(m_width), static_cast<LONG>(m_height)};
    if (rect)
    {
        if (!ValidRect(*rect, m_width, m_height))
            return D3DERR_INVALIDCALL;
        r = *rect;
        // The pointer can only address whole blocks, so a rectangle must start on a block corner.
        if (IsCompressed(m_format) && (r.left % 4 || r.top % 4))
            return D3DERR_INVALIDCALL;
    }
    const size_t pitch = Pitch();
    // A DXT1 block takes 8 bytes, so a texture 64 pixels wide has a pitch of 128, and a rectangle
    // at left 8, top 4 starts at 1 * 128 + 16 = 144.
    size_t offset;
    if (IsCompressed(m_format))
        offset = (r.top / 4) * pitch + RowPitch(m_format, r.left);
    else
        offset = r.top * pitch + RowPitch(m_format, r.left);
    locked->Pitch = static_cast<int>(pitch);
    locked->pBits = m_bits.data() + offset;
    m_locked = true;
    // The flag and the rectangle are kept because UnlockRect receives neither.
    m_lockReadOnly = (flags & D3DLOCK_READONLY) != 0;
    m_lockRect = r;
    return D3D_OK;
}

HRESULT Texture::UnlockRect(UINT level)
{
    if (level != 0 || !m_locked)
        return D3DERR_INVALIDCALL;
    m_locked = false;
    if (!m_lockReadOnly)
        m_device->TextureUnlocked(this, m_lockRect);
    return D3D_OK;
}

// ---------------------------------------------------------------------------
// Surface

Surface::Surface(DeviceBase* device, SurfaceKind kind, unsigned width, unsigned height, D3DFORMAT format,
                 Texture* texture)
    : Resource(device), m_kind(kind), m_width(width), m_height(height), m_format(format), m_texture(texture)
{
    m_device->ResourceAdded();
    // This reference is given back in the destructor, so the raw pointer stays valid for the
    // surface's whole life.
    if (m_texture)
        m_texture->AddRef();
}

Surface::~Surface()
{
    if (m_kind == SurfaceKind::DepthStencil)
        m_device->DepthSurfaceDestroyed(this);
    if (m_texture)
        m_texture->Release();
    // Only a depth surface made on its own counts among the objects a reset
    // must see released; a texture's surface counts with its texture.
    m_device->ResourceGone(countsForReset ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED);
}

void Surface::Resize(unsigned width, unsigned height)
{
    // Only the recorded size changes; LockRect sizes m_readBack afresh each time.
    m_width = width;
    m_height = height;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    // The texture's own usage and pool are reported, not the default-pool values below.
    if (m_texture)
        return m_texture->GetLevelDesc(0, desc);
    desc->Format = m_format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = m_kind == SurfaceKind::DepthStencil ? D3DUSAGE_DEPTHSTENCIL : D3DUSAGE_RENDERTARGET;
    desc->Pool = D3DPOOL_DEFAULT;
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->Width = m_width;
    desc->Height = m_height;
    // Depth is counted at two bytes a pixel, so 640 by 480 gives 614400.
    desc->Size =
        static_cast<UINT>(m_kind == SurfaceKind::DepthStencil ? m_width * m_height * 2
                                                              : LevelBytes(m_format, m_width, m_height));
    return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    // The texture's lock flag rules here; m_locked of the surface stays unused.
    if (m_texture)
        return m_texture->LockRect(0, locked, rect, flags);
    if (!locked || m_locked || m_kind != SurfaceKind::BackBuffer)
        return D3DERR_INVALIDCALL;
    // The back buffer is read back on every lock; what is written to it is
    // not sent back (the engine only reads it).
    RECT r = {0, 0, static_cast<LONG>(m_width), static_cast<LONG>(m_height)};
    if (rect)
    {
        if (!ValidRect(*rect, m_width, m_height))
            return D3DERR_INVALIDCALL;
        r = *rect;
    }
    // The copy holds just the rectangle, so its first byte is the top left pixel asked for: 100 by
    // 50 takes 20000 bytes with a pitch of 400.
    const unsigned w = r.right - r.left, h = r.bottom - r.top;
    m_readBack.assign(static_cast<size_t>(w) * h * 4, 0);
    if (!m_device->ReadBackBuffer(r, m_readBack.data()))
        return D3DERR_INVALIDCALL;
    locked->Pitch = static_cast<int>(w * 4);
    locked->pBits = m_readBack.data();
    m_locked = true;
    return D3D_OK;
}

HRESULT Surface::UnlockRect()
{
    if (m_texture)
        return m_texture->UnlockRect(0);
    if (!m_locked)
        return D3DERR_INVALIDCALL;
    m_locked = false;
    return D3D_OK;
}

// ---------------------------------------------------------------------------
// Buffers

template <class Interface> void Resource<Interface>::AddDeviceRef()
{
    // Defined here because the header only declares DeviceBase, and this call needs the full
    // class.
    m_device->AddRef();
}

template <class Interface> IDirect3DDevice8* Resource<Interface>::DeviceInterface()
{
    return m_device;
}

template <class Interface, D3DRESOURCETYPE kType>
MemoryBuffer<Interface, kType>::MemoryBuffer(DeviceBase* device, UINT length, D3DPOOL pool)
    : Resource<Interface>(device), m_pool(pool), m_data(length, 0)
{
    this->m_device->ResourceAdded();
}

template <class Interface, D3DRESOURCETYPE kType> MemoryBuffer<Interface, kType>::~MemoryBuffer()
{
    this->m_device->ResourceGone(m_pool);
}

// The template members defined above exist for these types only; a further interface needs its own
// line here or it fails to link.
template class Resource<IDirect3DTexture8>;
template class Resource<IDirect3DSurface8>;
template class Resource<IDirect3DVertexBuffer8>;
template class Resource<IDirect3DIndexBuffer8>;
template class MemoryBuffer<IDirect3DVertexBuffer8, D3DRTYPE_VERTEXBUFFER>;
template class MemoryBuffer<IDirect3DIndexBuffer8, D3DRTYPE_INDEXBUFFER>;

} // namespace d3d8
