#pragma once
// Test helpers of the renderer: a CPU texture, an engine that records the
// quads and clip rectangles it is given instead of drawing them, a Direct3D
// device on SDL's off-screen driver, and writers of small image fixtures.
#include "engine/ENG.h"
#include "foundation/EngineContext.h"
#include "foundation/FileSystem.h"
#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/D3D8Window.h"
#include "render/EngineStandIn.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLog.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace rendertest
{

// A texture whose pixels live in memory: B, G, R, A bytes, rows of surface
// width. Its handle is a tag, never a device object: use it only with the
// recording engine.
class FakeTexture : public pr::Texture
{
public:
    FakeTexture(int imageWidth, int imageHeight, int surfaceWidth, int surfaceHeight)
        : pixels(static_cast<size_t>(surfaceWidth) * surfaceHeight * 4, 0)
    {
        m_imageWidth = imageWidth;
        m_imageHeight = imageHeight;
        m_surfaceWidth = surfaceWidth;
        m_surfaceHeight = surfaceHeight;
    }

    void SetAlpha(int x, int y, unsigned char a) { pixels[(y * m_surfaceWidth + x) * 4 + 3] = a; }

    IDirect3DTexture8* GetHandle() override { return reinterpret_cast<IDirect3DTexture8*>(this); }
    IDirect3DTexture8* GetNativeTexture() override { return GetHandle(); }
    void* Lock(const pr::TextureRect* rect, int) override
    {
        ++locks;
        if (!rect || rect->GetWidth() == 0 || rect->GetHeight() == 0)
            return pixels.data();
        if (rect->GetX() < 0 || rect->GetY() < 0 || rect->GetMaxX() > m_surfaceWidth ||
            rect->GetMaxY() > m_surfaceHeight)
            return nullptr;
        return &pixels[(rect->GetY() * m_surfaceWidth + rect->GetX()) * 4];
    }
    void Unlock() override {}
    bool TestAlpha(int x, int y, unsigned threshold) override
    {
        const pr::TextureRect r(x, y, 1, 1);
        const unsigned char* p = static_cast<const unsigned char*>(Lock(&r, pr::LockReadOnly));
        return p && p[3] >= threshold;
    }
    void Bind() override {}
    void GenerateAlphaTestCache(unsigned) override {}

    std::vector<unsigned char> pixels;
    int locks = 0;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// An engine that records the quads, clip rectangles, scenes and log lines the
// renderer gives it instead of drawing them. Installed as the renderer's
// stand-in for the test; every other operation does nothing.
class RecordingEngine : public ENG
{
public:
    RecordingEngine() { pr::SetEngineStandIn(this); }
    ~RecordingEngine() { pr::SetEngineStandIn(nullptr); }

    void Gfx_RenderMaskedQuad(const engQuad* quad) override { quads.push_back(*quad); }
    void Gfx_RenderQuad(const engQuad* quad) override { quads.push_back(*quad); }
    void Gfx_SetClipping(int x, int y, int w, int h) override { clips.push_back({x, y, w, h}); }
    bool Gfx_BeginScene(engTarget) override
    {
        ++scenes;
        return beginSceneResult;
    }
    void Gfx_Clear(uint32_t colour) override { clears.push_back(colour); }
    void System_Log(const char* format, ...) override
    {
        char line[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        logLines.push_back(line);
    }

    std::vector<engQuad> quads;
    // Each engine transform with the number of quads drawn before it.
    struct Transform
    {
        size_t quadsBefore;
        std::array<float, 7> args; // x, y, dx, dy, rotation, hscale, vscale
    };
    std::vector<Transform> transforms;
    std::vector<std::array<int, 4>> clips;
    std::vector<uint32_t> clears;
    std::vector<std::string> logLines;
    int scenes = 0;
    bool beginSceneResult = true;

    // The rest of the interface: nothing happens.
    void Release() override {}
    bool System_Initiate() override { return false; }
    void System_Shutdown() override {}
    bool System_Start() override { return false; }
    const char* System_GetErrorMessage() override { return nullptr; }
    bool System_Launch(const char* url) override { return false; }
    void System_Snapshot(const char* filename) override {}
    void System_SetStateBool(engBoolState state, bool value) override {}
    void System_SetStateFunc(engFuncState state, engCallback value) override {}
    void System_SetStateHwnd(engHwndState state, HWND value) override {}
    void System_SetStateInt(engIntState state, int value) override {}
    void System_SetStateString(engStringState state, const char* value) override {}
    bool System_GetStateBool(engBoolState state) override { return false; }
    engCallback System_GetStateFunc(engFuncState state) override { return nullptr; }
    HWND System_GetStateHwnd(engHwndState state) override { return nullptr; }
    int System_GetStateInt(engIntState state) override { return 0; }
    const char* System_GetStateString(engStringState state) override { return nullptr; }
    void* Resource_Load(const char* filename, uint32_t* size) override { return nullptr; }
    void Resource_Free(void* res) override {}
    bool Resource_AttachPack(const char* filename, const char* password) override { return false; }
    void Resource_RemovePack(const char* filename) override {}
    void Resource_RemoveAllPacks() override {}
    const char* Resource_MakePath(const char* filename) override { return nullptr; }
    const char* Resource_EnumFiles(const char* wildcard) override { return nullptr; }
    const char* Resource_EnumFolders(const char* wildcard) override { return nullptr; }
    void Ini_SetInt(const char* section, const char* name, int value) override {}
    int Ini_GetInt(const char* section, const char* name, int defaultValue) override { return 0; }
    void Ini_SetFloat(const char* section, const char* name, float value) override {}
    float Ini_GetFloat(const char* section, const char* name, float defaultValue) override { return 0; }
    void Ini_SetString(const char* section, const char* name, const char* value) override {}
    const char* Ini_GetString(const char* section, const char* name, const char* defaultValue) override
    {
        return nullptr;
    }
    void Random_Seed(int seed) override {}
    int Random_Int(int min, int max) override { return 0; }
    float Random_Float(float min, float max) override { return 0; }
    float Timer_GetTime() override { return 0; }
    float Timer_GetDelta() override { return 0; }
    int Timer_GetFPS() override { return 0; }
    engEffect Effect_Load(const char* filename, uint32_t size) override { return 0; }
    void Effect_Free(engEffect effect) override {}
    engChannel Effect_Play(engEffect effect) override { return 0; }
    engChannel Effect_PlayEx(engEffect effect, int volume, int pan, float pitch, bool loop) override
    {
        return 0;
    }
    engMusic Music_Load(const char* filename, uint32_t size) override { return 0; }
    void Music_Free(engMusic music) override {}
    engChannel Music_Play(engMusic music, bool loop, int order, int row) override { return 0; }
    void Music_SetAmplification(engMusic music, int amplification) override {}
    int Music_GetAmplification(engMusic music) override { return 0; }
    int Music_GetLength(engMusic music) override { return 0; }
    void Music_SetPos(engMusic music, int order, int row) override {}
    bool Music_GetPos(engMusic music, int* order, int* row) override { return false; }
    void Music_SetInstrVolume(engMusic music, int instrument, int volume) override {}
    int Music_GetInstrVolume(engMusic music, int instrument) override { return 0; }
    void Music_SetChannelVolume(engMusic music, int channel, int volume) override {}
    int Music_GetChannelVolume(engMusic music, int channel) override { return 0; }
    engStream Stream_Load(const char* filename, uint32_t size) override { return 0; }
    void Stream_Free(engStream stream) override {}
    engChannel Stream_Play(engStream stream, bool loop, int volume) override { return 0; }
    void Channel_SetPanning(engChannel channel, int pan) override {}
    void Channel_SetVolume(engChannel channel, int volume) override {}
    void Channel_SetPitch(engChannel channel, float pitch) override {}
    void Channel_Pause(engChannel channel) override {}
    void Channel_Resume(engChannel channel) override {}
    void Channel_Stop(engChannel channel) override {}
    void Channel_PauseAll() override {}
    void Channel_ResumeAll() override {}
    void Channel_StopAll() override {}
    bool Channel_IsPlaying(engChannel channel) override { return false; }
    float Channel_GetLength(engChannel channel) override { return 0; }
    float Channel_GetPos(engChannel channel) override { return 0; }
    void Channel_SetPos(engChannel channel, float seconds) override {}
    void Channel_SlideTo(engChannel channel, float time, int volume, int pan, float pitch) override {}
    bool Channel_IsSliding(engChannel channel) override { return false; }
    void Input_GetMousePos(float* x, float* y) override {}
    void Input_SetMousePos(float x, float y) override {}
    int Input_GetMouseWheel() override { return 0; }
    bool Input_IsMouseOver() override { return false; }
    bool Input_KeyDown(int key) override { return false; }
    bool Input_KeyUp(int key) override { return false; }
    bool Input_GetKeyState(int key) override { return false; }
    const char* Input_GetKeyName(int key) override { return nullptr; }
    int Input_GetKey() override { return 0; }
    int Input_GetChar() override { return 0; }
    bool Input_GetEvent(engInputEvent* event) override { return false; }
    void System_SetCursor(HCURSOR cursor) override {}
    void Gfx_EndScene() override {}
    void Gfx_RenderLine(float x1, float y1, float x2, float y2, uint32_t colour, float z) override {}
    void Gfx_RenderTriple(const engTriple* triple) override {}
    engVertex* Gfx_StartBatch(int primType, engTexture texture, engTexture mask, int blend,
                              int* maxPrim) override
    {
        return nullptr;
    }
    void Gfx_FinishBatch(int primCount) override {}
    void Gfx_SetTransform(float x, float y, float dx, float dy, float rotation, float hscale,
                          float vscale) override
    {
        transforms.push_back(Transform{quads.size(), {x, y, dx, dy, rotation, hscale, vscale}});
    }
    engTarget Target_Create(int width, int height, bool zbuffer) override { return nullptr; }
    void Target_Free(engTarget target) override {}
    engTexture Target_GetTexture(engTarget target) override { return nullptr; }
    engTexture Texture_Create(int width, int height) override { return nullptr; }
    engTexture Texture_Load(const char* filename, uint32_t size, bool mipmap) override { return nullptr; }
    void Texture_Free(engTexture texture) override {}
    int Texture_GetWidth(engTexture texture, bool imageSize) override { return 0; }
    int Texture_GetHeight(engTexture texture, bool imageSize) override { return 0; }
    uint32_t* Texture_Lock(engTexture texture, bool readOnly, int left, int top, int width,
                           int height) override
    {
        return nullptr;
    }
    void Texture_Unlock(engTexture texture) override {}
};
#pragma GCC diagnostic pop

// A Direct3D device on a hidden 64x64 SDL window (off-screen driver in tests).
class TestDevice
{
public:
    bool Open(int width = 64, int height = 64)
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        // The handle given to the device is the SDL window itself.
        D3D8SetWindowResolver([](HWND handle) { return reinterpret_cast<SDL_Window*>(handle); });
        D3D8PrepareWindowAttributes();
        window = SDL_CreateWindow("render test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window)
            return false;
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        if (!d3d)
            return false;
        D3DDISPLAYMODE desktop;
        if (FAILED(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop)))
            return false;
        D3DPRESENT_PARAMETERS params;
        std::memset(&params, 0, sizeof params);
        params.BackBufferWidth = width;
        params.BackBufferHeight = height;
        params.BackBufferFormat = desktop.Format;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_COPY;
        params.hDeviceWindow = reinterpret_cast<HWND>(window);
        params.Windowed = TRUE;
        params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        return SUCCEEDED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, params.hDeviceWindow,
                                           D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device));
    }

    ~TestDevice()
    {
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        if (window)
            SDL_DestroyWindow(window);
        D3D8SetWindowResolver(nullptr);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    SDL_Window* window = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
};

// The top-left size x size pixels of the device's back buffer as R, G, B
// triples, row by row; -1 in each channel when it could not be read.
inline std::vector<std::array<int, 3>> ReadBackBufferCorner(IDirect3DDevice8* device, int size)
{
    std::vector<std::array<int, 3>> pixels(static_cast<size_t>(size) * size, std::array<int, 3>{-1, -1, -1});
    IDirect3DSurface8* back = nullptr;
    if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)))
        return pixels;
    D3DLOCKED_RECT locked;
    const RECT corner = {0, 0, size, size};
    if (SUCCEEDED(back->LockRect(&locked, &corner, D3DLOCK_READONLY)))
    {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const unsigned char* p =
                    static_cast<const unsigned char*>(locked.pBits) + y * locked.Pitch + x * 4;
                pixels[y * size + x] = {p[2], p[1], p[0]};
            }
        back->UnlockRect();
    }
    back->Release();
    return pixels;
}

