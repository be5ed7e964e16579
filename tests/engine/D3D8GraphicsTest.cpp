// The engine's batcher, states, modes and device life cycle, on the
// recording device: what reaches Direct3D, not what the GPU makes of it.
#include "engine/ENG_Impl.h"
#include "platform/d3d8/D3D8Recording.h"
#include "platform/d3d8/D3DX8.h"
#include "tests/engine/D3D8EngineQuad.h"
#include "tests/support/D3D8TestDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using d3d8::RecordedDraw;
using d3d8::RecordingAdapter;
using d3d8::RecordingDevice;
using d3d8::RecordingDriver;

namespace
{

// The square grows right and down from its top-left corner, so (0, 0, 32) covers pixels 0 to 31
// both ways; the default colour is opaque white.
engQuad Quad(float x, float y, float size, engTexture tex, int blend, uint32_t colour = 0xFFFFFFFF)
{
    return d3d8test::EngineQuad(x, y, x + size, y + size, tex, blend, colour);
}

// Each test gets a fresh adapter, driver and engine. Tests may change the adapter or the engine's
// fields first, then call Start, and read the results from the recorded draws and counters.
class EngineGraphics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 800 x 600 is listed in both 32-bit formats, so the full-screen mode search has a choice
        // to make at the size the tests run in.
        adapter.modes = {{640, 480, 60, D3DFMT_X8R8G8B8},
                         {800, 600, 60, D3DFMT_X8R8G8B8},
                         {800, 600, 60, D3DFMT_A8R8G8B8}};
        // The driver gets a pointer, not a copy, so a field of the adapter changed later, such as
        // the cooperative level, takes effect on the running device. The driver must be in place
        // before GfxInit looks for a device.
        RecordingDriver::Install(&adapter);
        eng = std::make_unique<ENG_Impl>();
        eng->windowed = true;
    }

    void TearDown() override
    {
        // The engine lets go of its graphics and is destroyed while the driver is still installed;
        // uninstalling first would pull the driver from under it.
        eng->GfxDone();
        eng.reset();
        RecordingDriver::Uninstall();
    }

    // Settings that start-up reads, such as the filter flag, must be set before this call. It
    // returns nothing because the ASSERT macros need a void function.
    void Start()
    {
        ASSERT_TRUE(eng->GfxInit()) << eng->errorText;
        // GfxInit creates the device, so it can be fetched only after that call.
        device = RecordingDriver::Device();
        ASSERT_NE(nullptr, device);
    }

    // Remembers the texture so that FreeTextures can release it. It checks with EXPECT because a
    // function that returns a value can't use ASSERT.
    engTexture Texture(int w = 8, int h = 8)
    {
        engTexture t = eng->Texture_Create(w, h);
        EXPECT_NE(nullptr, t);
        textures.push_back(t);
        return t;
    }

    void FreeTextures()
    {
        for (engTexture t : textures)
            eng->Texture_Free(t);
        // Emptying the list keeps a second call from freeing the same textures again.
        textures.clear();
    }

    // One frame of the given quads; returns the draws it made.
    std::vector<RecordedDraw> Frame(const std::vector<engQuad>& quads)
    {
        // The device goes on adding to its list from frame to frame, so old draws are dropped
        // first and the result holds this frame alone.
        device->draws.clear();
        EXPECT_TRUE(eng->Gfx_BeginScene());
        for (const engQuad& q : quads)
            eng->Gfx_RenderQuad(&q);
        // Ending the scene sends the last, partly filled batch, so the draws are complete only
        // from here on. The list is returned as a copy, which a later frame doesn't change.
        eng->Gfx_EndScene();
        return device->draws;
    }

    RecordingAdapter adapter;
    std::unique_ptr<ENG_Impl> eng;
    // Null until Start has run; the fixture borrows the device and doesn't release it.
    RecordingDevice* device = nullptr;
    std::vector<engTexture> textures;
};

TEST_F(EngineGraphics, EqualQuadsShareOneDrawUpToAThousand)
{
    Start();
    const engTexture t = Texture();
    // One more than a batch holds: the first 1000 quads make 2000 triangles in one draw, and the
    // last quad makes 2 in a second.
    std::vector<engQuad> quads(1001, Quad(0, 0, 32, t, 2));
    const std::vector<RecordedDraw> draws = Frame(quads);
    ASSERT_EQ(2u, draws.size());
    EXPECT_TRUE(draws[0].indexed);
    EXPECT_EQ(2000u, draws[0].primitiveCount);
    EXPECT_EQ(2u, draws[1].primitiveCount);
    EXPECT_EQ(t, draws[1].textures[0]);
    EXPECT_EQ(2, eng->gfxCounters.lastFrameDrawCalls);
    EXPECT_EQ(1001, eng->gfxCounters.lastFrameQuads);
    EXPECT_EQ(1, device->presents);
    // The quad's four vertices go in as they are, 32 bytes each.
    const engVertex* v = reinterpret_cast<const engVertex*>(draws[1].vertices.data());
    // Vertices run clockwise on screen from the top left, so index 2 is the bottom-right corner,
    // at x = 0 + 32.
    EXPECT_EQ(32.0f, v[2].x);
    EXPECT_EQ(0xFFFFFFFFu, v[2].col);
    FreeTextures();
}

