/*
 * Opens a real Direct3D 8 device for each test and builds DDS, PNG and JPEG bytes in memory. SetUp
 * leaves a scene open on a black 64x64 target with vertex format, stream and projection bound, so
 * a test can draw a quad at once and compare a pixel read back with the colour it expects. The
 * drawing helpers share one device and one vertex buffer, so they work only between a successful
 * SetUp and TearDown.
 */
#pragma once
// A small SDL window on the off-screen driver with a Direct3D device on it,
// and the helpers the pixel tests share: the engine's screen projection, a
// quad drawer and reading a pixel of the back buffer.
#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/D3D8Window.h"
#include "platform/d3d8/D3DX8.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace d3d8test
{

// Field order must match kFvf: 12 bytes of position, 4 of colour and two coordinate pairs of 8, 32
// bytes in all, which is also the stream stride.
struct Vertex
{
    float x, y, z;
    uint32_t colour;
    float u, v, u2, v2;
};

const DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// Pixel centres on integer coordinates, y downwards, as the engine sets it.
inline D3DXMATRIX ScreenProjection(int width, int height)
{
    // A vertex is scaled, then shifted, then projected. With height 64, y = 0 becomes 64.5 and y =
    // 64 becomes 0.5, while x = 0 becomes -0.5. The half pixel puts quad edges between pixel
    // centres, so a quad from 0 to 8 covers pixels 0 to 7.
    D3DXMATRIX s, t, o, r;
    D3DXMatrixScaling(&s, 1.0f, -1.0f, 1.0f);
    D3DXMatrixTranslation(&t, -0.5f, height + 0.5f, 0.0f);
    D3DXMatrixOrthoOffCenterLH(&o, 0, static_cast<float>(width), 0, static_cast<float>(height), 0, 1);
    D3DXMatrixMultiply(&r, &s, &t);
    D3DXMatrixMultiply(&r, &r, &o);
    return r;
}

class DeviceFixture : public ::testing::Test
{
protected:
    static const int kSize = 64;

    // Hidden: the pixels are read from the back buffer.
    virtual Uint32 WindowFlags() const { return SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN; }

    // A failed ASSERT returns from here and skips the test body, but googletest still runs
    // TearDown, so the pointers start null and are checked there.
    void SetUp() override
    {
        ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
        D3D8PrepareWindowAttributes();
        D3D8SetWindowResolver([](HWND hwnd) { return reinterpret_cast<SDL_Window*>(hwnd); });
        window = SDL_CreateWindow("d3d8 test", 0, 0, kSize, kSize, WindowFlags());
        ASSERT_NE(nullptr, window) << SDL_GetError();
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(nullptr, d3d);
        D3DDISPLAYMODE desktop;
        ASSERT_EQ(D3D_OK, d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop));
        std::memset(&params, 0, sizeof params);
        params.BackBufferWidth = kSize;
        params.BackBufferHeight = kSize;
        params.BackBufferFormat = desktop.Format;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_COPY;
        params.hDeviceWindow = reinterpret_cast<HWND>(window);
        params.Windowed = TRUE;
        params.EnableAutoDepthStencil = TRUE;
        params.AutoDepthStencilFormat = D3DFMT_D16;
        // Pixel locks the back buffer, which Direct3D permits only with this flag.
        params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        ASSERT_EQ(D3D_OK, d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, params.hDeviceWindow,
                                            D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device));
        ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(sizeof(Vertex) * 64, D3DUSAGE_WRITEONLY, kFvf,
                                                     D3DPOOL_DEFAULT, &vb));
        device->SetVertexShader(kFvf);
        device->SetStreamSource(0, vb, sizeof(Vertex));
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        const D3DXMATRIX projection = ScreenProjection(kSize, kSize);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        ASSERT_EQ(D3D_OK, device->BeginScene());
        // Clears colour only. The depth buffer keeps its contents, which does not matter while
        // depth testing is off.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    }

    void TearDown() override
    {
        if (vb)
            vb->Release();
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        D3D8SetWindowResolver(nullptr);
    }

    // A quad from (x0, y0) to (x1, y1) in screen pixels, texture (0,0)-(1,1).
    void DrawQuad(float x0, float y0, float x1, float y1, uint32_t colour, float u1 = 1.0f, float v1 = 1.0f)
    {
        const float z = quadZ;
        // Two triangles share the diagonal from (x0, y0) to (x1, y1); both texture sets get the
        // same coordinates.
        const Vertex quad[6] = {
            {x0, y0, z, colour, 0, 0, 0, 0},     {x1, y0, z, colour, u1, 0, u1, 0},
            {x1, y1, z, colour, u1, v1, u1, v1}, {x1, y1, z, colour, u1, v1, u1, v1},
            {x0, y1, z, colour, 0, v1, 0, v1},   {x0, y0, z, colour, 0, 0, 0, 0},
        };
        BYTE* p = nullptr;
        // Size 0 locks the whole buffer, and each call overwrites its first six vertices. A failed
        // ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(D3D_OK, vb->Lock(0, 0, &p, 0));
        std::memcpy(p, quad, sizeof quad);
        vb->Unlock();
        ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2));
    }

    // B, G, R, A of one back-buffer pixel.
    std::array<int, 4> Pixel(int x, int y)
    {
        // No byte is -1, so a failed read cannot match a colour from Bgra.
        std::array<int, 4> out = {-1, -1, -1, -1};
        IDirect3DSurface8* back = nullptr;
        if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)))
            return out;
        const RECT r = {x, y, x + 1, y + 1};
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(back->LockRect(&locked, &r, D3DLOCK_READONLY)))
        {
            // pBits points at the locked rectangle's corner, here the pixel itself, so no pitch is
            // needed. Four bytes per pixel are assumed.
            const uint8_t* p = static_cast<const uint8_t*>(locked.pBits);
            out = {p[0], p[1], p[2], p[3]};
            back->UnlockRect();
        }
        back->Release();
        return out;
    }

    // A texture of w × h texels in B,G,R,A, given as ARGB values row by row.
    IDirect3DTexture8* MakeTexture(int w, int h, const uint32_t* argb)
    {
        IDirect3DTexture8* t = nullptr;
        // EXPECT, because ASSERT can only be used in functions returning void. The caller releases
        // the texture.
        EXPECT_EQ(D3D_OK, D3DXCreateTexture(device, w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t));
        if (!t)
            return nullptr;
        D3DLOCKED_RECT locked;
        EXPECT_EQ(D3D_OK, t->LockRect(0, &locked, nullptr, 0));
        // Copied row by row because Pitch may be larger than w * 4.
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, argb + y * w, w * 4);
        t->UnlockRect(0);
        return t;
    }

    float quadZ = 0.5f;
    SDL_Window* window = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    IDirect3DVertexBuffer8* vb = nullptr;
    D3DPRESENT_PARAMETERS params;
};

