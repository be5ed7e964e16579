// What the user sees: sprites, blend modes, animations, text and clipping drawn
// by the real engine on SDL's off-screen driver and read back from the back
// buffer before the scene ends.
#include "engine/ENG_Impl.h"
#include "render/Animation.h"
#include "render/Font.h"
#include "render/RenderClipper.h"
#include "render/RenderContext.h"
#include "render/ResourceCache.h"
#include "render/Sprite.h"
#include "tests/support/RenderTestSupport.h"

#include <cmath>

namespace
{

// The window takes the display's mode nearest to the size asked for (the
// off-screen display has one); only its top-left corner is read back.
const int kWindowWidth = 1024, kWindowHeight = 768;
// Side of the square read back from the window's corner. A drawing has to fall inside it to be
// seen by the checks.
const int kScreen = 128;
// Colours are written alpha, red, green, blue from the highest byte down, here all opaque.
const uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

typedef std::array<int, 3> Rgb;

// Starts the real engine for each test. A test draws between Begin and End, and the pixel helpers
// then look at the copy End stored, so they show the last finished scene and mean nothing before
// the first one.
class Pixels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineContext::logVerbosity = 1;
        // Makes the temporary folder the root for names such as t/halves.png, so tests write and
        // load by the same relative name.
        ph::FileSystem::Instance()->SetBasePath(folder.Path());
        // The concrete class is needed because the fixture uses the engine's device and its batch
        // flush directly.
        engine = static_cast<ENG_Impl*>(engCreate());
        engine->System_SetStateBool(ENG_USESOUND, false);
        engine->System_SetStateBool(ENG_WINDOWED, true);
        // Without filtering, enlarged or shifted texels are not mixed with their neighbours, so
        // colours can be compared exactly.
        engine->System_SetStateBool(ENG_TEXTUREFILTER, false);
        engine->System_SetStateInt(ENG_SCREENWIDTH, kWindowWidth);
        engine->System_SetStateInt(ENG_SCREENHEIGHT, kWindowHeight);
        ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorMessage();
        ASSERT_NE(engine->device, nullptr);
        // The renderer wraps the device that System_Initiate created, so it can come only after
        // that call; the cache, which loads textures, follows it.
        renderer = ph::Pointer<pr::DX8Renderer>(new pr::DX8Renderer(engine->device), ph::Adopt);
        cache.reset(new pr::ResourceCache());
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: cached textures go first, then the renderer,
        // and the engine with its device last.
        cache.reset();
        renderer = nullptr;
        // Other objects may still hold counted references to the engine, so one Release might not
        // end it. The loop runs until none is left and the next test starts with a new engine.
        while (EngineContext::engineRefCount > 0 && EngineContext::engineInstance)
            EngineContext::engineInstance->Release();
    }

    // Opens a scene cleared to `background`.
    void Begin(uint32_t background = 0xFF000000)
    {
        ASSERT_TRUE(engine->Gfx_BeginScene(nullptr));
        engine->Gfx_Clear(background);
    }
    // Draws what is queued and reads the whole back buffer, then ends the scene.
    void End()
    {
        // Quads wait in a batch until it is flushed; reading before that would miss the latest
        // ones.
        engine->FlushBatch(false);
        screen = rendertest::ReadBackBufferCorner(engine->device, kScreen);
        engine->Gfx_EndScene();
    }
    // The copy is stored row by row, so (30, 20) is element 20 * 128 + 30. Both coordinates must
    // lie in 0 to 127.
    Rgb At(int x, int y) const { return screen[y * kScreen + x]; }
    bool Lit(int x, int y) const
    {
        const Rgb p = At(x, y);
        return p[0] + p[1] + p[2] > 0;
    }
    // The smallest rectangle (x0, y0, x1, y1 exclusive) holding every lit pixel.
    std::array<int, 4> InkBox() const
    {
        // Starts inside out so that the first lit pixel sets all four sides. If nothing is lit it
        // comes back as {128, 128, -1, -1}. It makes sense only over a black background, since any
        // other colour counts as lit.
        std::array<int, 4> box{kScreen, kScreen, -1, -1};
        for (int y = 0; y < kScreen; ++y)
            for (int x = 0; x < kScreen; ++x)
                if (Lit(x, y))
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1),
                           std::max(box[3], y + 1)};
        return box;
    }

    // Compares each channel separately, with a tolerance for the rounding done while blending. The
    // text names the case, as tables call this in a loop.
    void ExpectNear(const Rgb& want, const Rgb& got, int tolerance, const std::string& what) const
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(want[c] - got[c]), tolerance)
                << what << ": channel " << c << " want " << want[c] << " got " << got[c];
    }

    testing_support::TempFolder folder;
    ENG_Impl* engine = nullptr;
    ph::Pointer<pr::DX8Renderer> renderer;
    std::unique_ptr<pr::ResourceCache> cache;
    std::vector<Rgb> screen;
};

