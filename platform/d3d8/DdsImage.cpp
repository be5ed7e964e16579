/*
 * Recognises a DDS file in memory and reads its header into a DdsImage that tells where level 0
 * starts, how large it is and in what format. ParseDds checks magic and length first, then header
 * sizes, dimensions, pixel format and finally the amount of pixel data. The result is written only
 * on success, and its level0 points into the caller's buffer, which must outlive it.
 */
#include "platform/d3d8/DdsImage.h"
#include "platform/d3d8/PixelFormat.h"

#include <cstring>

namespace d3d8
{
namespace
{

const size_t kMagicBytes = 4;
const uint32_t kHeaderBytes = 124;
const uint32_t kPixelFormatBytes = 32;
// Offsets count from the start of the file, magic included, so pixels begin at 4 + 124 = 128.
const size_t kDataOffset = kMagicBytes + kHeaderBytes;
const size_t kOffHeight = 12, kOffWidth = 16, kOffMipCount = 28;
const size_t kOffPfSize = 76, kOffPfFlags = 80, kOffFourCC = 84, kOffBitCount = 88;
const size_t kOffRMask = 92, kOffGMask = 96, kOffBMask = 100, kOffAMask = 104;
const uint32_t kPfAlphaPixels = 0x1, kPfFourCC = 0x4, kPfRGB = 0x40, kPfLuminance = 0x20000;
const unsigned kMaxSide = 16384;

// The top byte is cast before its shift because it could otherwise reach the sign bit of an int.
uint32_t Read32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct MaskFormat
{
    uint32_t bits, r, g, b, a;
    D3DFORMAT format;
    // Red lies in the lowest byte, so the reader must exchange red and blue to match format.
    bool redFirst;
};

const MaskFormat kMaskFormats[] = {
    {32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000, D3DFMT_A8R8G8B8, false},
    {32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0x00000000, D3DFMT_X8R8G8B8, false},
    {32, 0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000, D3DFMT_A8R8G8B8, true},
    {32, 0x000000ff, 0x0000ff00, 0x00ff0000, 0x00000000, D3DFMT_X8R8G8B8, true},
    {24, 0x00ff0000, 0x0000ff00, 0x000000ff, 0x00000000, D3DFMT_R8G8B8, false},
    {16, 0x0000f800, 0x000007e0, 0x0000001f, 0x00000000, D3DFMT_R5G6B5, false},
    {16, 0x00007c00, 0x000003e0, 0x0000001f, 0x00008000, D3DFMT_A1R5G5B5, false},
    {16, 0x00007c00, 0x000003e0, 0x0000001f, 0x00000000, D3DFMT_X1R5G5B5, false},
    {16, 0x00000f00, 0x000000f0, 0x0000000f, 0x0000f000, D3DFMT_A4R4G4B4, false},
};

} // namespace

bool IsDds(const void* data, size_t size)
{
    return data && size >= kMagicBytes && std::memcmp(data, "DDS ", kMagicBytes) == 0;
}

bool ParseDds(const void* data, size_t size, DdsImage* image, std::string* error)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // With 128 bytes present, each header read below stays in bounds; the last one ends at 108.
    if (!IsDds(data, size) || size < kDataOffset)
    {
        *error = "not a DDS file or header cut short";
        return false;
    }
    if (Read32(p + 4) != kHeaderBytes || Read32(p + kOffPfSize) != kPixelFormatBytes)
    {
        *error = "bad DDS header size";
        return false;
    }
    DdsImage img;
    img.height = Read32(p + kOffHeight);
    img.width = Read32(p + kOffWidth);
    img.mipCount = Read32(p + kOffMipCount);
    if (img.mipCount == 0)
        img.mipCount = 1;
    // The limit also keeps sizes small: 16384 * 16384 * 4 is 2^30, which fits in 32 bits.
    if (img.width == 0 || img.height == 0 || img.width > kMaxSide || img.height > kMaxSide)
    {
        *error = "DDS size out of range";
        return false;
    }
    const uint32_t flags = Read32(p + kOffPfFlags);
    if (flags & kPfFourCC)
    {
        const uint32_t fourCC = Read32(p + kOffFourCC);
        if (fourCC != D3DFMT_DXT1 && fourCC != D3DFMT_DXT3 && fourCC != D3DFMT_DXT5)
        {
            *error = "DDS compression not supported";
            return false;
        }
        // The D3DFMT_DXT values are the four-character codes themselves, so a cast is enough.
        img.format = static_cast<D3DFORMAT>(fourCC);
    }
    else if ((flags & kPfRGB) && !(flags & kPfLuminance))
    {
        const uint32_t bits = Read32(p + kOffBitCount);
        // Without the alpha flag the stored mask is ignored and counts as 0, which selects a row
        // without alpha.
        const uint32_t a = (flags & kPfAlphaPixels) ? Read32(p + kOffAMask) : 0;
        for (const MaskFormat& m : kMaskFormats)
        {
            if (m.bits == bits && m.r == Read32(p + kOffRMask) && m.g == Read32(p + kOffGMask) &&
                m.b == Read32(p + kOffBMask) && m.a == a)
            {
                img.format = m.format;
                img.redFirst = m.redFirst;
                break;
            }
        }
        // The format is still unknown when no row matched all masks and the bit count exactly.
        if (img.format == D3DFMT_UNKNOWN)
        {
            *error = "DDS pixel layout not supported";
            return false;
        }
    }
    else
    {
        *error = "DDS pixel format not supported";
        return false;
    }
    img.level0Bytes = LevelBytes(img.format, img.width, img.height);
    // The subtraction can't wrap, as size was checked above. A 256 by 256 DXT1 image needs 32768
    // bytes here.
    if (img.level0Bytes > size - kDataOffset)
    {
        *error = "DDS pixel data cut short";
        return false;
    }
    img.level0 = p + kDataOffset;
    *image = img;
    return true;
}

} // namespace d3d8
