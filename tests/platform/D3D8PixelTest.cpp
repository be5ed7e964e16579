// What the OpenGL device puts on screen, read back from the back buffer.
#include "tests/support/D3D8TestDevice.h"

#include <cstdlib>

using d3d8test::Bgra;
using d3d8test::DeviceFixture;

namespace
{

// Draws small quads through the Direct3D device and compares single pixels read back from the
// screen. A test sets the render and texture stage states it needs, calls DrawQuad with screen
// coordinates and a vertex colour, then reads with Pixel, which gives blue, green, red, alpha. The
// class adds two state presets to the fixture: one multiplies a texture by the vertex colour, the
// other turns on ordinary alpha blending. States stay set between draws, so their order matters
// within a test, and bound textures are unbound before they are released.
class D3D8Pixels : public DeviceFixture
{
protected:
    // Sets both colour and alpha to texture times vertex colour, so white vertices show the texel
    // unchanged. It does not bind a texture, and it overwrites the stage's operations, so a test
    // that wants another one must set it afterwards.
    void UseTextureColour(DWORD stage = 0)
    {
        device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }

    // Result = source × alpha + background × (1 - alpha), the alpha being whatever the texture
    // stages deliver.
    void AlphaBlend()
    {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
};

// Compares blue, green and red and leaves alpha out. A tolerance of 0 asks for an exact match;
// blended values get 1, for rounding.
void ExpectNear(const std::array<int, 4>& want, const std::array<int, 4>& got, int tolerance,
                const char* what)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_LE(std::abs(want[c] - got[c]), tolerance)
            << what << ": channel " << c << " want " << want[c] << " got " << got[c];
}

TEST_F(D3D8Pixels, HalfTransparentRectangleWithoutTextureBlendsItsVertexColourOverBlack)
{
    AlphaBlend();
    // Alpha 0x80 is 128, so red over black becomes 255 × 128/255 = 128, found at index 2. Right
    // and bottom edges are exclusive: 23 is the last covered pixel and 24 is still black.
    DrawQuad(8, 8, 24, 24, 0x80FF0000);
    ExpectNear({0, 0, 128, 255}, Pixel(8, 8), 1, "inside");
    ExpectNear({0, 0, 128, 255}, Pixel(23, 23), 1, "last inside");
    ExpectNear({0, 0, 0, 255}, Pixel(24, 24), 0, "outside");
    ExpectNear({0, 0, 0, 255}, Pixel(7, 8), 0, "left of it");
}

TEST_F(D3D8Pixels, OnePixelQuadLightsExactlyThePixelAtItsTopLeftCorner)
{
    DrawQuad(10, 10, 11, 11, 0xFFFFFFFF);
    EXPECT_EQ(Bgra(0xFFFFFFFF), Pixel(10, 10));
    // The four direct neighbours and two diagonal ones: a quad shifted by part of a pixel would
    // light one of them or miss its own. Naming the type of the first pair lets the others be
    // plain braces.
    for (auto [x, y] : {std::pair{9, 10}, {11, 10}, {10, 9}, {10, 11}, {9, 9}, {11, 11}})
        EXPECT_EQ(Bgra(0xFF000000), Pixel(x, y)) << x << "," << y;
}

TEST_F(D3D8Pixels, PointFilteredCheckerMapsTexelToPixel)
{
    // Row by row from the top: red and green above, blue and white below. Four different colours
    // reveal a flip or swap in either direction.
    const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    IDirect3DTexture8* t = MakeTexture(2, 2, texels);
    ASSERT_NE(nullptr, t);
    device->SetTexture(0, t);
    UseTextureColour();
    DrawQuad(20, 30, 22, 32, 0xFFFFFFFF);
    EXPECT_EQ(Bgra(texels[0]), Pixel(20, 30));
    EXPECT_EQ(Bgra(texels[1]), Pixel(21, 30));
    EXPECT_EQ(Bgra(texels[2]), Pixel(20, 31));
    EXPECT_EQ(Bgra(texels[3]), Pixel(21, 31));
    device->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(D3D8Pixels, LargeDrawKeepsEachVertexsColourAndTextureCoordinates)
{
    // Enough vertices for the draw to go through a stream buffer: one-pixel
    // quads, each with its own pairing of vertex colour and texel.
    const int kQuads = 100;
    const uint32_t texels[2] = {0xFFFFFFFF, 0xFF00FFFF};
    const uint32_t colours[2] = {0xFFFFFF00, 0xFFFF00FF};
    // Texel × colour: white or cyan, times yellow or magenta.
    const uint32_t seen[2][2] = {{0xFFFFFF00, 0xFFFF00FF}, {0xFF00FF00, 0xFF0000FF}};
    IDirect3DTexture8* t = MakeTexture(2, 1, texels);
    IDirect3DVertexBuffer8* big = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(sizeof(d3d8test::Vertex) * 6 * kQuads, D3DUSAGE_WRITEONLY,
                                                 d3d8test::kFvf, D3DPOOL_DEFAULT, &big));
    ASSERT_NE(nullptr, t);
    BYTE* p = nullptr;
    ASSERT_EQ(D3D_OK, big->Lock(0, 0, &p, 0));
    auto* v = reinterpret_cast<d3d8test::Vertex*>(p);
    for (int k = 0; k < kQuads; ++k)
    {
        // Quads fill the screen left to right and wrap to the next row after kSize of them.
        const float x0 = static_cast<float>(k % kSize), y0 = static_cast<float>(k / kSize);
        const float x1 = x0 + 1, y1 = y0 + 1;
        // The texel changes every second quad and the colour every quad, so the four pairings
        // repeat with period 4. Quad 6 takes colour 6 % 2 = 0, yellow, and texel 3 % 2 = 1, cyan,
        // and shows green. Each quad spans half the texture, which is exactly one texel.
        const float u0 = (k / 2) % 2 ? 0.5f : 0.0f, u1 = u0 + 0.5f;
        const uint32_t c = colours[k % 2];
        const d3d8test::Vertex quad[6] = {
            {x0, y0, 0.5f, c, u0, 0, 0, 0}, {x1, y0, 0.5f, c, u1, 0, 0, 0}, {x1, y1, 0.5f, c, u1, 1, 0, 0},
            {x1, y1, 0.5f, c, u1, 1, 0, 0}, {x0, y1, 0.5f, c, u0, 1, 0, 0}, {x0, y0, 0.5f, c, u0, 0, 0, 0},
        };
        std::memcpy(v + 6 * k, quad, sizeof quad);
    }
    // Must come before the draw, since the vertices are not the device's to read while the buffer
    // is locked.
    big->Unlock();
    device->SetStreamSource(0, big, sizeof(d3d8test::Vertex));
    device->SetTexture(0, t);
    UseTextureColour();
    // The count is in triangles, two per quad: 200 triangles from 600 vertices.
    ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2 * kQuads));
    for (int k = 0; k < kQuads; ++k)
        EXPECT_EQ(Bgra(seen[(k / 2) % 2][k % 2]), Pixel(k % kSize, k / kSize)) << "quad " << k;
    // Puts the fixture's buffer back, so the device no longer refers to big when it is released.
    device->SetStreamSource(0, vb, sizeof(d3d8test::Vertex));
    device->SetTexture(0, nullptr);
    big->Release();
    t->Release();
}