TEST_F(EngineGraphics, AlternatingTexturesOrBlendsDrawEveryQuadAlone)
{
    Start();
    const engTexture a = Texture(), b = Texture();
    std::vector<engQuad> quads;
    // Every quad differs from its neighbour in texture, so none can join the batch before it: six
    // quads, six draws of two triangles.
    for (int i = 0; i < 6; ++i)
        quads.push_back(Quad(0, 0, 4, i % 2 ? b : a, 2));
    std::vector<RecordedDraw> draws = Frame(quads);
    ASSERT_EQ(6u, draws.size());
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(2u, draws[i].primitiveCount);
        EXPECT_EQ(i % 2 ? b : a, draws[i].textures[0]);
    }
    // Here the texture stays and the blend changes once. The last two quads are alike and share a
    // draw, hence 4 triangles in it.
    draws = Frame({Quad(0, 0, 4, a, 2), Quad(0, 0, 4, a, 3), Quad(0, 0, 4, a, 3)});
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(4u, draws[1].primitiveCount);
    FreeTextures();
}

TEST_F(EngineGraphics, ChangingThePrimitiveKindFlushes)
{
    Start();
    device->draws.clear();
    ASSERT_TRUE(eng->Gfx_BeginScene());
    eng->Gfx_RenderLine(1, 2, 30, 40, 0xFF00FF00, 0.25f);
    // The second line leaves colour and depth to their defaults and still joins the first line's
    // batch, since those are stored per vertex.
    eng->Gfx_RenderLine(5, 5, 6, 6);
    engQuad q = Quad(0, 0, 4, nullptr, 3);
    eng->Gfx_RenderQuad(&q);
    engTriple tri;
    // Zeroing the whole structure leaves the texture pointers null and the vertices at the origin;
    // only the blend matters for this draw.
    std::memset(&tri, 0, sizeof tri);
    tri.blend = 2;
    eng->Gfx_RenderTriple(&tri);
    eng->Gfx_EndScene();
    // Four calls make three draws: the two lines together, then the quad, then the triangle.
    ASSERT_EQ(3u, device->draws.size());
    const RecordedDraw& lines = device->draws[0];
    EXPECT_EQ(D3DPT_LINELIST, lines.type);
    EXPECT_EQ(2u, lines.primitiveCount);
    EXPECT_EQ(nullptr, lines.textures[0]);
    EXPECT_EQ(D3DBLEND_INVSRCALPHA, lines.renderStates[D3DRS_DESTBLEND]);
    const engVertex* v = reinterpret_cast<const engVertex*>(lines.vertices.data());
    EXPECT_EQ(30.0f, v[1].x);
    EXPECT_EQ(0xFF00FF00u, v[1].col);
    EXPECT_EQ(0.25f, v[1].z);
    EXPECT_TRUE(device->draws[1].indexed);
    EXPECT_EQ(D3DPT_TRIANGLELIST, device->draws[2].type);
    EXPECT_FALSE(device->draws[2].indexed);
}