using testing_support::TempFolder;

// Pixels given as 0xAARRGGBB values, row by row.
inline std::string Png(int w, int h, const std::vector<uint32_t>& argb)
{
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < argb.size() && i * 4 < rgba.size(); ++i)
    {
        rgba[i * 4 + 0] = static_cast<unsigned char>(argb[i] >> 16);
        rgba[i * 4 + 1] = static_cast<unsigned char>(argb[i] >> 8);
        rgba[i * 4 + 2] = static_cast<unsigned char>(argb[i]);
        rgba[i * 4 + 3] = static_cast<unsigned char>(argb[i] >> 24);
    }
    std::string out;
    stbi_write_png_to_func([](void* context, void* data, int size)
                           { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
                           &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

inline std::string SolidPng(int w, int h, uint32_t argb)
{
    return Png(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, argb));
}

// Flat colour regions only: decoders agree on those within a step or two.
inline std::string Jpeg(int w, int h, const std::vector<uint32_t>& rgb)
{
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < rgb.size() && i * 3 < px.size(); ++i)
    {
        px[i * 3 + 0] = static_cast<unsigned char>(rgb[i] >> 16);
        px[i * 3 + 1] = static_cast<unsigned char>(rgb[i] >> 8);
        px[i * 3 + 2] = static_cast<unsigned char>(rgb[i]);
    }
    std::string out;
    stbi_write_jpg_to_func([](void* context, void* data, int size)
                           { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
                           &out, w, h, 3, px.data(), 100);
    return out;
}

inline std::string SolidJpeg(int w, int h, uint32_t rgb)
{
    return Jpeg(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, rgb));
}

// A device, a renderer on it and a fresh base folder for the file system, with
// the log at the information level.
class DeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineContext::logVerbosity = 2;
        ASSERT_TRUE(device.Open()) << SDL_GetError();
        renderer = ph::Pointer<pr::DX8Renderer>(new pr::DX8Renderer(device.device), ph::Adopt);
        ph::FileSystem::Instance()->SetBasePath(folder.Path());
    }

    // Log lines holding `text`.
    int Count(const std::string& text) const
    {
        int n = 0;
        for (const std::string& line : log.Lines())
            n += line.find(text) != std::string::npos;
        return n;
    }

    testing_support::TestLog log;
    TestDevice device;
    TempFolder folder;
    ph::Pointer<pr::DX8Renderer> renderer;
};

} // namespace rendertest
