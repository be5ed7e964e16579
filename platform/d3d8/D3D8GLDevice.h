#pragma once
// The device that draws: an OpenGL 2.1 compatibility context on the window
// the engine gives, through SDL2. It keeps Direct3D 8's conventions on top of
// OpenGL's (pixel centres, depth range, per-stage sampler state, B,G,R,A).
// Its making and its resources are in D3D8GLDevice.cpp, its state in
// D3D8GLState.cpp, clearing and drawing in D3D8GLDraw.cpp, and the render
// targets, the window and presenting in D3D8GLPresent.cpp.
#include "platform/d3d8/D3D8DeviceBase.h"
#include "platform/d3d8/DrawingContext.h"
#include "platform/d3d8/DriverProfile.h"
#include "platform/d3d8/PresentPacer.h"

#include <SDL.h>

#include <cstdint>
#include <set>
#include <vector>

namespace d3d8
{

class GLDevice final : public DeviceBase
{
public:
    // deviceWindow: the window handle the device draws on.
    GLDevice(IDirect3D8* owner, const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps, SDL_Window* window,
             SDL_GLContext context, HWND deviceWindow);

    // A caller that polls this never sees a lost device, so its recovery path runs only against a
    // device such as the recording one, whose answer can be set.
    HRESULT TestCooperativeLevel() override { return D3D_OK; }
    HRESULT Present(const RECT* source, const RECT* dest, HWND override, const void* dirty) override;
    HRESULT Clear(DWORD count, const void* rects, DWORD flags, D3DCOLOR colour, float z,
                  DWORD stencil) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex,
                                 UINT primitiveCount) override;

    void TextureCreated(Texture* texture) override;
    void TextureDestroyed(Texture* texture) override;
    void TextureUnlocked(Texture* texture, const RECT& rect) override;
    void DepthSurfaceCreated(Surface* surface) override;
    void DepthSurfaceDestroyed(Surface* surface) override;
    bool ReadBackBuffer(const RECT& rect, uint8_t* bgra) override;

protected:
    // Protected, so outside code can neither delete a device directly nor put one on the stack.
    ~GLDevice() override = default;
    void ReleaseDriverObjects() override;
    HRESULT BindRenderTarget() override;
    HRESULT ResizeBackBuffer() override;

private:
    using Settled = DrawingContext::Settled;

    // Every function here that calls OpenGL takes the Settled that only
    // Settle makes (see DrawingContext): an entry point settles first.
    Settled Settle();
    // Settles, and once a frame has gone to the display begins the next:
    // where the back buffer lives is decided again and the target in force
    // is bound. The entry points that clear, draw, read or present the back
    // buffer, or bind a target, settle so; the others need no target.
    Settled SettleFrame();
    // Render targets, the window and presenting (D3D8GLPresent.cpp).
    void ProbeWindow(const Settled&);
    bool BackBufferOnWindow();
    void AllocateAutoDepth(const Settled&);
    void AllocateBackBuffer(const Settled&);
    HRESULT BindTarget(const Settled&);
    void ApplySwapInterval(const Settled&);
    // State (D3D8GLState.cpp).
    void ApplyState(const Settled&);
    void ApplyRenderStates(const Settled&);
    void ApplyStages(const Settled&);
    void ApplyStage(const Settled&, DWORD stage, bool enabled);
    void ApplySampler(const Settled&, DWORD stage, Texture* texture);
    void ApplyTransforms(const Settled&);
    void ApplyViewport(const Settled&);
    // Drawing and batches (D3D8GLDraw.cpp).
    bool BindArrays(const Settled&, const uint8_t* first, UINT count);
    void BindIndices(const Settled&);
    void HandOver(const Settled&, UINT primitives);
    void SwapColours(const Settled&, const uint8_t* base, UINT count);
    // Resources (D3D8GLDevice.cpp).
    void UploadLevel0(const Settled&, Texture* texture, const RECT& rect);
    void DeleteObjects(const Settled&);
    void ApplyDisplayMode();

    SDL_Window* m_window;
    HWND m_deviceWindow;
    DrawingContext m_gl;
    // Chosen once, as the device is made.
    DriverProfile m_profile;
    unsigned m_fbo = 0;
    unsigned m_backFbo = 0;
    unsigned m_backColour = 0;
    unsigned m_streamBuffer = 0;
    unsigned m_indexBuffer = 0;
    unsigned m_uploadedIndexVersion = 0;
    UINT m_primitivesQueued = 0;
    bool m_handedOver = false;
    // A frame has gone to the display since the target was bound.
    bool m_frameShown = false;
    bool m_bgraColours = false;
    int m_windowAlphaBits = 0;
    int m_windowDepthBits = 0;
    bool m_windowProbed = false;
    bool m_surfaceFollowsWindow = true;
    int m_fixedSurfaceWidth = 0;
    int m_fixedSurfaceHeight = 0;
    bool m_backAllocated = false;
    // The back buffer is the window's framebuffer (else m_backFbo), and the
    // target in force is the back buffer there.
    bool m_backOnWindow = false;
    bool m_onWindow = false;
    bool m_maskAlpha = false;
    bool m_windowAlphaSet = false;
    PresentPacer m_pacer{SteadyPacingClock()};
    std::set<Texture*> m_liveTextures;
    std::set<Surface*> m_liveDepth;
    std::vector<uint8_t> m_scratch;
    std::vector<uint8_t> m_colourScratch;
    bool m_stageEnabled[kStageCount] = {};
};

} // namespace d3d8