// Below 8 the low bits act as switches: 1 adds the colour instead of modulating, 2 picks
// INVSRCALPHA over ONE as the destination, 4 turns depth writes on. From 0x08 on, higher bits name
// the factors.
TEST_F(EngineGraphics, BlendFlagsDecodeToTheirFactors)
{
    Start();
    struct Case
    {
        int blend;
        DWORD source, dest, colourOp, zWrite;
    };
    // In the explicit rows a destination bit is the source bit of the same factor moved up by ten:
    // 0x20 and 0x8000 both give ONE, 0x2000 and 0x800000 both give INVDESTCOLOR. A plain 8 names
    // no factor and gets SRCALPHA and INVSRCALPHA.
    const Case cases[] = {
        {0, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DTOP_MODULATE, FALSE},
        {2, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, FALSE},
        {3, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_ADD, FALSE},
        {6, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, TRUE},
        {8, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, TRUE},
        {0x08 | 0x20 | 0x8000, D3DBLEND_ONE, D3DBLEND_ONE, D3DTOP_MODULATE, TRUE},
        {0x08 | 0x10 | 0x40 | 0x4000, D3DBLEND_ZERO, D3DBLEND_ZERO, D3DTOP_MODULATE, TRUE},
        {0x08 | 0x100 | 0x80000, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, TRUE},
        {0x08 | 0x2000 | 0x800000, D3DBLEND_INVDESTCOLOR, D3DBLEND_INVDESTCOLOR, D3DTOP_MODULATE, TRUE},
        {0x08 | 0x400 | 0x200000, D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA, D3DTOP_MODULATE, TRUE},
    };
    const engTexture t = Texture();
    std::vector<engQuad> quads;
    for (const Case& c : cases)
        quads.push_back(Quad(0, 0, 4, t, c.blend));
    const std::vector<RecordedDraw> draws = Frame(quads);
    // One draw per case lets index i pair a draw with its row. Rows 6 and 8 expect the same states
    // and yet draw apart, so a batch splits on the blend value, not on the states it leads to.
    ASSERT_EQ(std::size(cases), draws.size());
    for (size_t i = 0; i < draws.size(); ++i)
    {
        const Case& c = cases[i];
        EXPECT_EQ(c.source, draws[i].renderStates[D3DRS_SRCBLEND]) << "blend " << c.blend;
        EXPECT_EQ(c.dest, draws[i].renderStates[D3DRS_DESTBLEND]) << "blend " << c.blend;
        EXPECT_EQ(c.colourOp, draws[i].stageStates[0][D3DTSS_COLOROP]) << "blend " << c.blend;
        EXPECT_EQ(c.zWrite, draws[i].renderStates[D3DRS_ZWRITEENABLE]) << "blend " << c.blend;
        EXPECT_EQ(D3DTOP_MODULATE, draws[i].stageStates[1][D3DTSS_COLOROP]);
    }
    FreeTextures();
}

TEST_F(EngineGraphics, BlendTrackingComparesWithTheStatesInForceAlsoAfterAReset)
{
    // The first quad after start-up adds its colour; an explicit mode's
    // destination factor does not survive the next normal mode; a reset
    // brings every state back.
    Start();
    const engTexture t = Texture();
    // Adding must reach the device even on the very first quad. Tracking that began with blend 3
    // taken as already set would skip the state change.
    std::vector<RecordedDraw> draws = Frame({Quad(0, 0, 4, t, 3)});
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(D3DTOP_ADD, draws[0].stageStates[0][D3DTSS_COLOROP]);

    // The explicit blend carries bit 0x02, as plain 2 does. Comparing just that bit would see no
    // change between the two quads and leave the destination factor at ONE.
    draws = Frame({Quad(0, 0, 4, t, 0x08 | 0x02 | 0x20 | 0x8000), Quad(0, 0, 4, t, 2)});
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(D3DBLEND_ONE, draws[0].renderStates[D3DRS_DESTBLEND]);
    EXPECT_EQ(D3DBLEND_INVSRCALPHA, draws[1].renderStates[D3DRS_DESTBLEND]);
    EXPECT_EQ(D3DBLEND_SRCALPHA, draws[1].renderStates[D3DRS_SRCBLEND]);

    // The reset puts the device's states back to defaults, so the engine has to set both its fixed
    // states and its idea of the current blend again. The texture is used afterwards without being
    // made anew.
    ASSERT_TRUE(eng->GfxRestore());
    draws = Frame({Quad(0, 0, 4, t, 3)});
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(D3DTOP_ADD, draws[0].stageStates[0][D3DTSS_COLOROP]);
    EXPECT_EQ(TRUE, draws[0].renderStates[D3DRS_ALPHATESTENABLE]);
    EXPECT_EQ(D3DTTFF_COUNT2, draws[0].stageStates[1][D3DTSS_TEXTURETRANSFORMFLAGS]);
    FreeTextures();
}

TEST_F(EngineGraphics, FixedStatesAfterStartUp)
{
    // Both flags are set before Start, so this checks that start-up applies them.
    eng->textureFilter = false;
    eng->textureClamp = true;
    Start();
    const std::vector<RecordedDraw> draws = Frame({Quad(0, 0, 4, nullptr, 2)});
    ASSERT_EQ(1u, draws.size());
    const RecordedDraw& d = draws[0];
    EXPECT_EQ(D3DCULL_NONE, d.renderStates[D3DRS_CULLMODE]);
    EXPECT_EQ(FALSE, d.renderStates[D3DRS_LIGHTING]);
    // With a reference of 1 and GREATEREQUAL, a pixel of alpha 0 is dropped and one of alpha 1 is
    // still drawn.
    EXPECT_EQ(1u, d.renderStates[D3DRS_ALPHAREF]);
    EXPECT_EQ(D3DCMP_GREATEREQUAL, d.renderStates[D3DRS_ALPHAFUNC]);
    EXPECT_EQ(D3DTEXF_POINT, d.stageStates[0][D3DTSS_MAGFILTER]);
    EXPECT_EQ(D3DTADDRESS_CLAMP, d.stageStates[0][D3DTSS_ADDRESSU]);
    EXPECT_EQ(D3DTADDRESS_CLAMP, d.stageStates[1][D3DTSS_ADDRESSV]);
    // A change while running has to reach the device without a new start.
    eng->System_SetStateBool(ENG_TEXTUREFILTER, true);
    const std::vector<RecordedDraw> after = Frame({Quad(0, 0, 4, nullptr, 2)});
    ASSERT_EQ(1u, after.size());
    EXPECT_EQ(D3DTEXF_LINEAR, after[0].stageStates[0][D3DTSS_MINFILTER]);
}

