#pragma once
// The resources shared by every device of the layer: textures with a CPU copy
// of level 0 (Lock hands out a pointer into it), surfaces, and vertex and index
// buffers held in memory. The device they came from uploads what changed.
#include "platform/d3d8/D3D8.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace d3d8
{

class DeviceBase;

template <class Interface> class Counted : public Interface
{
public:
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

private:
    ULONG m_refs = 1;
};

// A resource knows the device it came from and keeps it alive.
template <class Interface> class Resource : public Counted<Interface>
{
public:
    HRESULT GetDevice(IDirect3DDevice8** device) override
    {
        if (!device)
            return D3DERR_INVALIDCALL;
        AddDeviceRef();
        *device = DeviceInterface();
        return D3D_OK;
    }

protected:
    explicit Resource(DeviceBase* device) : m_device(device) {}
    void AddDeviceRef();
    IDirect3DDevice8* DeviceInterface();

    DeviceBase* m_device;
};

class Texture final : public Resource<IDirect3DTexture8>
{
public:
    Texture(DeviceBase* device, unsigned width, unsigned height, unsigned levels, DWORD usage,
            D3DFORMAT format, D3DPOOL pool);
    ~Texture() override;

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return m_levels; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    unsigned Width() const { return m_width; }
    unsigned Height() const { return m_height; }
    unsigned Levels() const { return m_levels; }
    DWORD Usage() const { return m_usage; }
    D3DFORMAT Format() const { return m_format; }
    D3DPOOL Pool() const { return m_pool; }
    size_t Pitch() const;
    // Level 0 in the texture's own format.
    std::vector<uint8_t>& Bits() { return m_bits; }

    // Owned by the device that draws with the texture.
    unsigned glName = 0;
    DWORD appliedSampler[5] = {~0u, ~0u, ~0u, ~0u, ~0u};

private:
    unsigned m_width, m_height, m_levels;
    DWORD m_usage;
    D3DFORMAT m_format;
    D3DPOOL m_pool;
    std::vector<uint8_t> m_bits;
    bool m_locked = false;
    bool m_lockReadOnly = false;
    RECT m_lockRect = {0, 0, 0, 0};
};

enum class SurfaceKind
{
    TextureLevel,
    BackBuffer,
    DepthStencil
};

class Surface final : public Resource<IDirect3DSurface8>
{
public:
    Surface(DeviceBase* device, SurfaceKind kind, unsigned width, unsigned height, D3DFORMAT format,
            Texture* texture);
    ~Surface() override;

    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    SurfaceKind Kind() const { return m_kind; }
    Texture* OwnerTexture() const { return m_texture; }
    unsigned Width() const { return m_width; }
    unsigned Height() const { return m_height; }
    void Resize(unsigned width, unsigned height);

    unsigned glName = 0;         // renderbuffer of a depth surface
    bool automatic = false;      // the device's own back buffer or depth buffer
    bool countsForReset = false; // a depth surface of the default pool, made on its own

private:
    SurfaceKind m_kind;
    unsigned m_width, m_height;
    D3DFORMAT m_format;
    Texture* m_texture;
    std::vector<uint8_t> m_readBack;
    bool m_locked = false;
};

inline unsigned NextBufferVersion()
{
    static unsigned last = 0;
    return ++last;
}

// Vertex and index buffers live in memory; draws read them from there.
template <class Interface, D3DRESOURCETYPE kType> class MemoryBuffer final : public Resource<Interface>
{
public:
    MemoryBuffer(DeviceBase* device, UINT length, D3DPOOL pool);
    ~MemoryBuffer() override;
    D3DRESOURCETYPE GetType() override { return kType; }
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD) override
    {
        if (!data || m_locked || offset > m_data.size() || size > m_data.size() - offset)
            return D3DERR_INVALIDCALL;
        *data = m_data.data() + offset;
        m_locked = true;
        return D3D_OK;
    }
    HRESULT Unlock() override
    {
        if (!m_locked)
            return D3DERR_INVALIDCALL;
        m_locked = false;
        m_version = NextBufferVersion();
        return D3D_OK;
    }
    // Changes with every unlock and is never shared by two buffers, so that a
    // copy held by the driver knows when it is stale.
    unsigned Version() const { return m_version; }
    const uint8_t* Data() const { return m_data.data(); }
    size_t Size() const { return m_data.size(); }
    bool Locked() const { return m_locked; }

private:
    D3DPOOL m_pool;
    std::vector<uint8_t> m_data;
    bool m_locked = false;
    unsigned m_version = 0;
};

typedef MemoryBuffer<IDirect3DVertexBuffer8, D3DRTYPE_VERTEXBUFFER> VertexBuffer;
typedef MemoryBuffer<IDirect3DIndexBuffer8, D3DRTYPE_INDEXBUFFER> IndexBuffer;

} // namespace d3d8