// 16x8: left half red, right half green.
std::string HalvesPng()
{
    std::vector<uint32_t> px(16 * 8);
    for (int i = 0; i < 16 * 8; ++i)
        px[i] = (i % 16) < 8 ? kRed : kGreen;
    return rendertest::Png(16, 8, px);
}

TEST_F(Pixels, SpriteIsPlacedByItsHotSpot)
{
    folder.Write("t/halves.png", HalvesPng());
    ph::Pointer<pr::Sprite> s(new pr::Sprite("t/halves"), ph::Adopt);
    EXPECT_EQ(s->GetHotX(), 8);
    Begin();
    s->Render(30, 20); // covers [22, 38) x [16, 24)
    End();
    // Samples sit on both sides of each edge: 22 and 29 are the first and last red columns, 30 and
    // 37 the first and last green ones. A shift of a single pixel would fail.
    EXPECT_EQ(At(22, 16), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(29, 23), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(30, 20), (Rgb{0, 255, 0}));
    EXPECT_EQ(At(37, 23), (Rgb{0, 255, 0}));
    EXPECT_EQ(InkBox(), (std::array<int, 4>{22, 16, 38, 24}));

    // An odd-sized image: the hot spot is at the whole halves, on the pixel grid.
    folder.Write("t/odd.png", rendertest::SolidPng(101, 61, 0xFFFFFFFF));
    ph::Pointer<pr::Sprite> odd(new pr::Sprite("t/odd"), ph::Adopt);
    // 101 / 2 and 61 / 2 are cut to 50 and 30. A hot spot of 50.5 would put the edges of a sprite
    // drawn at whole coordinates between pixels.
    EXPECT_EQ(odd->GetHotX(), 50);
    EXPECT_EQ(odd->GetHotY(), 30);
}

TEST_F(Pixels, SpriteRotatedAndScaledAboutItsHotSpot)
{
    folder.Write("t/halves.png", HalvesPng());
    ph::Pointer<pr::Sprite> s(new pr::Sprite("t/halves.png"), ph::Adopt);
    Begin();
    // Twice the size, a quarter turn: the red half ends up above the hot spot.
    s->RenderEx(64, 64, static_cast<float>(M_PI / 2), 2);
    End();
    const auto box = InkBox();
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(box[i] - std::array<int, 4>{56, 48, 72, 80}[i]), 1) << i;
    EXPECT_EQ(At(64, 52), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(64, 76), (Rgb{0, 255, 0}));
}