TEST_F(D3D8Pixels, SamplingStateBelongsToTheStageNotToTheTexture)
{
    // Black then white, stretched over 8 pixels: point sampling gives a hard
    // edge, linear a ramp. The same texture object is drawn three times.
    const uint32_t texels[2] = {0xFF000000, 0xFFFFFFFF};
    IDirect3DTexture8* t = MakeTexture(2, 1, texels);
    ASSERT_NE(nullptr, t);
    device->SetTexture(0, t);
    UseTextureColour();
    // With wrapping, a linear sample near the left or right end would mix in the texel from the
    // opposite end.
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    DrawQuad(0, 0, 8, 1, 0xFFFFFFFF);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    DrawQuad(0, 2, 8, 3, 0xFFFFFFFF);
    // Back to point sampling for the third draw: had the linear filter stuck to the texture
    // object, the hard edge would not return.
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    DrawQuad(0, 4, 8, 5, 0xFFFFFFFF);
    // The middle of the 8 pixels is where the black texel ends, so pixel 3 is the last black one
    // and pixel 4 the first white.
    EXPECT_EQ(0, Pixel(3, 0)[2]);
    EXPECT_EQ(255, Pixel(4, 0)[2]);
    const int ramp = Pixel(3, 2)[2];
    // Wide bounds: they ask for a clear mix of both texels and not for an exact weight.
    EXPECT_GT(ramp, 40);
    EXPECT_LT(ramp, 215);
    EXPECT_EQ(0, Pixel(3, 4)[2]);
    EXPECT_EQ(255, Pixel(4, 4)[2]);
    device->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(D3D8Pixels, BackBufferHasNoAlphaSoDestinationAlphaReadsOne)
{
    // Cleared with alpha 0; a destination-alpha blend must still see 1.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTALPHA);
    // With the background's share zero, the result is the source times the destination alpha
    // alone: full green if that alpha reads 1, black if the cleared 0 had been stored.
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    DrawQuad(0, 0, 4, 4, 0x1000FF00);
    EXPECT_EQ(Bgra(0xFF00FF00), Pixel(1, 1));
}

TEST_F(D3D8Pixels, AddedVertexColourAndAlphaTestFollowTheStageAndRenderStates)
{
    const uint32_t texels[2] = {0xFF400000, 0x00FFFFFF};
    IDirect3DTexture8* t = MakeTexture(2, 1, texels);
    ASSERT_NE(nullptr, t);
    device->SetTexture(0, t);
    UseTextureColour();
    // Comes after UseTextureColour, which would set the colour back to multiplying. Alpha still
    // multiplies: 0x400000 + 0x000040 gives 0x400040 for the first texel.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // Fragments with alpha of at least 1 pass, so just the fully transparent ones are dropped. The
    // second texel is white with alpha 0; drawn, it would show as white.
    device->SetRenderState(D3DRS_ALPHAREF, 1);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    DrawQuad(0, 0, 2, 1, 0xFF000040);
    EXPECT_EQ(Bgra(0xFF400040), Pixel(0, 0));
    EXPECT_EQ(Bgra(0xFF000000), Pixel(1, 0)) << "alpha 0 fails the test";
    device->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(D3D8Pixels, ViewportLimitsDrawingAndClearing)
{
    // x, y, width, height: columns 10 to 14 and rows 20 to 25. The clear passes no rectangles and
    // still must stop at these edges.
    const D3DVIEWPORT8 viewport = {10, 20, 5, 6, 0.0f, 1.0f};
    ASSERT_EQ(D3D_OK, device->SetViewport(&viewport));
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    EXPECT_EQ(Bgra(0xFF0000FF), Pixel(10, 20));
    EXPECT_EQ(Bgra(0xFF0000FF), Pixel(14, 25));
    EXPECT_EQ(Bgra(0xFF000000), Pixel(15, 25));
    EXPECT_EQ(Bgra(0xFF000000), Pixel(9, 20));
    // Reaches to x = 70, beyond the target's right edge; such a viewport is refused, not trimmed.
    const D3DVIEWPORT8 outside = {60, 0, 10, 10, 0.0f, 1.0f};
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetViewport(&outside));
}

TEST_F(D3D8Pixels, RenderTargetKeepsItsTopRowOnTopWhenDrawnOnScreen)
{
    IDirect3DTexture8* target = nullptr;
    ASSERT_EQ(D3D_OK, D3DXCreateTexture(device, 8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                        D3DPOOL_DEFAULT, &target));
    // Each of the three getters hands out a reference, which the releases at the end give back.
    IDirect3DSurface8 *surface = nullptr, *screen = nullptr, *depth = nullptr;
    target->GetSurfaceLevel(0, &surface);
    device->GetRenderTarget(&screen);
    device->GetDepthStencilSurface(&depth);
    ASSERT_EQ(D3D_OK, device->SetRenderTarget(surface, nullptr));
    // The projection has to match the 8 × 8 target, or the quad's coordinates would not fall on
    // its pixels.
    const D3DXMATRIX small = d3d8test::ScreenProjection(8, 8);
    device->SetTransform(D3DTS_PROJECTION, &small);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    DrawQuad(0, 0, 8, 1, 0xFFFF0000); // red top row
    // The screen becomes the target again before the texture is bound, since a texture must not be
    // sampled while it is being drawn into.
    ASSERT_EQ(D3D_OK, device->SetRenderTarget(screen, depth));
    const D3DXMATRIX full = d3d8test::ScreenProjection(kSize, kSize);
    device->SetTransform(D3DTS_PROJECTION, &full);
    device->SetTexture(0, target);
    UseTextureColour();
    DrawQuad(0, 0, 8, 8, 0xFFFFFFFF);
    // OpenGL counts framebuffer rows from the bottom and Direct3D from the top, so a missing flip
    // would put the red row at y = 7.
    EXPECT_EQ(Bgra(0xFFFF0000), Pixel(3, 0));
    EXPECT_EQ(Bgra(0xFF000000), Pixel(3, 7));
    device->SetTexture(0, nullptr);
    surface->Release();
    screen->Release();
    depth->Release();
    target->Release();
}

TEST_F(D3D8Pixels, BackBufferLocksAsRowsOfFourBytesInBlueGreenRedAlpha)
{
    DrawQuad(0, 0, 2, 1, 0xFF102030);
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(D3D_OK, device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back));
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, back->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    EXPECT_EQ(kSize * 4, locked.Pitch);
    const uint8_t* p = static_cast<const uint8_t*>(locked.pBits);
    EXPECT_EQ(0x30, p[0]);
    EXPECT_EQ(0x20, p[1]);
    EXPECT_EQ(0x10, p[2]);
    // Byte 4 is the second pixel's blue. The quad is one row high, so the byte one pitch further
    // down is still black.
    EXPECT_EQ(0x30, p[4]);
    EXPECT_EQ(0, p[locked.Pitch]);
    back->UnlockRect();
    back->Release();
}