// Where a pixel-space point lands in clip space under a draw's transforms.
void Project(const RecordedDraw& d, float x, float y, float* outX, float* outY)
{
    const D3DMATRIX& v = d.view;
    const D3DMATRIX& p = d.projection;
    // Direct3D multiplies a row vector by the matrix, so _41 and _42 hold the translation. Depth
    // and w are left out, which is enough for these flat transforms.
    const float vx = x * v._11 + y * v._21 + v._41, vy = x * v._12 + y * v._22 + v._42;
    *outX = vx * p._11 + vy * p._21 + p._41;
    *outY = vx * p._12 + vy * p._22 + p._42;
}

TEST_F(EngineGraphics, ClippingCutsTheViewportToTheTarget)
{
    Start(); // 800 × 600
    struct Case
    {
        int x, y, w, h;
        DWORD vx, vy, vw, vh;
    };
    // Four zeros mean the whole target. Otherwise the part outside is cut off: x = -10 with width
    // 100 leaves 0 to 90, x = 790 leaves the last 10 columns, and y = -5 with height 25 leaves 20
    // rows.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 800, 600},         {-10, 0, 100, 50, 0, 0, 90, 50},
        {790, 0, 100, 50, 790, 0, 10, 50},    {10, -5, 20, 25, 10, 0, 20, 20},
        {100, 200, 50, 60, 100, 200, 50, 60},
    };
    for (const Case& c : cases)
    {
        device->draws.clear();
        ASSERT_TRUE(eng->Gfx_BeginScene());
        eng->Gfx_SetClipping(c.x, c.y, c.w, c.h);
        engQuad q = Quad(static_cast<float>(c.vx), static_cast<float>(c.vy), 1, nullptr, 2);
        eng->Gfx_RenderQuad(&q);
        eng->Gfx_EndScene();
        ASSERT_EQ(1u, device->draws.size());
        const D3DVIEWPORT8& v = device->draws[0].viewport;
        EXPECT_EQ(c.vx, v.X) << c.x << "," << c.y << "," << c.w << "," << c.h;
        EXPECT_EQ(c.vy, v.Y);
        EXPECT_EQ(c.vw, v.Width);
        EXPECT_EQ(c.vh, v.Height);
        // The viewport's top-left pixel edge sits at the corner of clip space.
        float px, py;
        // Direct3D 8 puts pixel centres on whole coordinates, so the projection shifts everything
        // half a pixel left and up. A quad from 0 to 4 then spans -0.5 to 3.5 and covers exactly
        // pixels 0 to 3; a point at 0.5 lands on the edge at -1.
        Project(device->draws[0], c.vx + 0.5f, c.vy + 0.5f, &px, &py);
        EXPECT_NEAR(-1.0f, px, 1e-4);
        EXPECT_NEAR(1.0f, py, 1e-4);
    }
}

TEST_F(EngineGraphics, ClipThatIsEmptyAfterCuttingShowsNothingAndStaysFinite)
{
    Start();
    ASSERT_TRUE(eng->Gfx_BeginScene());
    // The rectangle starts 5 pixels past the right edge of an 800-pixel target, so nothing of it
    // is left after cutting.
    eng->Gfx_SetClipping(805, 0, 10, 10);
    engQuad q = Quad(0, 0, 800, nullptr, 2);
    eng->Gfx_RenderQuad(&q);
    eng->Gfx_EndScene();
    // The draw still reaches the device; it is the projection that keeps it off the screen.
    ASSERT_EQ(1u, device->draws.size());
    const RecordedDraw& d = device->draws[0];
    for (float corner : {0.0f, 800.0f})
    {
        float px, py;
        Project(d, corner, corner, &px, &py);
        // The finite check is needed beside the next one: dividing by an empty width could give
        // infinity, which would pass as greater than 1.
        EXPECT_TRUE(std::isfinite(px) && std::isfinite(py));
        EXPECT_GT(std::fabs(px), 1.0f) << "outside the clip volume";
    }
    // Clipping to the whole target again restores the screen projection.
    ASSERT_TRUE(eng->Gfx_BeginScene());
    eng->Gfx_SetClipping();
    eng->Gfx_RenderQuad(&q);
    eng->Gfx_EndScene();
    float px, py;
    // The list wasn't cleared between the two frames, so the newest draw is the last one.
    Project(device->draws.back(), 0.5f, 0.5f, &px, &py);
    EXPECT_NEAR(-1.0f, px, 1e-4);
    EXPECT_EQ(800u, device->draws.back().viewport.Width);
}

