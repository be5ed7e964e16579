// The D3DX side: matrices, images from memory (PNG, JPEG and DDS with its
// block decoder), texture layout and saving a surface as a bitmap.
#include "platform/d3d8/DdsImage.h"
#include "platform/d3d8/PixelFormat.h"
#include "tests/support/D3D8TestDevice.h"
#include "tests/support/FileSizeLimit.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using d3d8test::Bgra;
using d3d8test::DdsFile;
using d3d8test::DeviceFixture;
using d3d8test::Dxt1Block;
using d3d8test::JpegFile;
using d3d8test::PngFile;

namespace
{

// Checks the D3DX functions at two levels: matrix maths, the block decoder and the DDS parser run
// on plain memory, while loading and saving run against a device. The device tests hand encoded
// bytes to Load, then lock or draw the texture that comes back. The DXT1 palette worked out for a
// single block returns later as locked bytes and as drawn pixels. Decoded texels are compared in
// memory order blue, green, red, alpha, whereas the colour PNG and JPEG inputs are built red
// first. A texture from Load belongs to the test, which unbinds it if it was drawn and then
// releases it.
TEST(D3DXMatrices, FollowRowVectorConventions)
{
    D3DXMATRIX o;
    // The arguments run left, right, bottom, top, near, far. The scales are 2 / (30 - 10) = 0.1
    // and 1 / (2 - 0) = 0.5, since depth maps to 0..1 and not to -1..1. The x offset is (10 + 30)
    // / (10 - 30) = -2, and it sits in the fourth row because vectors multiply from the left.
    D3DXMatrixOrthoOffCenterLH(&o, 10, 30, 5, 25, 0, 2);
    EXPECT_FLOAT_EQ(0.1f, o._11);
    EXPECT_FLOAT_EQ(0.1f, o._22);
    EXPECT_FLOAT_EQ(0.5f, o._33);
    EXPECT_FLOAT_EQ(-2.0f, o._41);
    EXPECT_FLOAT_EQ(-1.5f, o._42);
    EXPECT_FLOAT_EQ(0.0f, o._43);
    EXPECT_FLOAT_EQ(1.0f, o._44);

    D3DXMATRIX r;
    D3DXMatrixRotationZ(&r, static_cast<float>(M_PI / 2));
    // The row vector (1, 0) turns to (0, 1).
    EXPECT_NEAR(0.0f, r._11, 1e-6);
    EXPECT_NEAR(1.0f, r._12, 1e-6);
    EXPECT_NEAR(-1.0f, r._21, 1e-6);

    // Scaling then translating: (1,1) → (2,3) → (12,23).
    D3DXMATRIX s, t, st;
    D3DXMatrixScaling(&s, 2, 3, 1);
    D3DXMatrixTranslation(&t, 10, 20, 0);
    D3DXMatrixMultiply(&st, &s, &t);
    EXPECT_FLOAT_EQ(2.0f, st._11);
    EXPECT_FLOAT_EQ(10.0f, st._41);
    EXPECT_FLOAT_EQ(20.0f, st._42);
    EXPECT_FLOAT_EQ(1 * st._11 + 1 * st._21 + st._41, 12.0f);
    EXPECT_FLOAT_EQ(1 * st._12 + 1 * st._22 + st._42, 23.0f);
    // An implementation that wrote its result while still reading the inputs would spoil s here,
    // so the product has to be complete before it is stored.
    D3DXMatrixMultiply(&s, &s, &t); // the output may be an input
    EXPECT_FLOAT_EQ(10.0f, s._41);
}

TEST(DdsBlocks, Dxt1DecodesBothColourModes)
{
    uint8_t out[64];
    const std::vector<uint8_t> four = Dxt1Block(false);
    d3d8::DecodeDxtBlock(D3DFMT_DXT1, four.data(), out);
    // Texels are blue, green, red, alpha. The first two are the end colours, red and blue, and the
    // other two are mixed in thirds: (2 × 255 + 0) / 3 = 170 of the nearer end and 85 of the
    // other.
    const uint8_t expect[4][4] = {{0, 0, 255, 255}, {255, 0, 0, 255}, {85, 0, 170, 255}, {170, 0, 85, 255}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0, std::memcmp(expect[i], out + 4 * i, 4)) << "texel " << i;
    // Texel 5 is the second one of the second row, so this fails if the index bits of later rows
    // are read in the wrong order.
    EXPECT_EQ(255, out[4 * 5 + 0]) << "second row blue";

    // In DXT1 the order of the two stored end colours picks the mode: first greater than second
    // gives four opaque colours, otherwise three colours and a transparent entry. The mean of 255
    // and 0 is then 127.
    const std::vector<uint8_t> three = Dxt1Block(true);
    d3d8::DecodeDxtBlock(D3DFMT_DXT1, three.data(), out);
    EXPECT_EQ(0, out[4 * 3 + 3]) << "fourth entry transparent";
    EXPECT_EQ(127, out[4 * 2 + 2]) << "third entry is the mean, rounded down";
}

TEST(DdsBlocks, Dxt5AlphaUsesItsEightEntryRamp)
{
    // A DXT5 block is 8 bytes of alpha followed by 8 of colour; the colour half stays zero because
    // only alpha is looked at here.
    std::vector<uint8_t> block(16, 0);
    // A first alpha greater than the second selects the ramp with six values in between. The other
    // order would give four, plus fixed 0 and 255.
    block[0] = 255;
    block[1] = 0;
    // Indices are 3 bits each, lowest bits first: 0x88 is binary 10 001 000. Texel 2 takes its low
    // two bits from here and its top bit from the next byte, which is 0.
    block[2] = 0x88; // texel 0 index 0, texel 1 index 1, texel 2 index 2
    uint8_t out[64];
    d3d8::DecodeDxtBlock(D3DFMT_DXT5, block.data(), out);
    EXPECT_EQ(255, out[3]);
    EXPECT_EQ(0, out[7]);
    EXPECT_EQ(218, out[11]); // (6 × 255 + 0) / 7
}

TEST(DdsFiles, ParserRejectsCutAndUnknownFiles)
{
    // One 4 × 4 block is the smallest DXT1 image, 8 bytes of data, so dropping a single byte
    // already leaves too little.
    const std::vector<uint8_t> good = DdsFile(4, 4, D3DFMT_DXT1, Dxt1Block(false));
    d3d8::DdsImage img;
    std::string error;
    ASSERT_TRUE(d3d8::ParseDds(good.data(), good.size(), &img, &error)) << error;
    EXPECT_EQ(D3DFMT_DXT1, img.format);
    EXPECT_EQ(8u, img.level0Bytes);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The first two cases shorten the valid file, by one byte of data and then to 100 bytes, less
    // than the 128 that the magic and header take. The others keep the file whole and change one
    // header value.
    std::vector<Case> bad = {
        {"data cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
        {"unknown compression", DdsFile(4, 4, 0x31495441, Dxt1Block(false))},
        {"huge size", DdsFile(100000, 4, D3DFMT_DXT1, Dxt1Block(false))},
        {"zero size", DdsFile(0, 4, D3DFMT_DXT1, Dxt1Block(false))},
    };
    for (const Case& c : bad)
    {
        // Cleared for each case, so that a message left by the one before cannot pass for this
        // one's.
        error.clear();
        EXPECT_FALSE(d3d8::ParseDds(c.bytes.data(), c.bytes.size(), &img, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

class D3DXTextures : public DeviceFixture
{
protected:
    // Loads an encoded image with the size found in the file, one mip level, no filtering and no
    // colour key, so texels arrive unscaled. The format D3DFMT_UNKNOWN keeps the file's own. The
    // result is null on failure because t starts that way, and on success the caller must release
    // it. Pass result to see the error code as well.
    IDirect3DTexture8* Load(const std::vector<uint8_t>& file, D3DFORMAT format, D3DXIMAGE_INFO* info,
                            HRESULT* result = nullptr)
    {
        IDirect3DTexture8* t = nullptr;
        const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
            device, file.data(), static_cast<UINT>(file.size()), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, format,
            D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, info, nullptr, &t);
        if (result)
            *result = hr;
        return t;
    }
};

TEST_F(D3DXTextures, PngKeepsItsSizeAndLocksAsBlueGreenRedAlphaRows)
{
    // Neither 100 nor 60 is a power of two, so a loader that rounded sizes up would show 128 × 64
    // in the description and a longer pitch.
    std::vector<uint8_t> rgba(100 * 60 * 4, 0);
    rgba[0] = 0x11; // red
    rgba[1] = 0x22;
    rgba[2] = 0x33;
    rgba[3] = 0x44;
    D3DXIMAGE_INFO info;
    IDirect3DTexture8* t = Load(PngFile(100, 60, rgba), D3DFMT_A8R8G8B8, &info);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(100u, info.Width);
    EXPECT_EQ(60u, info.Height);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(D3D_OK, t->GetLevelDesc(0, &desc));
    EXPECT_EQ(D3DFMT_A8R8G8B8, desc.Format);
    EXPECT_EQ(100u, desc.Width);
    EXPECT_EQ(60u, desc.Height);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, t->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
    // 100 texels of 4 bytes with no padding between rows.
    EXPECT_EQ(400, locked.Pitch);
    const uint8_t* p = static_cast<const uint8_t*>(locked.pBits);
    EXPECT_EQ(0x33, p[0]);
    EXPECT_EQ(0x22, p[1]);
    EXPECT_EQ(0x11, p[2]);
    EXPECT_EQ(0x44, p[3]);
    t->UnlockRect(0);
    t->Release();
}

TEST_F(D3DXTextures, RectangleLockPointsAtItsFirstTexel)
{
    std::vector<uint8_t> rgba(8 * 8 * 4, 0);
    // Marks the red byte of texel (2, 3) alone; every other byte is 0, so a wrong starting address
    // reads 0.
    rgba[(3 * 8 + 2) * 4 + 0] = 200;
    IDirect3DTexture8* t = Load(PngFile(8, 8, rgba), D3DFMT_A8R8G8B8, nullptr);
    ASSERT_NE(nullptr, t);
    // A RECT is left, top, right, bottom, with right and bottom exclusive: this one covers 2 × 2
    // texels from (2, 3).
    const RECT r = {2, 3, 4, 5};
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, t->LockRect(0, &locked, &r, D3DLOCK_READONLY));
    EXPECT_EQ(200, static_cast<const uint8_t*>(locked.pBits)[2]);
    // The pitch stays that of the whole 8-texel row, 8 × 4, because rows of the locked part are
    // still that far apart.
    EXPECT_EQ(32, locked.Pitch);
    t->UnlockRect(0);
    // The right edge of 9 lies beyond the 8 texels, and the lock is refused rather than trimmed to
    // fit.
    const RECT outside = {6, 6, 9, 7};
    EXPECT_EQ(D3DERR_INVALIDCALL, t->LockRect(0, &locked, &outside, 0));
    t->Release();
}

TEST_F(D3DXTextures, DdsKeepsItsCompressedFormatOrConvertsWhenAsked)
{
    const std::vector<uint8_t> file = DdsFile(4, 4, D3DFMT_DXT1, Dxt1Block(false));
    D3DXIMAGE_INFO info;
    IDirect3DTexture8* own = Load(file, D3DFMT_UNKNOWN, &info);
    ASSERT_NE(nullptr, own);
    D3DSURFACE_DESC desc;
    own->GetLevelDesc(0, &desc);
    EXPECT_EQ(D3DFMT_DXT1, desc.Format);
    EXPECT_EQ(4u, info.Width);

    // The same file, now with a named format: the loader has to decode the block into 32-bit
    // texels instead of passing it on.
    IDirect3DTexture8* converted = Load(file, D3DFMT_A8R8G8B8, &info);
    ASSERT_NE(nullptr, converted);
    converted->GetLevelDesc(0, &desc);
    EXPECT_EQ(D3DFMT_A8R8G8B8, desc.Format);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, converted->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
    EXPECT_EQ(
        Bgra(0xFFFF0000),
        (std::array<int, 4>{static_cast<uint8_t*>(locked.pBits)[0], static_cast<uint8_t*>(locked.pBits)[1],
                            static_cast<uint8_t*>(locked.pBits)[2], static_cast<uint8_t*>(locked.pBits)[3]}));
    converted->UnlockRect(0);

    // Drawn point-sampled texel to pixel: the top row shows the palette.
    device->SetTexture(0, own);
    DrawQuad(40, 40, 44, 44, 0xFFFFFFFF);
    EXPECT_EQ(Bgra(0xFFFF0000), Pixel(40, 40));
    EXPECT_EQ(Bgra(0xFF0000FF), Pixel(41, 40));
    // 0xAA is 170 and 0x55 is 85, the two-thirds mix that the block decoder test expects, here
    // produced by drawing the compressed texture.
    EXPECT_EQ(Bgra(0xFFAA0055), Pixel(42, 40));
    EXPECT_EQ(Bgra(0xFF0000FF), Pixel(40, 41));
    // Unbound first, so that the device no longer refers to the texture when the test gives up its
    // own reference.
    device->SetTexture(0, nullptr);
    own->Release();
    converted->Release();
}

TEST_F(D3DXTextures, MalformedImagesFailWithoutATexture)
{
    // An 8 × 8 DXT5 image needs four blocks of 16 bytes, 64 in all; this file carries 10.
    const std::vector<uint8_t> cut = DdsFile(8, 8, D3DFMT_DXT5, std::vector<uint8_t>(10, 0));
    const std::vector<uint8_t> noise = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // A PNG whose header claims 100000 × 100000 pixels is refused before decoding.
    std::vector<uint8_t> huge = PngFile(2, 2, std::vector<uint8_t>(16, 255));
    const uint8_t side[4] = {0x00, 0x01, 0x86, 0xA0};
    // Width and height are big-endian at offsets 16 and 20 of a PNG, after the 8-byte signature
    // and the length and type of the first chunk. 0x000186A0 is 100000.
    std::memcpy(&huge[16], side, 4);
    std::memcpy(&huge[20], side, 4);
    // The cast gives all three pointers the same const type; without it the braced list has no
    // single element type and does not compile.
    for (const std::vector<uint8_t>* file : {&cut, &noise, static_cast<const std::vector<uint8_t>*>(&huge)})
    {
        HRESULT hr = D3D_OK;
        EXPECT_EQ(nullptr, Load(*file, D3DFMT_A8R8G8B8, nullptr, &hr));
        EXPECT_TRUE(FAILED(hr));
    }
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The offset of the first marker 0xFF, code in a JPEG file.
size_t Marker(const std::vector<uint8_t>& file, uint8_t code)
{
    // Starts behind the two-byte start-of-image marker. Writing the bound as i + 1 keeps the
    // second read inside the file and holds for an empty one too.
    for (size_t i = 2; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == code)
            return i;
    // Records a failure but does not stop the test, so the caller carries on with offset 0.
    ADD_FAILURE() << "no marker " << int(code);
    return 0;
}

TEST_F(D3DXTextures, JpegAndEveryPngLayoutDecodeToBlueGreenRedAlpha)
{
    D3DXIMAGE_INFO info;
    // A single flat colour survives JPEG's lossy coding almost unchanged, which is what allows a
    // tolerance as small as 3 below.
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 16 * 16; ++i)
        rgb.insert(rgb.end(), {0xF0, 0x80, 0x10});
    IDirect3DTexture8* t = Load(JpegFile(16, 16, rgb), D3DFMT_A8R8G8B8, &info);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(16u, info.Width);
    EXPECT_EQ(D3DXIFF_JPG, info.ImageFileFormat);
    // The info describes the file, not the texture asked for: JPEG has no alpha, hence X8, and the
    // locked alpha byte must come out as 0xFF.
    EXPECT_EQ(D3DFMT_X8R8G8B8, info.Format);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, t->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
    const uint8_t* p = static_cast<const uint8_t*>(locked.pBits) + 5 * locked.Pitch + 5 * 4;
    EXPECT_NEAR(0x10, p[0], 3);
    EXPECT_NEAR(0x80, p[1], 3);
    EXPECT_NEAR(0xF0, p[2], 3);
    EXPECT_EQ(0xFF, p[3]);
    t->UnlockRect(0);
    t->Release();

    struct Case
    {
        int channels;
        std::vector<uint8_t> pixel;
        std::array<int, 4> bgra;
        D3DFORMAT described;
    };
    // One and two channels are grey and grey with alpha, so the grey value is repeated into blue,
    // green and red. Where the file has no alpha the texel becomes opaque.
    const Case cases[] = {
        {1, {0x40}, {0x40, 0x40, 0x40, 0xFF}, D3DFMT_X8R8G8B8},
        {2, {0x40, 0x90}, {0x40, 0x40, 0x40, 0x90}, D3DFMT_A8R8G8B8},
        {3, {0x11, 0x22, 0x33}, {0x33, 0x22, 0x11, 0xFF}, D3DFMT_X8R8G8B8},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 4; ++i)
            pixels.insert(pixels.end(), c.pixel.begin(), c.pixel.end());
        t = Load(PngFile(2, 2, pixels, c.channels), D3DFMT_A8R8G8B8, &info);
        ASSERT_NE(nullptr, t) << c.channels;
        EXPECT_EQ(D3DXIFF_PNG, info.ImageFileFormat);
        EXPECT_EQ(c.described, info.Format) << c.channels;
        ASSERT_EQ(D3D_OK, t->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
        // One row down and one texel right: pixel (1, 1), the last of the four.
        p = static_cast<const uint8_t*>(locked.pBits) + locked.Pitch + 4;
        EXPECT_EQ(c.bgra, (std::array<int, 4>{p[0], p[1], p[2], p[3]})) << c.channels;
        t->UnlockRect(0);
        t->Release();
    }
}

// Damaged, truncated and hostile images of every kind fail without a texture
// (the caller's texture-not-found road), and formats other than PNG, JPEG and
// DDS are refused by name rather than decoded.
TEST_F(D3DXTextures, DamagedAndUnsupportedImagesFailWithALogLine)
{
    std::vector<uint8_t> rgb(32 * 32 * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> jpeg = JpegFile(32, 32, rgb);
    const std::vector<uint8_t> png = PngFile(8, 8, std::vector<uint8_t>(8 * 8 * 4, 0x7F));
    // Loads the undamaged file first, so that the failures below come from the damage and not from
    // JPEG loading as such.
    IDirect3DTexture8* good = Load(jpeg, D3DFMT_A8R8G8B8, nullptr);
    ASSERT_NE(nullptr, good);
    good->Release();

    // A scan naming a Huffman table that was never defined.
    std::vector<uint8_t> undefinedTable = jpeg;
    // From the scan marker: 2 bytes of marker, 2 of length, 1 for the component count, 1 for the
    // component's id, then its table byte. 0x22 selects table 2 for both DC and AC.
    undefinedTable[Marker(jpeg, 0xDA) + 6] = 0x22;
    // A table definition of more than 256 codes.
    std::vector<uint8_t> hugeTable = jpeg;
    // After marker, length and table id come 16 counts, one for each code length from 1 to 16
    // bits; this raises the last of them to 255.
    hugeTable[Marker(jpeg, 0xC4) + 5 + 15] = 0xFF;
    std::vector<uint8_t> badCrc = png;
    // The end chunk fills a PNG's last 12 bytes and the checksum of the chunk ahead of it the 4
    // before those. This alters a byte of that chunk's data, so its stored checksum no longer
    // fits.
    badCrc[png.size() - 20] ^= 0x55;

    struct Case
    {
        const char* what;
        std::vector<uint8_t> file;
        const char* line;
    };
    // The first six are PNG or JPEG files that are recognised and then fail to decode. The next
    // three are known by their opening bytes and refused by name, and the last matches no format.
    const Case cases[] = {
        {"truncated jpeg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2),
         "d3dx: image not read: "},
        {"jpeg cut before its end marker", std::vector<uint8_t>(jpeg.begin(), jpeg.end() - 2),
         "d3dx: image not read: "},
        {"undefined huffman table", undefinedTable, "d3dx: image not read: "},
        {"huffman table of too many codes", hugeTable, "d3dx: image not read: "},
        {"truncated png", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2),
         "d3dx: image not read: "},
        {"png with a damaged chunk", badCrc, "d3dx: image not read: "},
        {"16-bit pnm", Bytes(std::string("P6\n2 2\n65535\n") + std::string(6, '\xFF')),
         "d3dx: PNM images are not supported"},
        {"bmp", Bytes(std::string("BM") + std::string(60, '\0')), "d3dx: BMP images are not supported"},
        {"gif", Bytes("GIF89a\x01\x00\x01\x00\x00\x00\x00;"), "d3dx: GIF images are not supported"},
        {"noise", Bytes("not an image at all"), "d3dx: image format not recognised"},
    };
    for (const Case& c : cases)
    {
        // The capture has to start before the load and end in the same pass, as only one can be
        // open at a time. The checks in between are EXPECTs, which do not return early and leave
        // it open.
        testing::internal::CaptureStderr();
        HRESULT hr = D3D_OK;
        EXPECT_EQ(nullptr, Load(c.file, D3DFMT_A8R8G8B8, nullptr, &hr)) << c.what;
        EXPECT_EQ(D3DXERR_INVALIDDATA, hr) << c.what;
        const std::string logged = testing::internal::GetCapturedStderr();
        // Position 0 means the log begins with this text: nothing was printed before it, while the
        // detail after it may vary.
        EXPECT_EQ(0u, logged.find(c.line)) << c.what << ": " << logged;
    }
}

TEST_F(D3DXTextures, BlendedPngShowsItsAlphaOverTheBackground)
{
    // Two texels in red, green, blue, alpha: half-transparent blue, then white with alpha 0.
    std::vector<uint8_t> rgba = {0, 0, 255, 128, 255, 255, 255, 0};
    IDirect3DTexture8* t = Load(PngFile(2, 1, rgba), D3DFMT_A8R8G8B8, nullptr);
    ASSERT_NE(nullptr, t);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Texture alpha times vertex alpha. The quad's vertices have alpha 0xFF, so the texel's alpha
    // reaches the blend unchanged.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTexture(0, t);
    DrawQuad(0, 0, 2, 1, 0xFFFFFFFF);
    const std::array<int, 4> mixed = Pixel(0, 0);
    // Blue is 255 × 128/255 = 128 and the red behind it keeps 255 × 127/255 = 127; the tolerance
    // of 1 allows for rounding.
    EXPECT_NEAR(128, mixed[0], 1);
    EXPECT_NEAR(127, mixed[2], 1);
    EXPECT_EQ(Bgra(0xFFFF0000), Pixel(1, 0));
    device->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(D3DXTextures, BackBufferSavesAsABitmapFile)
{
    DrawQuad(0, 0, 1, 1, 0xFF102030);
    const std::string path = std::string(MORVEX_BINARY_DIR) + "/d3dx_save_test.bmp";
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(D3D_OK, device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back));
    ASSERT_EQ(D3D_OK, D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, back, nullptr, nullptr));
    back->Release();
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 54 bytes are the file header (14) and the info header (40). Bitmap rows are padded to
    // multiples of four bytes, so this sum holds as long as kSize × 3 is such a multiple.
    ASSERT_EQ(54u + kSize * kSize * 3, bytes.size());
    EXPECT_EQ('B', bytes[0]);
    // Offset 28 holds the bits per pixel: three bytes each, with the alpha dropped.
    EXPECT_EQ(24, bytes[28]);
    // Rows run bottom up: pixel (0,0) starts the last row.
    const size_t top = 54 + static_cast<size_t>(kSize - 1) * kSize * 3;
    EXPECT_EQ(0x30, bytes[top]);
    EXPECT_EQ(0x20, bytes[top + 1]);
    EXPECT_EQ(0x10, bytes[top + 2]);
    std::remove(path.c_str());
}

TEST_F(D3DXTextures, ABitmapThatDoesNotFitLeavesTheFileThatWasThere)
{
    DrawQuad(0, 0, 1, 1, 0xFF102030);
    const std::string path = std::string(MORVEX_BINARY_DIR) + "/d3dx_save_full_test.bmp";
    // The temporary stream is closed at the end of this statement, so the old content is on disk
    // before the save begins.
    std::ofstream(path, std::ios::binary) << "the picture that was there";
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(D3D_OK, device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back));
    HRESULT saved = D3D_OK;
    {
        // The bitmap needs far more than 100 bytes, so writing fails partway. The inner block ends
        // the limit's lifetime before the results are checked.
        testing_support::FileSizeLimit limit(100);
        ASSERT_TRUE(limit.IsSet());
        saved = D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, back, nullptr, nullptr);
    }
    back->Release();
    EXPECT_EQ(D3DERR_INVALIDCALL, saved);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "the picture that was there");
    // No partly written temporary file may stay behind next to the kept one.
    EXPECT_FALSE(std::ifstream(path + ".tmp").good());
    std::remove(path.c_str());
}

} // namespace