TEST_F(D3D8Pixels, DepthKeepsTheNearerQuadAndClipsOutsideZeroToOne)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // The nearer quad is drawn first, so it stays visible only if its depth was written and the
    // larger quad behind it was tested against that.
    quadZ = 0.3f;
    DrawQuad(0, 0, 4, 4, 0xFF00FF00);
    quadZ = 0.6f;
    DrawQuad(0, 0, 8, 8, 0xFFFF0000);
    EXPECT_EQ(Bgra(0xFF00FF00), Pixel(1, 1)) << "the farther quad stays behind";
    EXPECT_EQ(Bgra(0xFFFF0000), Pixel(6, 6));
    // With the depth test off, clipping is the one thing left that can keep the next quad off the
    // screen.
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    quadZ = -0.25f; // in front of the near plane: clipped, as Direct3D clips z below 0
    DrawQuad(20, 20, 24, 24, 0xFFFFFFFF);
    EXPECT_EQ(Bgra(0xFF000000), Pixel(21, 21));
}

TEST_F(D3D8Pixels, ResetWaitsForEveryDefaultPoolObjectAndRestoresDefaultStates)
{
    // Reset is called outside a scene; the matching BeginScene at the end leaves the device in the
    // state this test found it in.
    device->EndScene();
    IDirect3DTexture8* target = nullptr;
    ASSERT_EQ(D3D_OK, D3DXCreateTexture(device, 8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                        D3DPOOL_DEFAULT, &target));
    // Fetching a level and releasing it must leave the texture's own reference intact, so the
    // texture still counts as alive for the first Reset.
    IDirect3DSurface8* surface = nullptr;
    target->GetSurfaceLevel(0, &surface);
    surface->Release();
    vb->Release();
    // Cleared so that the released pointer cannot be used or released again.
    vb = nullptr;
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Reset(&params)) << "the render target is alive";
    target->Release();
    // The stream may still refer to the vertex buffer although the test has let go of it; this
    // drops that last use before the second Reset.
    device->SetStreamSource(0, nullptr, 0);
    ASSERT_EQ(D3D_OK, device->Reset(&params));
    // Starts as the opposite of the expected default, so the check fails if the call leaves it
    // unwritten.
    DWORD lighting = FALSE;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(TRUE, lighting);
    device->BeginScene();
}