TEST_F(EngineGraphics, ViewTransformRotatesAndScalesAboutItsCentre)
{
    Start();
    ASSERT_TRUE(eng->Gfx_BeginScene());
    eng->Gfx_SetTransform(100, 50, 10, 20, static_cast<float>(M_PI / 2), 2, 2);
    engQuad q = Quad(0, 0, 1, nullptr, 2);
    eng->Gfx_RenderQuad(&q);
    // Called without arguments it restores the identity view. The quads are equal, so it is the
    // change of view that splits them into two draws.
    eng->Gfx_SetTransform();
    eng->Gfx_RenderQuad(&q);
    eng->Gfx_EndScene();
    ASSERT_EQ(2u, device->draws.size());
    // (101, 50) is one pixel right of the centre: scaled by 2, turned a
    // quarter back, moved by (10, 20).
    const D3DMATRIX& v = device->draws[0].view;
    // Relative to the centre the point is (1, 0), scaled (2, 0), turned (0, -2); adding the centre
    // (100, 50) and the shift (10, 20) gives (110, 68).
    EXPECT_NEAR(110.0f, 101 * v._11 + 50 * v._21 + v._41, 1e-3);
    EXPECT_NEAR(68.0f, 101 * v._12 + 50 * v._22 + v._42, 1e-3);
    EXPECT_EQ(1.0f, device->draws[1].view._11);
    EXPECT_EQ(0.0f, device->draws[1].view._41);
}

TEST_F(EngineGraphics, MaskNeedsAFirstTextureAndGetsItsCoordinateMatrix)
{
    Start();
    const engTexture tex = Texture(64, 32), mask = Texture(16, 16);
    engQuad masked = Quad(0, 0, 8, tex, 2);
    masked.mask = mask;
    masked.maskScaleX = 2.0f;
    masked.maskOffsetX = 0.25f;
    engQuad maskOnly = Quad(0, 0, 8, nullptr, 2);
    maskOnly.mask = mask;
    const std::vector<RecordedDraw> draws = Frame({masked, maskOnly});
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(mask, draws[0].textures[1]);
    // 64 / 16 texels per unit, halved by the mask scale; 32 / 16 vertically.
    EXPECT_FLOAT_EQ(2.0f, draws[0].textureMatrix1._11);
    EXPECT_FLOAT_EQ(2.0f, draws[0].textureMatrix1._22);
    // For two-component coordinates the third row holds the translation, and the offset goes in
    // with its sign turned.
    EXPECT_FLOAT_EQ(-0.25f, draws[0].textureMatrix1._31);
    EXPECT_EQ(nullptr, draws[1].textures[0]);
    EXPECT_EQ(nullptr, draws[1].textures[1]) << "the mask is left out";
    FreeTextures();
}

TEST_F(EngineGraphics, SecondBeginSceneFailsWithItsMessage)
{
    Start();
    ASSERT_TRUE(eng->Gfx_BeginScene());
    // The refused call leaves the open scene as it was, so the EndScene below still ends and
    // presents it.
    EXPECT_FALSE(eng->Gfx_BeginScene());
    EXPECT_EQ("Gfx_BeginScene: Scene is already being rendered", eng->errorText);
    eng->Gfx_EndScene();
    EXPECT_TRUE(eng->Gfx_BeginScene());
    eng->Gfx_EndScene();
    // Drawing outside a scene does nothing.
    engQuad q = Quad(0, 0, 4, nullptr, 2);
    eng->Gfx_RenderQuad(&q);
    eng->Gfx_EndScene();
    // Two scenes were completed; the EndScene without a scene adds no present.
    EXPECT_EQ(2, device->presents);
}

