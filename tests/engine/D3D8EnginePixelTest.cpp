// What the engine's graphics put on screen through the OpenGL device: a real
// window on the off-screen driver, pixels read back from the back buffer.
#include "engine/ENG_Impl.h"
#include "foundation/EngineContext.h"
#include "tests/engine/D3D8EngineQuad.h"
#include "tests/support/D3D8TestDevice.h"

#include <cstdlib>

using d3d8test::Bgra;

namespace
{

// Draws quads through the engine and compares single pixels of a 64 × 64 back buffer with colours
// worked out by hand. The fixture creates the engine with fixed settings, Start opens the window
// and leaves a cleared scene open, Draw queues a quad, and Pixel flushes the queue and reads one
// pixel back. Tests that make a texture or target end the open scene before they free it.
engQuad Quad(float x0, float y0, float x1, float y1, engTexture tex, int blend, uint32_t colour = 0xFFFFFFFF)
{
    return d3d8test::EngineQuad(x0, y0, x1, y1, tex, blend, colour);
}

class EnginePixels : public ::testing::Test
{
protected:
    static const int kSize = 64;

    void SetUp() override
    {
        eng = static_cast<ENG_Impl*>(engCreate());
        eng->System_SetStateBool(ENG_USESOUND, false);
        eng->System_SetStateBool(ENG_WINDOWED, true);
        // Point sampling gives texels hard edges, so exact colours can be expected right beside a
        // texel boundary.
        eng->System_SetStateBool(ENG_TEXTUREFILTER, false);
        eng->System_SetStateInt(ENG_SCREENWIDTH, kSize);
        eng->System_SetStateInt(ENG_SCREENHEIGHT, kSize);
    }

    void TearDown() override
    {
        // The instance and its reference count are shared by every test here, so references are
        // given back until the count reaches zero and nothing carries over. The null check ends
        // the loop if the instance goes first.
        while (EngineContext::engineRefCount > 0 && EngineContext::engineInstance)
            EngineContext::engineInstance->Release();
    }

    void Start()
    {
        ASSERT_TRUE(eng->OpenWindow());
        ASSERT_TRUE(eng->GfxInit()) << eng->errorText;
        ASSERT_TRUE(eng->Gfx_BeginScene());
        eng->Gfx_Clear(0xFF000000);
    }

    void Draw(const engQuad& q) { eng->Gfx_RenderQuad(&q); }

    // B, G, R, A of a back-buffer pixel, with the batch drawn first.
    std::array<int, 4> Pixel(int x, int y)
    {
        // Queued quads are not in the back buffer yet; without this flush the read would show the
        // picture from before them.
        eng->FlushBatch(false);
        // No byte can be -1, so a failed lock cannot pass an exact comparison with a real colour.
        std::array<int, 4> out = {-1, -1, -1, -1};
        // Right and bottom are exclusive, so this locks one pixel and pBits points straight at it.
        const RECT r = {x, y, x + 1, y + 1};
        D3DLOCKED_RECT locked;
        if (eng->screenSurface && SUCCEEDED(eng->screenSurface->LockRect(&locked, &r, D3DLOCK_READONLY)))
        {
            const uint8_t* p = static_cast<const uint8_t*>(locked.pBits);
            out = {p[0], p[1], p[2], p[3]};
            eng->screenSurface->UnlockRect();
        }
        return out;
    }

    engTexture Load(const std::vector<uint8_t>& file)
    {
        return eng->Texture_Load(reinterpret_cast<const char*>(file.data()),
                                 static_cast<uint32_t>(file.size()));
    }

    ENG_Impl* eng = nullptr;
};

// Compares blue, green and red within the tolerance, which absorbs rounding in the blend. Alpha,
// the fourth entry, is not compared.
void ExpectNear(const std::array<int, 4>& want, const std::array<int, 4>& got, int tolerance)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_LE(std::abs(want[c] - got[c]), tolerance)
            << "channel " << c << " want " << want[c] << " got " << got[c];
}

