/*
 * Stands in for the driver with a Direct3D object and device that check calls and store them
 * instead of drawing. Install points Direct3DCreate8 at CreateRecording; the object made there
 * answers queries from the test's RecordingAdapter, and its CreateDevice leaves the new device
 * where Device() finds it. Draw calls are validated against the bound buffers and then copied by
 * Record into the public list that tests read. The adapter is shared by pointer between test,
 * object and device, so it must outlive both.
 */
#include "platform/d3d8/D3D8Recording.h"

#include <algorithm>
#include <cstring>

namespace d3d8
{
namespace
{

RecordingAdapter* g_adapter = nullptr;
// The device made last, not owned. It is cleared when that device releases its driver objects or
// is destroyed.
RecordingDevice* g_device = nullptr;

class RecordingDirect3D final : public Counted<IDirect3D8>
{
public:
    explicit RecordingDirect3D(RecordingAdapter* adapter) : m_adapter(adapter) {}

    UINT GetAdapterCount() override { return 1; }

    HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* id) override
    {
        if (adapter != D3DADAPTER_DEFAULT || !id)
            return D3DERR_INVALIDCALL;
        std::memset(id, 0, sizeof *id);
        std::strcpy(id->Driver, "recording");
        std::strcpy(id->Description, "Recording device");
        id->DriverVersion.u.HighPart = (1 << 16) | 2;
        id->DriverVersion.u.LowPart = (3 << 16) | 4;
        return D3D_OK;
    }

    // Read from the adapter at each call, so a test may change the modes after the object exists.
    UINT GetAdapterModeCount(UINT adapter) override
    {
        return adapter == D3DADAPTER_DEFAULT ? static_cast<UINT>(m_adapter->modes.size()) : 0;
    }

    HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) override
    {
        if (adapter != D3DADAPTER_DEFAULT || !out || mode >= m_adapter->modes.size())
            return D3DERR_INVALIDCALL;
        *out = m_adapter->modes[mode];
        return D3D_OK;
    }

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override
    {
        if (adapter != D3DADAPTER_DEFAULT || !out || m_adapter->desktopFails)
            return D3DERR_INVALIDCALL;
        *out = m_adapter->desktop;
        return D3D_OK;
    }

    // Unlike the OpenGL object, this accepts any device type and echoes it back.
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override
    {
        if (adapter != D3DADAPTER_DEFAULT || !caps)
            return D3DERR_INVALIDCALL;
        std::memset(caps, 0, sizeof *caps);
        caps->DeviceType = type;
        caps->MaxTextureWidth = caps->MaxTextureHeight = 4096;
        caps->MaxSimultaneousTextures = caps->MaxTextureBlendStages = m_adapter->maxSimultaneousTextures;
        caps->MaxPrimitiveCount = caps->MaxVertexIndex = 0xffff;
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND, DWORD, D3DPRESENT_PARAMETERS* pp,
                         IDirect3DDevice8** device) override
    {
        if (!device)
            return D3DERR_INVALIDCALL;
        *device = nullptr;
        if (adapter != D3DADAPTER_DEFAULT || !pp || pp->BackBufferWidth == 0 || pp->BackBufferHeight == 0 ||
            m_adapter->createDeviceFails)
            return D3DERR_INVALIDCALL;
        D3DCAPS8 caps;
        GetDeviceCaps(adapter, type, &caps);
        // A second device takes the place of the first in Device(); the first works on but can no
        // longer be found there.
        g_device = new RecordingDevice(this, *pp, caps, m_adapter);
        *device = g_device;
        return D3D_OK;
    }

private:
    RecordingAdapter* m_adapter;
};

// Without an installed adapter there is nothing to answer from, so creation fails.
IDirect3D8* CreateRecording(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION || !g_adapter)
        return nullptr;
    return new RecordingDirect3D(g_adapter);
}

} // namespace

RecordingDevice::RecordingDevice(IDirect3D8* owner, const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps,
                                 RecordingAdapter* adapter)
    : DeviceBase(owner, params, caps), m_adapter(adapter)
{
}

RecordingDevice::~RecordingDevice()
{
    // The comparison matters when an older device goes after a newer one was made: the pointer to
    // the newer must stay.
    if (g_device == this)
        g_device = nullptr;
}

void RecordingDevice::ReleaseDriverObjects()
{
    if (g_device == this)
        g_device = nullptr;
}

HRESULT RecordingDevice::TestCooperativeLevel()
{
    return m_adapter->cooperativeLevel;
}

