/*
 * Runs the renderer's textures on a test device: creation, loading, locking, alpha tests, video
 * upload and lifetime. A texture comes back as a raw pointer with one reference that belongs to
 * the caller, so a test that receives one also releases it. Locked pixels are read as bytes in the
 * order blue, green, red, alpha, with rows as long as the surface, which may be wider than the
 * image. Failures are checked twice, by the null result and by counting lines in the log.
 */
#include "tests/support/RenderTestSupport.h"

#include "render/Sprite.h"
#include "tests/support/D3D8TestDevice.h"

namespace
{

using Textures = rendertest::DeviceTest;

TEST_F(Textures, RendererRegistersItselfAndSaysGoodbye)
{
    EXPECT_EQ(EngineContext::renderer, renderer.get());
    // Clearing the pointer destroys the renderer, which must also clear the global pointer to
    // itself, or later code would use a dead object.
    renderer = nullptr;
    EXPECT_EQ(EngineContext::renderer, nullptr);
    EXPECT_EQ(Count("INFO : renderer destroyed."), 1);
}

TEST_F(Textures, WhiteTextureIsOpaqueWhiteOverTheWholeSurface)
{
    pr::DX8Texture* t = renderer->CreateWhiteTexture(3, 2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetRefCount(), 1);
    EXPECT_EQ(t->GetImageWidth(), 3);
    EXPECT_EQ(t->GetImageHeight(), 2);
    ASSERT_GE(t->GetSurfaceWidth(), 3);
    const unsigned char* p = static_cast<const unsigned char*>(t->Lock(nullptr, pr::LockReadOnly));
    ASSERT_NE(p, nullptr);
    // Counting over the surface instead of the image takes in the padding, which filtering at the
    // image's edge can sample.
    const size_t bytes = static_cast<size_t>(t->GetSurfaceWidth()) * t->GetSurfaceHeight() * 4;
    size_t white = 0;
    for (size_t i = 0; i < bytes; ++i)
        white += p[i] == 0xFF;
    EXPECT_EQ(white, bytes);
    t->Unlock();
    t->Release();
}

TEST_F(Textures, ImageSizeComesFromThePictureAndSurfaceCoversIt)
{
    folder.Write("pic.png", rendertest::SolidPng(100, 60, 0xFF204060));
    pr::DX8Texture* t = renderer->LoadTexture("pic.png", false);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetImageWidth(), 100);
    EXPECT_EQ(t->GetImageHeight(), 60);
    EXPECT_GE(t->GetSurfaceWidth(), 100);
    EXPECT_GE(t->GetSurfaceHeight(), 60);
    const unsigned char* p = static_cast<const unsigned char*>(t->Lock(nullptr, pr::LockReadOnly));
    ASSERT_NE(p, nullptr);
    // 0xFF204060 is alpha, red, green, blue from the top byte down; in little-endian memory the
    // lowest byte, blue 0x60, comes first.
    EXPECT_EQ(p[0], 0x60);
    EXPECT_EQ(p[1], 0x40);
    EXPECT_EQ(p[2], 0x20);
    EXPECT_EQ(p[3], 0xFF);
    // Rows are surface width x 4 bytes apart.
    const unsigned char* row59 = p + static_cast<size_t>(59) * t->GetSurfaceWidth() * 4 + 99 * 4;
    EXPECT_EQ(row59[2], 0x20);
    t->Unlock();
    t->Release();
}

TEST_F(Textures, BadImagesGiveNullAndOneLineEach)
{
    const std::string png = rendertest::SolidPng(8, 8, 0xFFFFFFFF);
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"garbage.png", "this is not an image at all"},
        {"truncated.png", png.substr(0, png.size() / 2)},
        {"empty.png", ""},
    };
    for (const auto& c : cases)
    {
        folder.Write(c.name, c.bytes);
        // The log keeps growing through the loop, so each case is measured as one line more than
        // before.
        const int before = Count("Can't create texture.");
        EXPECT_EQ(renderer->LoadTexture(c.name, false), nullptr) << c.name;
        EXPECT_EQ(Count("Can't create texture."), before + 1) << c.name;
    }
    // Ten bytes hold the 8-byte PNG signature and little else, so the data looks like a PNG yet
    // has no complete header.
    EXPECT_EQ(renderer->CreateTextureFromMemory(png.data(), 10, false), nullptr);
    EXPECT_EQ(renderer->CreateTextureFromMemory(nullptr, 0, false), nullptr);
    EXPECT_EQ(renderer->LoadTexture("missing.png", false), nullptr);
    EXPECT_EQ(Count("file not found"), 1);
    EXPECT_EQ(renderer->CreateTexture(0, 5), nullptr);
}