TEST_F(EnginePixels, HalfTransparentFilledRectangleOverBlack)
{
    Start();
    Draw(Quad(4, 4, 20, 12, nullptr, 3, 0x80FF0000));
    // Red at alpha 0x80 over black gives 255 × 128 / 255 = 128. The first two reads are opposite
    // corners inside the quad, the next two lie just past its exclusive right and bottom edges.
    ExpectNear({0, 0, 128, 255}, Pixel(4, 4), 1);
    ExpectNear({0, 0, 128, 255}, Pixel(19, 11), 1);
    EXPECT_EQ(Bgra(0xFF000000), Pixel(20, 11));
    EXPECT_EQ(Bgra(0xFF000000), Pixel(19, 12));
    eng->Gfx_EndScene();
}

TEST_F(EnginePixels, OnePixelQuadLightsOnePixel)
{
    Start();
    Draw(Quad(10, 10, 11, 11, nullptr, 2, 0xFFFFFFFF));
    EXPECT_EQ(Bgra(0xFFFFFFFF), Pixel(10, 10));
    for (auto [x, y] : {std::pair{9, 10}, {11, 10}, {10, 9}, {10, 11}})
        EXPECT_EQ(Bgra(0xFF000000), Pixel(x, y)) << x << "," << y;
    eng->Gfx_EndScene();
}

