/*
 * Turns DDS, PNG or JPEG bytes in memory into textures and writes surfaces out as BMP files. A
 * load goes from D3DXCreateTextureFromFileInMemoryEx to FromDds or FromImage, which check size and
 * format before both end in Create, where the device makes the texture and Fill copies level 0.
 * DDS pixels are copied as stored when the device can take them so; otherwise they pass through a
 * 32-bit BGRA buffer, as decoded images do. Reasons for unreadable input are kept in one string
 * shared by all loads, with no lock around it.
 */
#include "platform/d3d8/D3DX8.h"
#include "platform/d3d8/DdsImage.h"
#include "platform/d3d8/ImageDecoder.h"
#include "platform/d3d8/PixelFormat.h"
#include "platform/win32/Win32Files.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

std::string lastImageError;

// The decoder's reason: kept for D3DXGetLastImageError and printed.
void ImageError(const std::string& why)
{
    lastImageError = why;
    std::fprintf(stderr, "d3dx: %s\n", why.c_str());
}

// Copies rows into a locked level 0 and unlocks it.
HRESULT Fill(IDirect3DTexture8* texture, const uint8_t* rows, size_t rowBytes, unsigned height)
{
    // Source rows are packed while the locked level has its own pitch, so they are copied one by
    // one. The height counts stored rows, which for a block-compressed format are rows of blocks,
    // not of pixels.
    D3DLOCKED_RECT locked;
    const HRESULT hr = texture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(hr))
        return hr;
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                    rows + y * rowBytes, rowBytes);
    return texture->UnlockRect(0);
}

// Nothing here rescales, so a size is accepted only if it is left open (0 or D3DX_DEFAULT) or
// equals the image's: asking 256 for an image 200 wide fails.
bool SizeMatches(UINT requested, unsigned actual)
{
    return requested == 0 || requested == D3DX_DEFAULT || requested == actual;
}

// CreateTexture takes 0 levels as a request for the full mip chain, which D3DX callers spell
// D3DX_DEFAULT.
UINT Levels(UINT mipLevels)
{
    return mipLevels == D3DX_DEFAULT ? 0 : mipLevels;
}

// The caller's pointer is written only once level 0 is filled; if filling fails, the new texture
// is released and the pointer stays as it was.
HRESULT Create(IDirect3DDevice8* device, unsigned w, unsigned h, UINT mipLevels, DWORD usage,
               D3DFORMAT format, D3DPOOL pool, const uint8_t* rows, size_t rowBytes, unsigned rowCount,
               IDirect3DTexture8** texture)
{
    IDirect3DTexture8* t = nullptr;
    HRESULT hr = device->CreateTexture(w, h, Levels(mipLevels), usage, format, pool, &t);
    if (FAILED(hr))
        return hr;
    hr = Fill(t, rows, rowBytes, rowCount);
    if (FAILED(hr))
    {
        t->Release();
        return hr;
    }
    *texture = t;
    return D3D_OK;
}

void Describe(D3DXIMAGE_INFO* info, unsigned w, unsigned h, unsigned mips, D3DFORMAT format,
              D3DXIMAGE_FILEFORMAT file)
{
    if (!info)
        return;
    *info = {w, h, 1, mips, format, D3DRTYPE_TEXTURE, file};
}