// Same order as Pixel: 0xFF102030 gives {48, 32, 16, 255}.
inline std::array<int, 4> Bgra(uint32_t argb)
{
    return {static_cast<int>(argb & 0xff), static_cast<int>((argb >> 8) & 0xff),
            static_cast<int>((argb >> 16) & 0xff), static_cast<int>(argb >> 24)};
}

// Image files made in memory for the loaders.
inline std::vector<uint8_t> DdsFile(unsigned w, unsigned h, uint32_t fourCC, const std::vector<uint8_t>& data)
{
    // The 4-byte magic and the 124-byte header make 128. Header bytes not set below stay zero, and
    // data is not checked against w and h.
    const size_t kHeaderBytes = 128;
    std::vector<uint8_t> f(kHeaderBytes + data.size(), 0);
    auto put = [&](size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    std::memcpy(f.data(), "DDS ", 4);
    put(4, 124);
    put(8, 0x1 | 0x2 | 0x4 | 0x1000);
    put(12, h);
    put(16, w);
    put(76, 32);
    // The code is stored lowest byte first, so 0x31545844 reads "DXT1" in the file. Zero selects
    // uncompressed 32-bit pixels whose masks put the bytes in B, G, R, A order.
    if (fourCC)
    {
        put(80, 0x4);
        put(84, fourCC);
    }
    else
    {
        put(80, 0x40 | 0x1);
        put(88, 32);
        put(92, 0x00ff0000);
        put(96, 0x0000ff00);
        put(100, 0x000000ff);
        put(104, 0xff000000);
    }
    std::copy(data.begin(), data.end(), f.begin() + kHeaderBytes);
    return f;
}

// One 4×4 DXT1 block: red and blue end points; the top row walks through the
// four palette entries, the other rows are blue.
inline std::vector<uint8_t> Dxt1Block(bool transparentMode)
{
    const uint16_t red = 0xF800, blue = 0x001F;
    // DXT1 picks its mode by comparing the end points as numbers: 0xF800 above 0x001F gives four
    // opaque colours, the swapped order three colours and a transparent entry.
    const uint16_t c0 = transparentMode ? blue : red, c1 = transparentMode ? red : blue;
    // Indices take two bits per texel, lowest first: 0xE4 is 0, 1, 2, 3 and 0x55 is four times
    // index 1. That index means c1, so blue in opaque mode and red in transparent mode.
    return {static_cast<uint8_t>(c0),
            static_cast<uint8_t>(c0 >> 8),
            static_cast<uint8_t>(c1),
            static_cast<uint8_t>(c1 >> 8),
            0xE4,
            0x55,
            0x55,
            0x55};
}

inline std::vector<uint8_t> PngFile(int w, int h, const std::vector<uint8_t>& rgba, int channels = 4)
{
    std::vector<uint8_t> out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size)
        {
            auto* v = static_cast<std::vector<uint8_t>*>(ctx);
            // Appends, since the writer may deliver a file in several pieces.
            v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, w, h, channels, rgba.data(), w * channels);
    return out;
}

// A JPEG of rgb pixels (3 bytes each) at the best quality.
inline std::vector<uint8_t> JpegFile(int w, int h, const std::vector<uint8_t>& rgb)
{
    std::vector<uint8_t> out;
    stbi_write_jpg_to_func(
        [](void* ctx, void* data, int size)
        {
            auto* v = static_cast<std::vector<uint8_t>*>(ctx);
            v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, w, h, 3, rgb.data(), 100);
    return out;
}

} // namespace d3d8test