TEST_F(EnginePixels, PointFilteredCheckerMapsTexelToPixel)
{
    Start();
    const engTexture t = eng->Texture_Create(2, 2);
    ASSERT_NE(nullptr, t);
    uint32_t* texels = eng->Texture_Lock(t, false);
    ASSERT_NE(nullptr, texels);
    // Row by row: red and green on top, blue and white below. Pixel (33, 23) is the last of the
    // red block and (34, 20) the first of the green one.
    const uint32_t checker[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    std::memcpy(texels, checker, sizeof checker);
    eng->Texture_Unlock(t);
    // Scaled 4 times: each texel covers a 4 × 4 block with hard edges.
    Draw(Quad(30, 20, 38, 28, t, 2));
    EXPECT_EQ(Bgra(checker[0]), Pixel(30, 20));
    EXPECT_EQ(Bgra(checker[0]), Pixel(33, 23));
    EXPECT_EQ(Bgra(checker[1]), Pixel(34, 20));
    EXPECT_EQ(Bgra(checker[2]), Pixel(30, 24));
    EXPECT_EQ(Bgra(checker[3]), Pixel(37, 27));
    eng->Gfx_EndScene();
    eng->Texture_Free(t);
}

TEST_F(EnginePixels, DxtTextureKeepsItsFormatAndDraws)
{
    Start();
    const engTexture t = Load(d3d8test::DdsFile(4, 4, D3DFMT_DXT1, d3d8test::Dxt1Block(false)));
    ASSERT_NE(nullptr, t) << eng->errorText;
    EXPECT_EQ(nullptr, eng->Texture_Lock(t)) << "compressed textures refuse a pixel lock";
    EXPECT_EQ(4, eng->Texture_GetWidth(t, true));
    Draw(Quad(0, 0, 4, 4, t, 2));
    // The block's endpoints are red and blue; the third colour is two parts red to one part blue,
    // (2 × 255) / 3 = 170 = 0xAA and 255 / 3 = 0x55.
    EXPECT_EQ(Bgra(0xFFFF0000), Pixel(0, 0));
    EXPECT_EQ(Bgra(0xFF0000FF), Pixel(1, 0));
    EXPECT_EQ(Bgra(0xFFAA0055), Pixel(2, 0));
    EXPECT_EQ(Bgra(0xFF0000FF), Pixel(3, 3));
    eng->Gfx_EndScene();
    eng->Texture_Free(t);
}

TEST_F(EnginePixels, PngAlphaBlendsOverWhatIsThere)
{
    Start();
    eng->Gfx_Clear(0xFF0000FF);
    // Red at alpha 128, then a fully transparent texel that the alpha test drops.
    const engTexture t = Load(d3d8test::PngFile(2, 1, {255, 0, 0, 128, 0, 255, 0, 0}));
    ASSERT_NE(nullptr, t) << eng->errorText;
    EXPECT_EQ(2, eng->Texture_GetWidth(t, true));
    EXPECT_EQ(2, eng->Texture_GetWidth(t));
    Draw(Quad(0, 0, 2, 1, t, 2));
    // Red contributes 128 and the blue background keeps 255 × 127 / 255 = 127.
    ExpectNear({127, 0, 128, 255}, Pixel(0, 0), 1);
    EXPECT_EQ(Bgra(0xFF0000FF), Pixel(1, 0));
    eng->Gfx_EndScene();
    eng->Texture_Free(t);
}

TEST_F(EnginePixels, ClippingKeepsDrawingInsideItsRectangle)
{
    Start();
    // The arguments are x, y, width and height: columns 10 to 29 and rows 12 to 27 stay drawable.
    eng->Gfx_SetClipping(10, 12, 20, 16);
    Draw(Quad(0, 0, kSize, kSize, nullptr, 2, 0xFF00FF00));
    EXPECT_EQ(Bgra(0xFF00FF00), Pixel(10, 12));
    EXPECT_EQ(Bgra(0xFF00FF00), Pixel(29, 27));
    EXPECT_EQ(Bgra(0xFF000000), Pixel(9, 12));
    EXPECT_EQ(Bgra(0xFF000000), Pixel(30, 27));
    EXPECT_EQ(Bgra(0xFF000000), Pixel(29, 28));
    // Cut away entirely: nothing at all is drawn.
    eng->Gfx_SetClipping(kSize + 5, 0, 10, 10);
    Draw(Quad(0, 0, kSize, kSize, nullptr, 2, 0xFFFF0000));
    EXPECT_EQ(Bgra(0xFF000000), Pixel(kSize - 1, 0));
    EXPECT_EQ(Bgra(0xFF00FF00), Pixel(10, 12));
    // Without arguments the whole window is drawable again, shown by a pixel outside the first
    // rectangle.
    eng->Gfx_SetClipping();
    Draw(Quad(0, 0, 1, 1, nullptr, 2, 0xFFFFFFFF));
    EXPECT_EQ(Bgra(0xFFFFFFFF), Pixel(0, 0));
    eng->Gfx_EndScene();
}

TEST_F(EnginePixels, RenderTargetContentDrawsOnScreenTheRightWayUp)
{
    Start();
    // Start left the screen's scene open; it has to end before a scene on the target can begin.
    eng->Gfx_EndScene();
    const engTarget target = eng->Target_Create(8, 8, false);
    ASSERT_NE(nullptr, target) << eng->errorText;
    ASSERT_TRUE(eng->Gfx_BeginScene(target));
    eng->Gfx_Clear(0xFF000000);
    Draw(Quad(0, 0, 8, 2, nullptr, 2, 0xFFFF0000));
    eng->Gfx_EndScene();
    ASSERT_TRUE(eng->Gfx_BeginScene());
    eng->Gfx_Clear(0xFF000000);
    Draw(Quad(0, 0, 8, 8, eng->Target_GetTexture(target), 2));
    // Red fills rows 0 and 1 of the target. Drawn upside down, it would land in rows 6 and 7 and
    // both checks would fail.
    EXPECT_EQ(Bgra(0xFFFF0000), Pixel(3, 1));
    EXPECT_EQ(Bgra(0xFF000000), Pixel(3, 6));
    eng->Gfx_EndScene();
    eng->Target_Free(target);
}

TEST_F(EnginePixels, FullBatchesLandEveryQuadWhereItBelongs)
{
    // One quad of its own blend first, so that the full batch after it
    // crosses the frame's first hand-over within its draw; then 1001
    // one-pixel quads: a full batch of 1000 and one more.
    Start();
    Draw(Quad(39, 30, 40, 31, nullptr, 0, 0xFF00FF00));
    auto colour = [](int i) { return 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8); };
    for (int i = 0; i < 1001; ++i)
    {
        const float x = static_cast<float>(i % 40), y = static_cast<float>(i / 40);
        Draw(Quad(x, y, x + 1, y + 1, nullptr, 2, colour(i)));
    }
    for (int i : {0, 1, 39, 40, 517, 999, 1000})
        EXPECT_EQ(Bgra(colour(i)), Pixel(i % 40, i / 40)) << "quad " << i;
    EXPECT_EQ(Bgra(0xFF000000), Pixel(1, 25));
    EXPECT_EQ(Bgra(0xFF00FF00), Pixel(39, 30));
    eng->Gfx_EndScene();
    EXPECT_EQ(3, eng->gfxCounters.lastFrameDrawCalls);
}

} // namespace