TEST_F(EngineGraphics, StartUpFailures)
{
    struct Case
    {
        const char* what;
        void (*arrange)(RecordingAdapter&, ENG_Impl&);
        // A message is expected in the rows that start, too: a failure that the chosen mode can
        // live with is still recorded. The desktop mode is vital only in a window, a listed mode
        // only in full screen.
        const char* message;
        bool starts;
    };
    const Case cases[] = {
        {"one stage", [](RecordingAdapter& a, ENG_Impl&) { a.maxSimultaneousTextures = 1; },
         "Single pass multitexturing not supported", false},
        {"no desktop, windowed", [](RecordingAdapter& a, ENG_Impl&) { a.desktopFails = true; },
         "Can't determine desktop video mode", false},
        {"no desktop, full screen",
         [](RecordingAdapter& a, ENG_Impl& e)
         {
             a.desktopFails = true;
             e.windowed = false;
         },
         "Can't determine desktop video mode", true},
        {"no mode, windowed", [](RecordingAdapter& a, ENG_Impl&) { a.modes.clear(); },
         "Can't find appropriate full screen video mode", true},
        {"no mode, full screen",
         [](RecordingAdapter& a, ENG_Impl& e)
         {
             a.modes.clear();
             e.windowed = false;
         },
         "Can't find appropriate full screen video mode", false},
        {"no device", [](RecordingAdapter& a, ENG_Impl&) { a.createDeviceFails = true; },
         "Can't create D3D device", false},
    };
    for (const Case& c : cases)
    {
        // Each case spoils its own copy, so one row's failure doesn't carry over to the next.
        RecordingAdapter a = adapter;
        RecordingDriver::Install(&a);
        ENG_Impl e;
        e.windowed = true;
        c.arrange(a, e);
        EXPECT_EQ(c.starts, e.GfxInit()) << c.what;
        EXPECT_EQ(c.message, e.errorText) << c.what;
        // The engine must be done with its graphics before the local adapter goes out of scope at
        // the end of the round.
        e.GfxDone();
    }
    // The driver still points at the last round's adapter, which no longer exists, so the
    // fixture's own goes back in.
    RecordingDriver::Install(&adapter);
}

TEST_F(EngineGraphics, ModeSearchPrefersTheBestFormatOfTheSizeOrTheNearestSize)
{
    struct Case
    {
        const char* what;
        std::vector<D3DDISPLAYMODE> modes;
        int bpp;
        int width, height;
        D3DFORMAT format;
    };
    // All rows ask for 1920 x 1080. In the third, 1600 x 900 is off by 320 and 180, less than 640
    // and 56 or 640 and 360. In the last, both widths are 10 off and the second entry is expected.
    const Case cases[] = {
        {"both 32-bit formats",
         {{1920, 1080, 60, D3DFMT_X8R8G8B8}, {1920, 1080, 60, D3DFMT_A8R8G8B8}},
         32,
         1920,
         1080,
         D3DFMT_A8R8G8B8},
        {"16 bits asked",
         {{1920, 1080, 60, D3DFMT_A8R8G8B8},
          {1920, 1080, 60, D3DFMT_R5G6B5},
          {1920, 1080, 60, D3DFMT_X1R5G5B5}},
         16,
         1920,
         1080,
         D3DFMT_X1R5G5B5},
        {"nearest size",
         {{1280, 1024, 60, D3DFMT_X8R8G8B8},
          {1600, 900, 60, D3DFMT_X8R8G8B8},
          {2560, 1440, 60, D3DFMT_X8R8G8B8}},
         32,
         1600,
         900,
         D3DFMT_X8R8G8B8},
        {"tie goes to the later",
         {{1910, 1080, 60, D3DFMT_X8R8G8B8}, {1930, 1080, 60, D3DFMT_A8R8G8B8}},
         32,
         1930,
         1080,
         D3DFMT_A8R8G8B8},
    };
    for (const Case& c : cases)
    {
        RecordingAdapter a = adapter;
        a.modes = c.modes;
        RecordingDriver::Install(&a);
        ENG_Impl e;
        e.windowed = false;
        e.screenWidth = 1920;
        e.screenHeight = 1080;
        e.screenBpp = c.bpp;
        ASSERT_TRUE(e.GfxInit()) << c.what << ": " << e.errorText;
        // The engine overwrites the size asked for with the size found, so 1920 x 1080 becomes
        // 1600 x 900 in the nearest-size row, and the windowed parameters follow it.
        EXPECT_EQ(c.width, e.screenWidth) << c.what;
        EXPECT_EQ(c.height, e.screenHeight) << c.what;
        EXPECT_EQ(c.format, e.fullscreenPresentParams->BackBufferFormat) << c.what;
        EXPECT_EQ(c.format, e.presentParams->BackBufferFormat) << c.what;
        EXPECT_EQ(c.bpp == 16 ? 16 : 32, e.screenBpp) << c.what;
        EXPECT_EQ(static_cast<UINT>(c.width), e.windowedPresentParams->BackBufferWidth) << c.what;
        e.GfxDone();
    }
    RecordingDriver::Install(&adapter);
}