// With failingResets at 2, the first two calls return D3DERR_DEVICELOST without reaching the base
// class and the third does the real reset. If that succeeds, resets is 3, failedResets is 2 and
// the cooperative level is back to D3D_OK.
HRESULT RecordingDevice::Reset(D3DPRESENT_PARAMETERS* params)
{
    ++resets;
    if (m_adapter->failingResets > 0)
    {
        --m_adapter->failingResets;
        ++failedResets;
        return D3DERR_DEVICELOST;
    }
    const HRESULT hr = DeviceBase::Reset(params);
    if (SUCCEEDED(hr))
        m_adapter->cooperativeLevel = D3D_OK;
    else
        ++failedResets;
    return hr;
}

// A call between BeginScene and EndScene is refused and not counted.
HRESULT RecordingDevice::Present(const RECT*, const RECT*, HWND, const void*)
{
    if (m_inScene)
        return D3DERR_INVALIDCALL;
    ++presents;
    return D3D_OK;
}

// Only whole-target clears are accepted, and clearing depth or stencil needs a depth surface. The
// colour is stored whatever the flags, so a depth-only clear adds an entry too.
HRESULT RecordingDevice::Clear(DWORD count, const void*, DWORD flags, D3DCOLOR colour, float, DWORD)
{
    if (count != 0 || ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_depth))
        return D3DERR_INVALIDCALL;
    clears.push_back(colour);
    return D3D_OK;
}

// Gives black with zero alpha. The caller's buffer needs four bytes per pixel: 200 for a 10 by 5
// rectangle.
bool RecordingDevice::ReadBackBuffer(const RECT& rect, uint8_t* bgra)
{
    std::memset(bgra, 0, static_cast<size_t>(rect.right - rect.left) * (rect.bottom - rect.top) * 4);
    return true;
}

// Copies the states by value, so later state changes leave earlier records as they were. The
// textures are kept as bare pointers, good for comparing identity.
void RecordingDevice::Record(bool indexed, D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* first,
                             UINT vertexCount)
{
    RecordedDraw d;
    d.indexed = indexed;
    d.type = type;
    d.primitiveCount = primitiveCount;
    d.toScreen = m_target->Kind() == SurfaceKind::BackBuffer;
    for (DWORD s = 0; s < kStageCount; ++s)
        d.textures[s] = m_textures[s];
    std::memcpy(d.renderStates, m_renderStates, sizeof d.renderStates);
    std::memcpy(d.stageStates, m_stageStates, sizeof d.stageStates);
    d.view = m_view;
    d.projection = m_projection;
    d.textureMatrix1 = m_textureMatrix[1];
    d.viewport = m_viewport;
    // The caller must have checked the range first, as this reads vertexCount * m_stride bytes: 96
    // for four vertices of 24 bytes.
    d.vertices.assign(first, first + static_cast<size_t>(vertexCount) * m_stride);
    draws.push_back(std::move(d));
}

HRESULT RecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    const UINT vertices = VertexCount(type, primitiveCount);
    if (primitiveCount == 0 || !ValidateDraw(startVertex, vertices))
        return D3DERR_INVALIDCALL;
    Record(false, type, primitiveCount, m_stream->Data() + static_cast<size_t>(startVertex) * m_stride,
           vertices);
    return D3D_OK;
}

HRESULT RecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                              UINT startIndex, UINT primitiveCount)
{
    // For an indexed draw this is the number of indices, not vertices. Each takes 2 bytes, so two
    // listed triangles from index 6 need a buffer of at least (6 + 6) * 2 = 24 bytes.
    const UINT indices = VertexCount(type, primitiveCount);
    if (primitiveCount == 0 || !m_indices || m_indices->Locked() ||
        static_cast<size_t>(startIndex + indices) * 2 > m_indices->Size() ||
        !ValidateDraw(m_baseVertex + minIndex, numVertices))
        return D3DERR_INVALIDCALL;
    // Stores the declared vertex range in buffer order, not in index order, and the indices
    // themselves are not kept. With base vertex 100, minIndex 4 and a stride of 24, the copy
    // starts at byte 2496.
    Record(true, type, primitiveCount,
           m_stream->Data() + static_cast<size_t>(m_baseVertex + minIndex) * m_stride, numVertices);
    return D3D_OK;
}

void RecordingDriver::Install(RecordingAdapter* adapter)
{
    g_adapter = adapter;
    D3D8SetCreateFunction(CreateRecording);
}

// Objects and devices already made keep their own adapter pointer, so the adapter must stay alive
// until they are gone.
void RecordingDriver::Uninstall()
{
    g_adapter = nullptr;
    D3D8SetCreateFunction(nullptr);
}

RecordingDevice* RecordingDriver::Device()
{
    return g_device;
}

} // namespace d3d8