// With the texture filter on, quads that put each texel on one pixel show the
// texels' own colours, and every other quad stays filtered: moved by half a
// pixel, scaled, or moved half a pixel by the view, whether it starts a batch
// or follows quads that showed their texels one per pixel.
TEST_F(EnginePixels, FilteredQuadsShowTexelsOnePerPixelAndBlendElsewhere)
{
    eng->System_SetStateBool(ENG_TEXTUREFILTER, true);
    Start();
    // Two columns, red and green, so that only the horizontal filter shows;
    // two such textures, so that a change of texture starts a batch.
    const uint32_t red = 0xFFFF0000, green = 0xFF00FF00;
    const uint32_t stripes[4] = {red, green, red, green};
    engTexture t[2] = {};
    for (engTexture& texture : t)
    {
        texture = eng->Texture_Create(2, 2);
        ASSERT_NE(nullptr, texture);
        uint32_t* texels = eng->Texture_Lock(texture, false);
        ASSERT_NE(nullptr, texels);
        std::memcpy(texels, stripes, sizeof stripes);
        eng->Texture_Unlock(texture);
    }
    const float half = 0.5f;
    // Each case's pixel lies a whole pixel from the quad's left edge on screen
    // where texels are one per pixel, else between two texel centres.
    const struct
    {
        float x, y, size, view;
        int texture, pixelX;
        int r; // the pixel's red; its green is 255 - r
        const char* what;
    } cases[] = {
        {10, 10, 2, 0, 0, 10, 255, "one texel per pixel"},
        {20 + half, 10, 2, 0, 0, 21, 128, "half a pixel over, after one per pixel"},
        {30, 10, 2, 0, 0, 30, 255, "one per pixel again"},
        {40, 10, 4, 0, 0, 41, 191, "twice the size"},
        {10, 30, 2, 0, 1, 10, 255, "one per pixel, another texture"},
        {20, 30, 2, half, 1, 21, 128, "the view half over, after one per pixel"},
        {30, 30, 2, half, 0, 31, 128, "the view half over, a new batch"},
        {40, 30, 2, 0, 1, 40, 255, "the view put back"},
    };
    float view = 0;
    for (const auto& c : cases)
    {
        if (c.view != view)
            eng->Gfx_SetTransform(0, 0, view = c.view, 0, 0, 1, 1);
        Draw(Quad(c.x, c.y, c.x + c.size, c.y + c.size, t[c.texture], 2));
    }
    for (const auto& c : cases)
    {
        const std::array<int, 4> got = Pixel(c.pixelX, static_cast<int>(c.y));
        const int tolerance = c.r == 255 ? 0 : 8;
        EXPECT_LE(std::abs(got[2] - c.r), tolerance) << c.what << ": red " << got[2];
        EXPECT_LE(std::abs(got[1] - (255 - c.r)), tolerance) << c.what << ": green " << got[1];
        EXPECT_EQ(got[0], 0) << c.what;
    }
    eng->Gfx_EndScene();
    for (engTexture texture : t)
        eng->Texture_Free(texture);
}