HRESULT FromDds(IDirect3DDevice8* device, const void* data, UINT size, UINT width, UINT height,
                UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, D3DXIMAGE_INFO* info,
                IDirect3DTexture8** texture)
{
    d3d8::DdsImage img;
    std::string error;
    if (!d3d8::ParseDds(data, size, &img, &error))
    {
        ImageError(error);
        return D3DXERR_INVALIDDATA;
    }
    if (!SizeMatches(width, img.width) || !SizeMatches(height, img.height))
        return D3DERR_NOTAVAILABLE;
    // The info describes the file, not the texture made from it, and is already filled in if the
    // format is refused further down.
    Describe(info, img.width, img.height, img.mipCount, img.format, D3DXIFF_DDS);
    // 24-bit and red-first pixels have no matching texture layout, so they are converted even when
    // the caller leaves the format open.
    const bool keep = format == D3DFMT_UNKNOWN && img.format != D3DFMT_R8G8B8 && !img.redFirst;
    if (keep)
        return Create(device, img.width, img.height, mipLevels, usage, img.format, pool, img.level0,
                      d3d8::RowPitch(img.format, img.width), d3d8::RowCount(img.format, img.height), texture);
    // Only 24-bit or red-first files get here with the format still open. X8R8G8B8 stays as it is,
    // while R8G8B8, which textures do not take, becomes A8R8G8B8.
    if (format == D3DFMT_UNKNOWN)
        format =
            d3d8::IsTextureFormat(img.format) && img.format != D3DFMT_A8R8G8B8 ? img.format : D3DFMT_A8R8G8B8;
    // A format the caller names must be one of the two 32-bit ones, even if the file already holds
    // its pixels in the named format.
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8)
        return D3DERR_NOTAVAILABLE;
    std::vector<uint8_t> bgra(static_cast<size_t>(img.width) * img.height * 4);
    d3d8::ConvertToBGRA(img.format, img.level0, d3d8::RowPitch(img.format, img.width), img.width, img.height,
                        bgra.data());
    // Exchanges red and blue in each pixel: bytes 10 20 30 FF become 30 20 10 FF.
    if (img.redFirst)
        for (size_t i = 0; i < bgra.size(); i += 4)
            std::swap(bgra[i], bgra[i + 2]);
    return Create(device, img.width, img.height, mipLevels, usage, format, pool, bgra.data(),
                  static_cast<size_t>(img.width) * 4, img.height, texture);
}