TEST_F(Pixels, EachBlendModeOverAKnownBackground)
{
    folder.Write("t/half.png", rendertest::SolidPng(8, 8, 0x80FF0000));
    // The sprite is red with alpha 128, about 0.502, over grey 128. Blending gives red 255 * 0.502
    // + 128 * 0.498, about 191, and leaves 64 in the other channels. Adding gives 128 + 128, which
    // stops at 255. Adding red to the white vertex colour saturates to white, so all three
    // channels end at 191.
    const struct
    {
        int blend;
        Rgb expected;
    } cases[] = {
        {ENG_BLEND_ALPHA, {191, 64, 64}}, // blended over the grey
        {0, {255, 128, 128}},             // added
        // Explicit factors keep the colour operation in force (modulate here).
        {ENG_BLEND_EXPLICIT | ENG_BLEND_SRC_ONE | ENG_BLEND_DST_ZERO, {255, 0, 0}}, // replaces
        {ENG_BLEND_COLOUR_ADD | ENG_BLEND_ALPHA, {191, 191, 191}}, // colour added to white, then blended
    };
    int x = 4;
    ph::Pointer<pr::Sprite> s(new pr::Sprite("t/half.png"), ph::Adopt);
    // With the hot spot in the corner, a sprite drawn at x covers x to x + 8. Steps of 16 keep the
    // squares apart, and x + 4 in row 8 is the middle of each.
    s->SetHotSpot(0, 0);
    Begin(0xFF808080);
    for (const auto& c : cases)
    {
        s->SetBlendMode(c.blend);
        s->Render(static_cast<float>(x), 4);
        x += 16;
    }
    End();
    // Goes back to the first square so the second loop pairs each row with the place it was drawn.
    x = 4;
    for (const auto& c : cases)
    {
        ExpectNear(c.expected, At(x + 4, 8), 2, "blend " + std::to_string(c.blend));
        x += 16;
    }
    ExpectNear({128, 128, 128}, At(2, 8), 0, "background");
}

TEST_F(Pixels, FillRectIsHalfTransparentRedOverBlack)
{
    Begin();
    pr::FillRect(ph::Rect(10, 10, 20, 20), 0x80FF0000);
    End();
    // The rectangle is position and size, so 20 pixels from 10 end at 29, and 30 is the first
    // column and row left black. Red is 255 * 128 / 255 = 128.
    ExpectNear({128, 0, 0}, At(10, 10), 1, "inside");
    ExpectNear({128, 0, 0}, At(29, 29), 1, "last inside");
    EXPECT_EQ(At(30, 30), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(9, 10), (Rgb{0, 0, 0}));
}

