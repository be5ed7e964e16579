#pragma once
// A Direct3D object and device that draw nothing and remember what they were
// asked: the adapter they pretend to be is configurable (modes, desktop
// format, texture stages, failures), and every draw is recorded with the
// states in force and a copy of its vertices. Batching and state tests run
// on it without a GPU.
#include "platform/d3d8/D3D8DeviceBase.h"

#include <vector>

namespace d3d8
{

struct RecordedDraw
{
    bool indexed = false;
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    UINT primitiveCount = 0;
    bool toScreen = true;
    IDirect3DBaseTexture8* textures[kStageCount] = {};
    DWORD renderStates[D3DRS_MAX] = {};
    DWORD stageStates[kStageCount][D3DTSS_MAX] = {};
    D3DMATRIX view, projection, textureMatrix1;
    D3DVIEWPORT8 viewport = {};
    // The bytes of the vertices the draw reads, from its first one.
    std::vector<uint8_t> vertices;
};

struct RecordingAdapter
{
    std::vector<D3DDISPLAYMODE> modes;
    D3DDISPLAYMODE desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
    bool desktopFails = false;
    DWORD maxSimultaneousTextures = 2;
    bool createDeviceFails = false;
    // Answer of TestCooperativeLevel until a reset succeeds, and how many
    // resets fail before one succeeds.
    HRESULT cooperativeLevel = D3D_OK;
    int failingResets = 0;
};

class RecordingDevice final : public DeviceBase
{
public:
    RecordingDevice(IDirect3D8* owner, const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps,
                    RecordingAdapter* adapter);

    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND override, const void* dirty) override;
    HRESULT Clear(DWORD count, const void* rects, DWORD flags, D3DCOLOR colour, float z,
                  DWORD stencil) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex,
                                 UINT primitiveCount) override;
    bool ReadBackBuffer(const RECT& rect, uint8_t* bgra) override;

    std::vector<RecordedDraw> draws;
    std::vector<D3DCOLOR> clears;
    int presents = 0;
    int resets = 0;
    int failedResets = 0;

protected:
    ~RecordingDevice() override;
    void ReleaseDriverObjects() override;

private:
    void Record(bool indexed, D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* first,
                UINT vertexCount);

    RecordingAdapter* m_adapter;
};

// Makes Direct3DCreate8 hand out recording objects on `adapter` (kept by
// the caller) until Uninstall. The device made last is found with Device().
class RecordingDriver
{
public:
    static void Install(RecordingAdapter* adapter);
    static void Uninstall();
    // Null once the engine has released it.
    static RecordingDevice* Device();
};

} // namespace d3d8