// PNG and JPEG, the two formats the engine's textures come in besides DDS.
// Anything else is refused by name, never handed to a general decoder.
HRESULT FromImage(IDirect3DDevice8* device, const void* data, UINT size, UINT width, UINT height,
                  UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, D3DXIMAGE_INFO* info,
                  IDirect3DTexture8** texture)
{
    const d3d8::ImageKind kind = d3d8::DetectImage(data, size);
    if (kind == d3d8::ImageKind::Other)
    {
        if (const char* name = d3d8::UnsupportedImageFormat(data, size))
            ImageError(std::string(name) + " images are not supported");
        else
            ImageError("image format not recognised");
        return D3DXERR_INVALIDDATA;
    }
    // The size in the header is checked against what the device takes before
    // any pixel buffer exists, so that a file claiming a huge image costs nothing.
    D3DCAPS8 caps;
    if (FAILED(device->GetDeviceCaps(&caps)))
        return D3DERR_INVALIDCALL;
    d3d8::DecodedImage image;
    std::string error;
    switch (d3d8::DecodeImage(data, size, caps.MaxTextureWidth, caps.MaxTextureHeight, &image, &error))
    {
    case d3d8::DecodeResult::Ok:
        break;
    case d3d8::DecodeResult::TooLarge:
        // The message relies on DecodeImage setting width and height even when it refuses the
        // image.
        ImageError("image of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                   " is larger than a texture may be");
        return D3DERR_NOTAVAILABLE;
    case d3d8::DecodeResult::Damaged:
        ImageError("image not read: " + error);
        return D3DXERR_INVALIDDATA;
    }
    if (image.width == 0 || image.height == 0)
        return D3DXERR_INVALIDDATA;
    if (format == D3DFMT_UNKNOWN)
        format = D3DFMT_A8R8G8B8;
    if (!SizeMatches(width, image.width) || !SizeMatches(height, image.height) ||
        (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8))
        return D3DERR_NOTAVAILABLE;
    // An image without alpha is reported as X8R8G8B8, though its texture is A8R8G8B8 unless the
    // caller asked otherwise.
    Describe(info, image.width, image.height, 1, image.hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8,
             kind == d3d8::ImageKind::Png ? D3DXIFF_PNG : D3DXIFF_JPG);
    return Create(device, image.width, image.height, mipLevels, usage, format, pool, image.bgra.data(),
                  static_cast<size_t>(image.width) * 4, image.height, texture);
}

bool WriteAll(std::FILE* f, const void* data, size_t bytes)
{
    return std::fwrite(data, 1, bytes, f) == bytes;
}

void Put16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Low byte first, as BMP headers need: 0x12345678 is stored as 78 56 34 12. Put16 drops the upper
// half by itself.
void Put32(uint8_t* p, uint32_t v)
{
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

} // namespace

HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture)
{
    if (!device || !texture)
        return D3DERR_INVALIDCALL;
    // A size of 0 is passed on unchanged; with no image to take a size from, only D3DX_DEFAULT is
    // replaced.
    return device->CreateTexture(width == D3DX_DEFAULT ? 256 : width, height == D3DX_DEFAULT ? 256 : height,
                                 Levels(levels), usage, format == D3DFMT_UNKNOWN ? D3DFMT_A8R8G8B8 : format,
                                 pool, texture);
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD, DWORD, D3DCOLOR colourKey,
                                            D3DXIMAGE_INFO* info, PALETTEENTRY*, IDirect3DTexture8** texture)
{
    if (!device || !data || size == 0 || !texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // Clearing first keeps an earlier file's reason from being reported for this one. Refusals of
    // a size, format or colour key add no reason.
    lastImageError.clear();
    if (colourKey != 0)
        return D3DERR_NOTAVAILABLE;
    if (d3d8::IsDds(data, size))
        return FromDds(device, data, size, width, height, mipLevels, usage, format, pool, info, texture);
    return FromImage(device, data, size, width, height, mipLevels, usage, format, pool, info, texture);
}

// The pointer leads into the shared string, so copy the text before the next load changes it.
const char* D3DXGetLastImageError()
{
    return lastImageError.c_str();
}

HRESULT D3DXSaveSurfaceToFileA(const char* file, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface8* surface,
                               const PALETTEENTRY*, const RECT* sourceRect)
{
    if (!file || !surface || format != D3DXIFF_BMP)
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT locked;
    // With a source rectangle, the locked pointer starts at its top left corner, so the conversion
    // below needs no offset, only the surface's pitch.
    if (FAILED(surface->GetDesc(&desc)) || FAILED(surface->LockRect(&locked, sourceRect, D3DLOCK_READONLY)))
        return D3DERR_INVALIDCALL;
    const unsigned w = sourceRect ? sourceRect->right - sourceRect->left : desc.Width;
    const unsigned h = sourceRect ? sourceRect->bottom - sourceRect->top : desc.Height;
    std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
    d3d8::ConvertToBGRA(desc.Format, static_cast<const uint8_t*>(locked.pBits), locked.Pitch, w, h,
                        bgra.data());
    surface->UnlockRect();

    // 24-bit rows, bottom row first, each padded to four bytes.
    const size_t rowBytes = (static_cast<size_t>(w) * 3 + 3) & ~static_cast<size_t>(3);
    // 14 bytes of file header and 40 of info header. A 5 x 2 image has rows of 15 bytes padded to
    // 16, so the file takes 54 + 32 = 86 bytes.
    const uint32_t dataOffset = 54;
    uint8_t header[54] = {'B', 'M'};
    Put32(header + 2, static_cast<uint32_t>(dataOffset + rowBytes * h));
    Put32(header + 10, dataOffset);
    Put32(header + 14, 40);
    Put32(header + 18, w);
    // A positive height tells readers that the bottom row comes first. Fields not set here stay
    // zero, among them the compression field, where zero means uncompressed.
    Put32(header + 22, h);
    Put16(header + 26, 1);
    Put16(header + 28, 24);
    Put32(header + 34, static_cast<uint32_t>(rowBytes * h));
    Put32(header + 38, 2835); // 72 dots per inch
    Put32(header + 42, 2835);

    // Written beside the target and renamed over it, so that a failed write
    // never leaves a half file under the real name.
    const std::string temporary = std::string(file) + ".tmp";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f)
        return D3DERR_INVALIDCALL;
    bool ok = WriteAll(f, header, sizeof header);
    // One buffer serves all rows; the loop never writes its padding bytes, so they stay zero.
    std::vector<uint8_t> row(rowBytes, 0);
    for (unsigned y = 0; ok && y < h; ++y)
    {
        const uint8_t* src = bgra.data() + static_cast<size_t>(h - 1 - y) * w * 4;
        // BMP stores blue, green, red as the buffer does, so dropping the fourth byte is enough.
        for (unsigned x = 0; x < w; ++x)
            std::memcpy(&row[x * 3], src + x * 4, 3);
        ok = WriteAll(f, row.data(), rowBytes);
    }
    // The file is handed over still open, even after a failed write, so nothing may return between
    // fopen and this call.
    return Win32ReplaceFile(f, ok, temporary, file) ? D3D_OK : D3DERR_INVALIDCALL;
}
