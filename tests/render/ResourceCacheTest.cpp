/*
 * Writes small pictures and font descriptions into a temporary folder and asks the cache for them
 * by name. It follows a request from finding the file, through decoding and joining an alpha
 * image, to the kept entry and its reference count. Textures and fonts treat failure differently:
 * a missing texture returns null and is looked for again, while a failed font stays cached without
 * glyphs. The log is checked too, since it is where the reason for a failure appears.
 */
#include "render/ResourceCache.h"
#include "foundation/DamagedFiles.h"
#include "render/Font.h"
#include "render/Sprite.h"
#include "tests/support/RenderTestSupport.h"

namespace
{

// No alpha byte, as the JPEG helper takes plain colours; PNG images add 0xFF000000 to become
// opaque.
const uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;

class Cache : public rendertest::DeviceTest
{
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before building on a device that may not exist.
        if (HasFatalFailure())
            return;
        engine = engCreate();
        // Font descriptions are read through the engine, from its folder.
        engine->System_SetStateString(ENG_APPPATH, folder.Path().c_str());
        cache.reset(new pr::ResourceCache());
    }
    void TearDown() override
    {
        // The cache lets go of its textures and fonts while the engine still exists. The engine
        // may be null if SetUp gave up early.
        cache.reset();
        if (engine)
            engine->Release();
    }

    // B, G, R, A of the texture's pixel (x, y).
    static std::array<int, 4> Pixel(pr::Texture* t, int x, int y)
    {
        // Locks just the one pixel, so the returned pointer is already at its blue byte.
        const pr::TextureRect r(x, y, 1, 1);
        const unsigned char* p = static_cast<const unsigned char*>(t->Lock(&r, pr::LockReadOnly));
        // -1 cannot be a byte of a pixel, so a failed lock shows up as a wrong colour in the
        // checks.
        std::array<int, 4> out{-1, -1, -1, -1};
        if (p)
            out = {p[0], p[1], p[2], p[3]};
        t->Unlock();
        return out;
    }
    static int Red(pr::Texture* t) { return Pixel(t, 0, 0)[2]; }
    static int Blue(pr::Texture* t) { return Pixel(t, 0, 0)[0]; }

    ENG* engine = nullptr;
    std::unique_ptr<pr::ResourceCache> cache;
};

TEST_F(Cache, SameNameGivesTheSameTextureLoadedOnce)
{
    folder.Write("d/ball.png", rendertest::SolidPng(4, 4, 0xFF000000 | kRed));
    pr::Texture* a = cache->GetTexture("d/ball.png");
    ASSERT_NE(a, nullptr);
    // With the file gone, the second request can succeed only from the cache.
    std::remove(folder.File("d/ball.png").c_str());
    EXPECT_EQ(cache->GetTexture("d/ball.png"), a);
    // The single reference is the cache's own. Callers get a borrowed pointer, which they must not
    // release.
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(EngineContext::resourceCache, cache.get());
}

TEST_F(Cache, ProbingTakesTheLastExtensionFoundInItsOrder)
{
    folder.Write("d/ball.png", rendertest::SolidPng(4, 4, 0xFF000000 | kRed));
    folder.Write("d/ball.jpg", rendertest::SolidJpeg(4, 4, kBlue));
    folder.Write("e/tile.rgb.jpg", rendertest::SolidJpeg(4, 4, kRed));
    folder.Write("e/tile.jpeg", rendertest::SolidJpeg(4, 4, kGreen));
    folder.Write("f/only.png", rendertest::SolidPng(4, 4, 0xFF000000 | kRed));
    folder.Write("top.png", rendertest::SolidPng(4, 4, 0xFF000000 | kRed));

    pr::Texture* ball = cache->GetTexture("d/ball");
    ASSERT_NE(ball, nullptr);
    // Both files exist and differ in colour, so the colour tells which was loaded. The threshold
    // is 200 and not 255 because JPEG does not keep colours exactly.
    EXPECT_GT(Blue(ball), 200) << "the .jpg beats the .png";
    pr::Texture* tile = cache->GetTexture("e/tile");
    ASSERT_NE(tile, nullptr);
    EXPECT_GT(Pixel(tile, 0, 0)[1], 200) << "the .jpeg beats the .rgb.jpg";
    EXPECT_NE(cache->GetTexture("f/only"), nullptr);
    // An existing name is loaded as named; a name without a folder is not probed.
    EXPECT_GT(Red(cache->GetTexture("d/ball.png")), 200);
    // The file top.png exists, yet "top" finds nothing, while the full name on the next line
    // works.
    EXPECT_EQ(cache->GetTexture("top"), nullptr);
    EXPECT_NE(cache->GetTexture("top.png"), nullptr);
}