TEST_F(D3D8Pixels, SecondStageModulatesWithItsOwnCoordinatesAndTheirMatrix)
{
    const uint32_t white = 0xFFFFFFFF;
    const uint32_t maskTexels[2] = {0xFFFF0000, 0xFF0000FF};
    // Stage 0 yields plain white, white texel times white vertices, so what appears on screen is
    // the mask of stage 1 alone.
    IDirect3DTexture8* base = MakeTexture(1, 1, &white);
    IDirect3DTexture8* mask = MakeTexture(2, 1, maskTexels);
    ASSERT_TRUE(base && mask);
    device->SetTexture(0, base);
    device->SetTexture(1, mask);
    UseTextureColour(0);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // The second stage multiplies by the first stage's result, not by the vertex colour.
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    // Needed once the mask is moved: the right pixel's u of about 0.75 becomes 1.25, which clamps
    // to the second texel but would wrap to 0.25, the first.
    device->SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    device->SetTransform(D3DTS_TEXTURE1, &m);
    DrawQuad(0, 0, 2, 1, 0xFFFFFFFF);
    EXPECT_EQ(Bgra(maskTexels[0]), Pixel(0, 0));
    EXPECT_EQ(Bgra(maskTexels[1]), Pixel(1, 0));
    // Two coordinates take their translation from the matrix's third row:
    // moved by half the mask, both pixels read its second texel.
    m._31 = 0.5f;
    device->SetTransform(D3DTS_TEXTURE1, &m);
    DrawQuad(0, 2, 2, 3, 0xFFFFFFFF);
    EXPECT_EQ(Bgra(maskTexels[1]), Pixel(0, 2));
    EXPECT_EQ(Bgra(maskTexels[1]), Pixel(1, 2));
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    base->Release();
    mask->Release();
}

} // namespace