TEST_F(Pixels, AnimationShowsTheFrameItsModeReachesAfterAGivenTime)
{
    // Four 8x8 frames in a row: red, green, blue, white.
    std::vector<uint32_t> px(32 * 8);
    const uint32_t colours[4] = {kRed, kGreen, kBlue, kWhite};
    for (int i = 0; i < 32 * 8; ++i)
        px[i] = colours[(i % 32) / 8];
    folder.Write("t/strip.png", rendertest::Png(32, 8, px));
    const Rgb shown[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    // At eight frames a second each update of 0.125 moves one frame. Mode 4 passes 0, 1, 2, 3, 0,
    // 1 in five steps; mode 5 starts at the far end with 3, 2, 1, 0, 3, 2; mode 2 turns round
    // instead, with 0, 1, 2, 3, 2, 1. Modes 0 and 3 have come to rest on frame 3 well before two
    // seconds.
    const struct
    {
        int mode;
        float seconds; // 8 frames a second
        int frame;
    } cases[] = {
        {0, 2.0f, 3},   {1, 0.25f, 1},  {2, 0.625f, 1}, {3, 2.0f, 3},
        {4, 0.625f, 1}, {5, 0.625f, 2}, {6, 0.5f, 2},   {7, 0.375f, 0},
    };
    for (const auto& c : cases)
    {
        // A new animation for each row, so no frame or direction carries over from the mode
        // before.
        ph::Pointer<pr::Animation> a(new pr::Animation(4, 8, cache->GetTexture("t/strip"), 0, 0, 8, 8),
                                     ph::Adopt);
        a->SetMode(c.mode);
        a->Play();
        // 0.125 and its multiples are exact in binary, so the loop runs exactly seconds * 8 times;
        // 0.625 makes five updates. A step such as 0.1 could gain or lose one.
        for (float t = 0; t < c.seconds; t += 0.125f)
            a->Update(0.125f);
        EXPECT_EQ(a->GetFrame(), c.frame) << "mode " << c.mode;
        Begin();
        a->Render(20, 20);
        End();
        // Each frame is one solid colour, so a single pixel tells which one is on screen.
        EXPECT_EQ(At(20, 20), shown[c.frame]) << "mode " << c.mode;
    }
}

TEST_F(Pixels, TextInTheBuiltInFontIsAsWideAsItsAdvances)
{
    pr::Font* font = cache->GetFont("SystemFont");
    ASSERT_NE(font, nullptr);
    const char* text = "Hello";
    float advances = 0;
    // The cast keeps codes above 0x7F from turning negative where char is signed.
    for (const char* p = text; *p; ++p)
        advances += font->GetGlyph(static_cast<unsigned char>(*p))->GetWidth() - 2; // pre and post are -1
    EXPECT_EQ(font->GetStringWidth(text), advances);
    Begin();
    font->Render(10, 40, pr::Font::AlignLeft, text);
    End();
    const auto box = InkBox();
    // Ranges rather than equal values, because a glyph's ink need not fill its cell. It must stay
    // within the measured advances, yet cover more than 0.8 of them.
    EXPECT_GE(box[0], 10);
    EXPECT_LE(box[2], 10 + static_cast<int>(advances));
    EXPECT_GT(box[2] - box[0], advances * 0.8f);
    EXPECT_GE(box[1], 40);
    EXPECT_LE(box[3], 40 + 32);
    EXPECT_GT(box[3] - box[1], 16) << "capital letters are most of the glyph height";

    // Tinted white glyphs show the colour.
    font->SetColor(0xFF00FF00);
    Begin();
    font->Render(10, 40, 0, "H");
    End();
    bool green = false;
    // One strong, purely green pixel is enough, since the dimmer edge pixels of the letter do not
    // reach 200.
    for (int y = 40; y < 72; ++y)
        for (int x = 10; x < 40; ++x)
            green = green || (At(x, y)[1] > 200 && At(x, y)[0] == 0 && At(x, y)[2] == 0);
    EXPECT_TRUE(green);
}

TEST_F(Pixels, TextIsClippedByTheClipper)
{
    pr::Font* font = cache->GetFont("SystemFont");
    pr::RenderContext context;
    pr::RenderClipper clipper;
    clipper.SetClippingRect(0, 0, 30, kScreen);
    Begin();
    // The clipper only remembers the rectangle; it takes effect when it is handed to the context.
    context.SetClipRect(ph::Rect_t<int>(clipper.GetClipX(), clipper.GetClipY(), clipper.GetClipWidth(),
                                        clipper.GetClipHeight()));
    // Both texts belong to one scene, and the clip is lifted before End flushes. The first text
    // must therefore be drawn with the clip that was set when it was queued.
    font->Render(4, 4, 0, "MMMMMM");
    context.ResetClipRect();
    font->Render(4, 60, 0, "MMMMMM");
    End();
    bool leftLit = false, rightLit = false, unclippedRight = false;
    // Rows 4 to 35 are the first text at the font's height of 32, and rows 60 to 91 the second.
    // The conditional chooses which flag to update: columns below 30 lie inside the clip, the rest
    // outside.
    for (int y = 4; y < 36; ++y)
        for (int x = 0; x < kScreen; ++x)
            (x < 30 ? leftLit : rightLit) = (x < 30 ? leftLit : rightLit) || Lit(x, y);
    for (int y = 60; y < 92; ++y)
        for (int x = 30; x < kScreen; ++x)
            unclippedRight = unclippedRight || Lit(x, y);
    EXPECT_TRUE(leftLit);
    EXPECT_FALSE(rightLit);
    EXPECT_TRUE(unclippedRight) << "the reset clips nothing";
}

TEST_F(Pixels, ClipRectangleBoundsAFullScreenFill)
{
    pr::RenderContext context;
    Begin();
    context.SetClipRect(ph::Rect_t<int>(10, 10, 100, 100));
    pr::FillRect(ph::Rect(0, 0, kScreen, kScreen), kWhite);
    context.ResetClipRect();
    End();
    // The clip is position and size, so 10 + 100 gives an exclusive edge of 110 and 109 is the
    // last white pixel.
    EXPECT_EQ(InkBox(), (std::array<int, 4>{10, 10, 110, 110}));
    EXPECT_EQ(At(9, 10), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(10, 10), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(109, 109), (Rgb{255, 255, 255}));
}

} // namespace