TEST_F(Textures, LockRectanglesMustLieOnTheSurface)
{
    pr::DX8Texture* t = renderer->CreateTexture(16, 16);
    ASSERT_NE(t, nullptr);
    const int w = t->GetSurfaceWidth(), h = t->GetSurfaceHeight();
    // The very last texel of the surface must still be accepted, which fixes the exact limit that
    // the next rectangles break.
    const pr::TextureRect inside(w - 1, h - 1, 1, 1);
    EXPECT_NE(t->Lock(&inside, pr::LockReadOnly), nullptr);
    EXPECT_TRUE(t->IsLocked());
    t->Unlock();
    EXPECT_FALSE(t->IsLocked());
    for (const pr::TextureRect& r :
         {pr::TextureRect(w, 0, 1, 1), pr::TextureRect(0, h - 1, 1, 2), pr::TextureRect(-1, 0, 1, 1),
          pr::TextureRect(0, 0, -1, 1), pr::TextureRect(2147483647, 0, 2, 1)})
        EXPECT_EQ(t->Lock(&r, pr::LockReadOnly), nullptr) << r.GetX() << "," << r.GetY();
    // A refused lock must not leave the texture marked as locked.
    EXPECT_FALSE(t->IsLocked());
    t->Release();
}

TEST_F(Textures, TestAlphaIsFalseExactlyOnTransparentPixels)
{
    // Three pixels with alpha 0, 1 and 255. The last argument of TestAlpha is the lowest alpha
    // that counts: 1 passes a limit of 1 but not a limit of 2.
    folder.Write("alpha.png", rendertest::Png(3, 1, {0x00FFFFFF, 0x01FFFFFF, 0xFFFFFFFF}));
    pr::DX8Texture* t = renderer->LoadTexture("alpha.png", false);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->TestAlpha(0, 0, 1));
    EXPECT_TRUE(t->TestAlpha(1, 0, 1));
    EXPECT_TRUE(t->TestAlpha(2, 0, 1));
    EXPECT_FALSE(t->TestAlpha(1, 0, 2));
    // Coordinates off the surface answer false and must not be read from memory.
    EXPECT_FALSE(t->TestAlpha(-1, 0, 1));
    EXPECT_FALSE(t->TestAlpha(0, 1000, 1));
    t->Release();
}

