#pragma once
// The state every device of the layer keeps, with Direct3D 8's defaults, and
// the creation of resources. The OpenGL device and the recording device differ
// only in how they clear, draw, present and upload.
#include "platform/d3d8/D3D8Resources.h"

#include <set>

namespace d3d8
{

const DWORD kStageCount = 2;

enum DirtyBits : unsigned
{
    kDirtyRenderState = 1u << 0,
    kDirtyStage = 1u << 1,
    kDirtyTransform = 1u << 2,
    kDirtyViewport = 1u << 3,
    kDirtyTextureMatrix = 1u << 4,
    kDirtyAll = ~0u
};

class DeviceBase : public IDirect3DDevice8
{
public:
    DeviceBase(IDirect3D8* owner, const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps);

    // The engine's references and the resources' references are counted
    // apart: when the engine lets go, the device frees what the driver holds,
    // and the object itself goes with the last resource.
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    void ResourceAdded() { ++m_resourceRefs; }
    void ResourceGone(D3DPOOL pool);

    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer8** buffer) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, IDirect3DSurface8** surface) override;

    HRESULT SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depth) override;
    HRESULT GetRenderTarget(IDirect3DSurface8** target) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** depth) override;

    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT SetVertexShader(DWORD handle) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override;

    // Hooks for the drawing device.
    virtual void TextureCreated(Texture*) {}
    virtual void TextureDestroyed(Texture*) {}
    virtual void TextureUnlocked(Texture*, const RECT&) {}
    virtual void DepthSurfaceCreated(Surface*) {}
    virtual void DepthSurfaceDestroyed(Surface*) {}
    // Copies the rectangle of the back buffer as B,G,R,A rows, top row first.
    virtual bool ReadBackBuffer(const RECT&, uint8_t*) { return false; }

    bool InScene() const { return m_inScene; }
    const D3DPRESENT_PARAMETERS& Params() const { return m_params; }

protected:
    ~DeviceBase() override;
    // The engine let go: free the driver's objects now.
    virtual void ReleaseDriverObjects() {}
    // Called once the render target has changed and validated.
    virtual HRESULT BindRenderTarget() { return D3D_OK; }
    virtual HRESULT ResizeBackBuffer() { return D3D_OK; }
    void ResetStates();
    // The number of vertices and indices a draw may read, or 0 when it would
    // read past the buffers or has no vertex format.
    bool ValidateDraw(UINT firstVertex, UINT vertexCount) const;
    static UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount);

    IDirect3D8* m_owner;
    D3DPRESENT_PARAMETERS m_params;
    D3DCAPS8 m_caps;
    DWORD m_renderStates[D3DRS_MAX] = {};
    DWORD m_stageStates[kStageCount][D3DTSS_MAX] = {};
    Texture* m_textures[kStageCount] = {};
    D3DMATRIX m_view, m_projection, m_world, m_textureMatrix[kStageCount];
    D3DVIEWPORT8 m_viewport = {};
    VertexBuffer* m_stream = nullptr;
    UINT m_stride = 0;
    IndexBuffer* m_indices = nullptr;
    UINT m_baseVertex = 0;
    DWORD m_fvf = 0;
    Surface* m_backBuffer = nullptr;
    Surface* m_autoDepth = nullptr;
    Surface* m_target = nullptr;
    Surface* m_depth = nullptr;
    bool m_inScene = false;
    unsigned m_dirty = kDirtyAll;
    unsigned m_defaultPoolResources = 0;

private:
    ULONG m_refs = 1;
    ULONG m_resourceRefs = 0;
    bool m_driverReleased = false;
};

D3DMATRIX IdentityMatrix();
// Target size of the surface in force.
void SurfaceSize(Surface* surface, unsigned* width, unsigned* height);

} // namespace d3d8