TEST_F(EngineGraphics, LostDeviceSkipsFramesAndAFailedResetIsTriedAgain)
{
    Start();
    // A lost device can't be reset yet, so the frame is skipped and no reset is tried.
    adapter.cooperativeLevel = D3DERR_DEVICELOST;
    EXPECT_FALSE(eng->Gfx_BeginScene());
    EXPECT_EQ(0, device->resets);

    int restores = 0;
    // The lambda captures nothing, so it reaches the local count through a static pointer.
    static int* counter;
    counter = &restores;
    eng->gfxRestoreFunc = []
    {
        ++*counter;
        return true;
    };
    // Now the device may be reset, but the first attempt is made to fail. The restore callback
    // must wait for a reset that succeeds.
    adapter.cooperativeLevel = D3DERR_DEVICENOTRESET;
    adapter.failingResets = 1;
    EXPECT_FALSE(eng->Gfx_BeginScene()) << "the failed reset is a failure";
    EXPECT_EQ(1, device->failedResets);
    EXPECT_EQ(0, restores);
    EXPECT_TRUE(eng->Gfx_BeginScene()) << "the next frame resets again";
    // This counter includes the failed attempt: one failure and one success make 2.
    EXPECT_EQ(2, device->resets);
    EXPECT_EQ(1, restores);
    engQuad q = Quad(0, 0, 4, nullptr, 2);
    eng->Gfx_RenderQuad(&q);
    eng->Gfx_EndScene();
    EXPECT_EQ(1u, device->draws.size());
}

TEST_F(EngineGraphics, WindowedAndFrameRateSwitchesResetTheDeviceWithTheirParameters)
{
    Start();
    // A rate of -1 asks for vertical sync, which in a window means the COPY_VSYNC swap effect; a
    // fixed rate goes back to plain COPY. Each switch costs one reset.
    eng->System_SetStateInt(ENG_FPS, -1);
    EXPECT_EQ(1, device->resets);
    EXPECT_EQ(D3DSWAPEFFECT_COPY_VSYNC, device->Params().SwapEffect);
    eng->System_SetStateInt(ENG_FPS, 30);
    EXPECT_EQ(2, device->resets);
    EXPECT_EQ(D3DSWAPEFFECT_COPY, device->Params().SwapEffect);
    eng->System_SetStateBool(ENG_WINDOWED, false);
    EXPECT_EQ(3, device->resets);
    EXPECT_FALSE(device->Params().Windowed);
    // Full screen uses the mode found at start-up, the A8R8G8B8 one of the two listed at 800 x
    // 600.
    EXPECT_EQ(D3DFMT_A8R8G8B8, device->Params().BackBufferFormat);
    EXPECT_EQ(D3DSWAPEFFECT_FLIP, device->Params().SwapEffect);
    std::vector<RecordedDraw> draws = Frame({Quad(0, 0, 4, nullptr, 3)});
    EXPECT_EQ(1u, draws.size());
}

TEST_F(EngineGraphics, RenderTargetsDrawOffScreenAndComeBackAfterAReset)
{
    Start();
    // The last argument asks for a depth buffer, which is why depth testing is expected to be on
    // in the target's draw.
    const engTarget target = eng->Target_Create(100, 50, true);
    ASSERT_NE(nullptr, target);
    EXPECT_EQ(100, target->width);
    ASSERT_TRUE(eng->Gfx_BeginScene(target));
    engQuad q = Quad(0, 0, 4, nullptr, 2);
    eng->Gfx_RenderQuad(&q);
    eng->Gfx_EndScene();
    ASSERT_EQ(1u, device->draws.size());
    EXPECT_FALSE(device->draws[0].toScreen);
    EXPECT_EQ(TRUE, device->draws[0].renderStates[D3DRS_ZENABLE]);
    EXPECT_EQ(0, device->presents) << "only the screen is presented";
    float px, py;
    Project(device->draws[0], 0.5f, 0.5f, &px, &py);
    EXPECT_NEAR(-1.0f, px, 1e-4);

    // Direct3D 8 refuses a reset while default-pool objects are alive, and render targets live
    // there. The engine must release them all first and create them again afterwards; the caller's
    // target handle stays valid throughout.
    ASSERT_TRUE(eng->GfxRestore()) << "every default-pool object was let go";
    ASSERT_NE(nullptr, target->texture);
    ASSERT_NE(nullptr, target->depth);
    const std::vector<RecordedDraw> draws = Frame({q});
    ASSERT_EQ(1u, draws.size());
    EXPECT_TRUE(draws[0].toScreen);
    EXPECT_EQ(eng->Target_GetTexture(target), target->texture);
    eng->Target_Free(target);
}