// A DDS image keeps its own format on the device. A compressed one cannot be
// locked, so its pixels answer no hit test; a 32-bit one reads as any image.
TEST_F(Textures, DdsImagesKeepTheirFormatAndOnlyTheThirtyTwoBitOnesLock)
{
    const std::vector<uint8_t> dxt1 = d3d8test::DdsFile(4, 4, D3DFMT_DXT1, d3d8test::Dxt1Block(false));
    // Two pixels of four bytes each, blue first: an opaque one, then one that is zero throughout
    // and so transparent.
    const std::vector<uint8_t> argb = d3d8test::DdsFile(2, 1, 0, {0x10, 0x20, 0x30, 0xFF, 0, 0, 0, 0});
    folder.Write("block.dds", std::string(dxt1.begin(), dxt1.end()));
    folder.Write("argb.dds", std::string(argb.begin(), argb.end()));

    pr::DX8Texture* block = renderer->LoadTexture("block.dds", false);
    ASSERT_NE(block, nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(block->GetNativeTexture()->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_DXT1);
    EXPECT_EQ(block->GetImageWidth(), 4);
    EXPECT_EQ(block->GetImageHeight(), 4);
    EXPECT_EQ(block->Lock(nullptr, pr::LockReadOnly), nullptr);
    EXPECT_FALSE(block->IsLocked());
    EXPECT_FALSE(block->TestAlpha(0, 0, 1)) << "an opaque texel, but no lock";
    // The sprite takes a reference of its own, so the texture outlasts the Release below and goes
    // when the sprite does.
    ph::Pointer<pr::Sprite> sprite(new pr::Sprite(block, 0, 0, 4, 4), ph::Adopt);
    EXPECT_FALSE(sprite->HitTestPixel(1, 1));

    pr::DX8Texture* plain = renderer->LoadTexture("argb.dds", false);
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(plain->GetNativeTexture()->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    const unsigned char* p = static_cast<const unsigned char*>(plain->Lock(nullptr, pr::LockReadOnly));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0x10);
    EXPECT_EQ(p[3], 0xFF);
    plain->Unlock();
    EXPECT_TRUE(plain->TestAlpha(0, 0, 1));
    EXPECT_FALSE(plain->TestAlpha(1, 0, 1));
    block->Release();
    plain->Release();
}

TEST_F(Textures, VideoFramesUploadIntoTheImageAndKeepAlpha)
{
    pr::DX8Texture* t = renderer->CreateWhiteTexture(3, 2);
    ASSERT_NE(t, nullptr);
    ph::Pointer<ph::Data<unsigned int>> frame(new ph::Data<unsigned int>(6), ph::Adopt);
    // One word for each of the 3x2 pixels, holding luma and two colour differences from the third
    // byte down. Luma 0x10 is video black and 0xEB video white, and 0x80 is a neutral colour
    // difference; the third word becomes pure red. The top byte is 0, yet the uploaded pixels must
    // come out opaque.
    const unsigned int words[6] = {0x00108080, 0x00EB8080, 0x00515AF0, 0x00108080, 0x00108080, 0x00108080};
    std::memcpy(frame->buffer, words, sizeof words);
    t->UploadVideoFrame(frame.get());
    const unsigned char* p = static_cast<const unsigned char*>(t->Lock(nullptr, pr::LockReadOnly));
    ASSERT_NE(p, nullptr);
    const int pitch = t->GetSurfaceWidth() * 4;
    EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ((std::array<int, 4>{p[4], p[5], p[6], p[7]}), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ((std::array<int, 4>{p[8], p[9], p[10], p[11]}), (std::array<int, 4>{0, 0, 255, 255}));
    if (t->GetSurfaceWidth() > 3)
    {
        EXPECT_EQ(p[12], 0xFF) << "padding beyond the image stays as it was";
    }
    // The second image row starts a whole surface row further on. The texture was white before, so
    // a 0 here shows that the fourth word reached this place.
    EXPECT_EQ(p[pitch], 0);
    t->Unlock();

    // A frame shorter than the image is not uploaded.
    ph::Pointer<ph::Data<unsigned int>> shortFrame(new ph::Data<unsigned int>(5), ph::Adopt);
    // These words are white while the texture's first pixel is black, so any upload of the short
    // frame would turn the byte checked below into 255.
    for (int i = 0; i < 5; ++i)
        shortFrame->buffer[i] = 0x00EB8080;
    t->UploadVideoFrame(shortFrame.get());
    t->UploadVideoFrame(nullptr);
    p = static_cast<const unsigned char*>(t->Lock(nullptr, pr::LockReadOnly));
    EXPECT_EQ(p[0], 0);
    t->Unlock();
    t->Release();
}

TEST_F(Textures, TexturesMayOutliveTheRenderer)
{
    pr::DX8Texture* t = renderer->CreateWhiteTexture(4, 4);
    // The renderer goes first on purpose; the texture must still be able to read its pixels and be
    // released without it.
    renderer = nullptr;
    ASSERT_NE(t, nullptr);
    // The texture is opaque white, so it meets even the highest limit, 255.
    EXPECT_TRUE(t->TestAlpha(0, 0, 255));
    t->Release();
}

} // namespace