TEST_F(Cache, WindowsNamesResolveButAreCachedAsGiven)
{
    folder.Write("Data/Tex/Ball.png", rendertest::SolidPng(4, 4, 0xFF000000 | kRed));
    // Neither the backslashes nor the letter case match the file on disk.
    pr::Texture* a = cache->GetTexture("data\\tex\\ball.png");
    ASSERT_NE(a, nullptr);
    pr::Texture* b = cache->GetTexture("Data/Tex/Ball");
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b) << "entries are keyed by the name exactly as given";
}

TEST_F(Cache, ColourPlusAlphaPairTakesAlphaFromTheRedChannel)
{
    // Alpha image: black left half, white right half.
    std::vector<uint32_t> halves(16 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            halves[y * 16 + x] = x < 8 ? 0x000000 : 0xFFFFFF;
    folder.Write("p/sky.rgb.jpg", rendertest::SolidJpeg(16, 8, kBlue));
    folder.Write("p/sky.alpha.jpg", rendertest::Jpeg(16, 8, halves));
    folder.Write("q/sea.rgb.jpg", rendertest::SolidJpeg(16, 8, kBlue));

    pr::Texture* sky = cache->GetTexture("p/sky");
    ASSERT_NE(sky, nullptr);
    // Columns 1 and 14 are well away from the black to white edge at 8, where JPEG may smear the
    // values. Small margins cover the remaining loss: black becomes alpha near 0 and white near
    // 255.
    EXPECT_LE(Pixel(sky, 1, 4)[3], 3);
    EXPECT_GE(Pixel(sky, 14, 4)[3], 252);
    EXPECT_GT(Pixel(sky, 14, 4)[0], 200) << "colour bytes stay";
    pr::Texture* sea = cache->GetTexture("q/sea");
    ASSERT_NE(sea, nullptr);
    EXPECT_EQ(Pixel(sea, 1, 4)[3], 255) << "without an alpha image the colour's own alpha stays";
}

TEST_F(Cache, AlphaOfASmallerImageMapsInBlocksOnOddSizes)
{
    // A 6x6 colour with a 3x3 alpha: each alpha pixel covers a 2x2 block.
    std::vector<uint32_t> grid(9);
    for (int i = 0; i < 9; ++i)
        grid[i] = (i % 2) ? 0xFFFFFF : 0x000000;
    ph::Pointer<pr::DX8Texture> colour(renderer->CreateWhiteTexture(6, 6), ph::Adopt);
    ph::Pointer<pr::DX8Texture> alpha(renderer->CreateTexture(3, 3), ph::Adopt);
    ASSERT_TRUE(colour && alpha);
    // The block mapping below holds only for exact sizes. A device that enlarges surfaces would
    // give other numbers without any error in the merge.
    if (colour->GetSurfaceWidth() != 6 || alpha->GetSurfaceWidth() != 3)
        GTEST_SKIP() << "the device rounds surfaces up";
    unsigned char* a = static_cast<unsigned char*>(alpha->Lock(nullptr, pr::LockWrite));
    ASSERT_NE(a, nullptr);
    // Offset 2 is the red byte, the one the merge reads. The nine values are 0, 20 and so on up to
    // 160, so each alpha pixel can be told apart.
    for (int i = 0; i < 9; ++i)
        a[i * 4 + 2] = static_cast<unsigned char>(i * 20);
    alpha->Unlock();
    pr::ResourceCache::MergeAlpha(colour.get(), alpha.get());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(Pixel(colour.get(), x, y)[3], ((y / 2) * 3 + x / 2) * 20) << x << "," << y;
}

TEST_F(Cache, MissingTexturesLogEachRequestAndAreRetried)
{
    EXPECT_EQ(cache->GetTexture("d/none"), nullptr);
    EXPECT_EQ(cache->GetTexture("d/none"), nullptr);
    // A miss is not remembered: both requests search and log. That is also why the file written
    // next is found without clearing anything.
    EXPECT_EQ(Count("INFO : Texture not found: d/none"), 2);
    folder.Write("d/none.png", rendertest::SolidPng(2, 2, 0xFFFFFFFF));
    EXPECT_NE(cache->GetTexture("d/none"), nullptr);

    folder.Write("d/broken.png", "not an image");
    // A file that exists but cannot be decoded gives the same result and log line as a missing
    // one.
    EXPECT_EQ(cache->GetTexture("d/broken.png"), nullptr);
    EXPECT_EQ(Count("Texture not found: d/broken.png"), 1);
}

TEST_F(Cache, ClearingTexturesKeepsTexturesHeldBySprites)
{
    folder.Write("d/a.png", rendertest::SolidPng(2, 2, 0xFFFFFFFF));
    ph::Pointer<pr::Sprite> s(new pr::Sprite("d/a.png"), ph::Adopt);
    pr::Texture* t = s->GetTexture();
    ASSERT_NE(t, nullptr);
    // One reference belongs to the cache and one to the sprite, which loads its picture through
    // the cache. Clearing drops the first, so the texture lives on until the sprite goes.
    EXPECT_EQ(t->GetRefCount(), 2);
    cache->ClearTextures();
    EXPECT_EQ(t->GetRefCount(), 1);
    EXPECT_NE(cache->GetFont("SystemFont"), nullptr);
}

TEST_F(Cache, BuiltInSystemFontNeedsNoFile)
{
    pr::Font* font = cache->GetFont("SystemFont");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(cache->GetFont("SystemFont"), font);
    EXPECT_EQ(font->GetHeight(), 32);
    EXPECT_EQ(font->GetStringWidth("0"), 16);
    // '0', 'A' and C0 advance 16 each, FF 14: what labels and console lines measure.
    EXPECT_EQ(font->GetStringWidth("0A\xC0\xFF"), 62);
    // The counter is an int because an unsigned char wraps from 0xFF to 0 and the loop would never
    // end.
    for (int c = 0x20; c <= 0xFF; ++c)
        EXPECT_TRUE(font->HasGlyph(static_cast<unsigned char>(c))) << c;
    EXPECT_NE(font->GetTexture(), nullptr);
    EXPECT_EQ(font->GetTexture()->GetImageWidth(), 512);
}

TEST_F(Cache, FontsAreSharedByNameAndFindTheirBitmapBeside)
{
    folder.Write("d/f.fnt", "[ENGFONT]\r\nBitmap = f.png\r\nChar=\"A\",0,0,4,8,0,0\r\n");
    folder.Write("d/f.png", rendertest::SolidPng(8, 8, 0xFFFFFFFF));
    pr::Font* f = cache->GetFont("d/f.fnt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(cache->GetFont("d/f.fnt"), f);
    EXPECT_EQ(f->GetRefCount(), 1);
    ASSERT_NE(f->GetTexture(), nullptr);
    EXPECT_EQ(f->GetTexture()->GetImageWidth(), 8);
    EXPECT_EQ(f->GetStringWidth("AA"), 8);

    // Named as on Windows, the description and its bitmap are still found.
    pr::Font* windows = cache->GetFont("D\\F.FNT");
    ASSERT_NE(windows, nullptr);
    // Fonts too are keyed by the name as given, so this spelling makes a second font from the same
    // file.
    EXPECT_NE(windows, f);
    ASSERT_NE(windows->GetTexture(), nullptr);
    EXPECT_TRUE(windows->HasGlyph('A'));

    // A bitmap in a folder beside the font's is found as the font names it.
    folder.Write("d/fonts/g.fnt", "[ENGFONT]\nBitmap = ../sheets/g.png\nChar=\"A\",0,0,4,8,0,0\n");
    folder.Write("d/sheets/g.png", rendertest::SolidPng(16, 8, 0xFFFFFFFF));
    pr::Font* sibling = cache->GetFont("d/fonts/g.fnt");
    ASSERT_NE(sibling, nullptr);
    ASSERT_NE(sibling->GetTexture(), nullptr);
    EXPECT_EQ(sibling->GetTexture()->GetImageWidth(), 16);
    EXPECT_EQ(sibling->GetStringWidth("AA"), 8);
}

TEST_F(Cache, UnreadableFontsStayCachedWithoutGlyphsAndSayWhy)
{
    folder.Write("d/nobitmap.fnt", "[ENGFONT]\nBitmap = gone.png\nChar=\"A\",0,0,4,8,0,0\n");
    folder.Write("d/bad.fnt", "[ENGFONT] \nChar=\"A\",0,0,4,8,0,0\n");
    // Three ways to fail: the bitmap is missing, the header is wrong, the description is absent.
    // Each still gives a font object, so code that draws text gets one it can call.
    for (const char* name : {"d/nobitmap.fnt", "d/bad.fnt", "d/absent.fnt"})
    {
        pr::Font* f = cache->GetFont(name);
        ASSERT_NE(f, nullptr) << name;
        // The first description has a valid line for 'A', but without its bitmap the glyphs are
        // dropped as well.
        EXPECT_FALSE(f->HasGlyph('A')) << name;
        EXPECT_EQ(f->GetStringWidth("A"), 0) << name;
        // The same pointer comes back with no new attempt, so each font was requested twice but
        // has a single line in the log below.
        EXPECT_EQ(cache->GetFont(name), f) << name;
    }
    // The engine's own lines reach the program's log.
    EXPECT_EQ(Count("Font d/bad.fnt has incorrect format."), 1);
    EXPECT_EQ(Count("Font d/nobitmap.fnt: bitmap gone.png cannot be loaded."), 1);
    EXPECT_EQ(Count("Can't load resource: d/absent.fnt"), 1);
}

// A file that is there, or must be, but cannot be read keeps the lines it
// had and adds one error line naming it and why; the player's notice comes
// once, whatever the number of such files.
TEST_F(Cache, DamagedFilesSayWhichAndWhyInOneErrorLine)
{
    // The record of damaged files is shared by the whole process. It is emptied here and again at
    // the end, so tests do not see each other's notices.
    ph::ForgetDamagedFiles();
    const std::string png = rendertest::SolidPng(8, 8, 0xFFFFFFFF);
    // Half of a valid PNG: the file begins correctly and fails only during decoding, unlike the
    // empty file below.
    folder.Write("d/cut.png", png.substr(0, png.size() / 2));
    folder.Write("d/empty.png", "");
    folder.Write("d/sheet.fnt", "[ENGFONT]\nBitmap = cut.png\nChar=\"A\",0,0,4,8,0,0\n");
    folder.Write("d/bad.fnt", "[ENGFONT] \nChar=\"A\",0,0,4,8,0,0\n");
    folder.Write("d/gone.fnt", "[ENGFONT]\nBitmap = gone.png\nChar=\"A\",0,0,4,8,0,0\n");
    EXPECT_FALSE(ph::TakeDamagedFileNotice());
    EXPECT_EQ(cache->GetTexture("d/cut.png"), nullptr);
    // Probing finds cut.png, so the error names that file and not the requested name. This is why
    // the first two error lines begin alike.
    EXPECT_EQ(cache->GetTexture("d/cut"), nullptr) << "found by probing";
    EXPECT_EQ(cache->GetTexture("d/empty.png"), nullptr);
    for (const char* font : {"d/sheet.fnt", "d/bad.fnt", "d/gone.fnt", "d/absent.fnt"})
        cache->GetFont(font);
    // A picture that is not there is no damage.
    EXPECT_EQ(cache->GetTexture("d/none.png"), nullptr);

    const std::vector<std::string> errors = log.ErrorLines();
    // Three lines come from the pictures and five from the four fonts, since d/gone.fnt gives two:
    // one for the missing sheet and one for the font. Asking for d/none.png adds none.
    ASSERT_EQ(errors.size(), 8u) << log.Text();
    const std::string cut = "d/cut.png cannot be read: image not read: ";
    EXPECT_EQ(errors[0].find("Picture " + cut), 0u) << errors[0];
    EXPECT_EQ(errors[1].find("Picture " + cut), 0u) << errors[1];
    EXPECT_EQ(errors[2], "Picture d/empty.png cannot be read: the file is empty");
    EXPECT_EQ(errors[3].find(
                  "Font d/sheet.fnt cannot be read: its glyph sheet cut.png did not load: image not read: "),
              0u)
        << errors[3];
    EXPECT_EQ(errors[4], "Font d/bad.fnt cannot be read: its first line is not [ENGFONT]");
    EXPECT_EQ(errors[5], "file not found d/gone.png");
    EXPECT_EQ(errors[6],
              "Font d/gone.fnt cannot be read: its glyph sheet gone.png did not load: the file is missing");
    EXPECT_EQ(errors[7], "Font d/absent.fnt cannot be read: its description cannot be read");
    // The lines of before stay.
    EXPECT_EQ(Count("Texture not found: d/cut.png"), 1);
    EXPECT_EQ(Count("Font d/bad.fnt has incorrect format."), 1);
    // Taking the notice also clears it, so the second call returns false although several files
    // were damaged.
    EXPECT_TRUE(ph::TakeDamagedFileNotice());
    EXPECT_FALSE(ph::TakeDamagedFileNotice());
    ph::ForgetDamagedFiles();
}

} // namespace