TEST_F(EngineGraphics, HandFilledBatchesDrawWhatTheCountSays)
{
    Start();
    const engTexture t = Texture();
    ASSERT_TRUE(eng->Gfx_BeginScene());
    int max = 0;
    engVertex* v = eng->Gfx_StartBatch(ENG_PRIM_QUADS, t, nullptr, 2, &max);
    ASSERT_NE(nullptr, v);
    EXPECT_EQ(1000, max);
    // Eight vertices are two quads. FinishBatch counts primitives, not vertices, so it gets 2 and
    // the draw has 4 triangles.
    for (int i = 0; i < 8; ++i)
        v[i] = {static_cast<float>(i), 0, 0.5f, 0xFF00FF00, 0, 0, 0, 0};
    eng->Gfx_FinishBatch(2);
    EXPECT_EQ(nullptr, eng->Gfx_StartBatch(7, t, nullptr, 2, &max)) << "no such primitive kind";
    EXPECT_EQ(0, max);
    v = eng->Gfx_StartBatch(ENG_PRIM_LINES, nullptr, nullptr, 2, &max);
    ASSERT_NE(nullptr, v);
    // The same buffer serves every kind: 1000 quads of 4 vertices or 2000 lines of 2, 4000
    // vertices either way.
    EXPECT_EQ(2000, max);
    eng->Gfx_FinishBatch(100000); // cut to what the buffer holds
    eng->Gfx_EndScene();
    ASSERT_EQ(2u, device->draws.size());
    EXPECT_EQ(4u, device->draws[0].primitiveCount);
    EXPECT_EQ(t, device->draws[0].textures[0]);
    EXPECT_EQ(5.0f, reinterpret_cast<const engVertex*>(device->draws[0].vertices.data())[5].x);
    EXPECT_EQ(2000u, device->draws[1].primitiveCount);
    FreeTextures();
}

TEST_F(EngineGraphics, FreeingTheBoundTextureDrawsItsQuadsAndUnbindsIt)
{
    Start();
    // Made directly rather than through Texture, since the test frees it itself in the middle of
    // the scene.
    engTexture t = eng->Texture_Create(4, 4);
    ASSERT_NE(nullptr, t);
    ASSERT_TRUE(eng->Gfx_BeginScene());
    engQuad q = Quad(0, 0, 4, t, 2);
    eng->Gfx_RenderQuad(&q);
    // The waiting batch still refers to this texture, so it has to be drawn before the release,
    // and stage 0 must let go of it.
    eng->Texture_Free(t);
    EXPECT_EQ(nullptr, eng->currentTexture);
    ASSERT_EQ(1u, device->draws.size()) << "its quads were drawn first";
    // Starting from a pointer that isn't null shows that the null read back really came from the
    // device.
    IDirect3DBaseTexture8* bound = reinterpret_cast<IDirect3DBaseTexture8*>(1);
    device->GetTexture(0, &bound);
    EXPECT_EQ(nullptr, bound);
    eng->Gfx_EndScene();
}

TEST_F(EngineGraphics, TexturesLoadFromMemoryWithTheirImageSize)
{
    Start();
    std::vector<uint8_t> rgba(5 * 3 * 4, 255);
    const std::vector<uint8_t> png = d3d8test::PngFile(5, 3, rgba);
    engTexture t =
        eng->Texture_Load(reinterpret_cast<const char*>(png.data()), static_cast<uint32_t>(png.size()));
    ASSERT_NE(nullptr, t) << eng->errorText;
    EXPECT_EQ(5, eng->Texture_GetWidth(t, true));
    EXPECT_EQ(3, eng->Texture_GetHeight(t, true));
    // Without the flag this is the size of the texture itself, which here equals the image's: 5
    // isn't rounded up to a power of two.
    EXPECT_EQ(5, eng->Texture_GetWidth(t));
    uint32_t* texels = eng->Texture_Lock(t, true, 1, 1, 2, 2);
    ASSERT_NE(nullptr, texels);
    EXPECT_EQ(0xFFFFFFFFu, texels[0]);
    eng->Texture_Unlock(t);

    engTexture chain =
        eng->Texture_Load(reinterpret_cast<const char*>(png.data()), static_cast<uint32_t>(png.size()), true);
    ASSERT_NE(nullptr, chain);
    // Each level halves and rounds down, but not below 1: 5 goes to 2 and 1, 3 goes to 1 and stays
    // there.
    EXPECT_EQ(3u, chain->GetLevelCount()) << "5 x 3, 2 x 1, 1 x 1";
    eng->Texture_Free(chain);

    const char garbage[] = "not an image at all";
    EXPECT_EQ(nullptr, eng->Texture_Load(garbage, sizeof garbage));
    EXPECT_EQ("Can't create texture", eng->errorText);
    EXPECT_EQ(0, eng->Texture_GetWidth(nullptr, true));
    EXPECT_EQ(0, eng->Texture_GetWidth(nullptr));
    eng->Texture_Free(t);
    // The list is empty once both loaded textures are freed, so the failed load left no entry
    // behind.
    EXPECT_EQ(nullptr, eng->textureList);
}

} // namespace
