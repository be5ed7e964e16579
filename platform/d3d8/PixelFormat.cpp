/*
 * Works out how many bytes texture levels take, and unpacks 16-, 24- and 32-bit pixels and DXT
 * blocks to B,G,R,A bytes. ConvertToBGRA walks a region either pixel by pixel through ConvertPixel
 * or block by block through DecodeDxtBlock, and clips blocks that stick out of the region. The
 * size functions round partial blocks up just as that walk does, so the two must change together.
 * Nothing is kept between calls.
 */
#include "platform/d3d8/PixelFormat.h"

#include <cstring>

namespace d3d8
{
namespace
{

const size_t kBlockBytesDxt1 = 8;
const size_t kBlockBytesDxt35 = 16;

// Zero stands for the compressed formats and for unlisted ones; IsTextureFormat relies on that to
// refuse unknown formats.
size_t BytesPerPixel(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
        return 2;
    default:
        return 0;
    }
}

// Scales a field of the given width to 0..255, rounded to nearest. For 5 bits, 16 gives (4080 +
// 15) / 31 = 132 and 31 gives 255, so the brightest value stays full.
uint8_t Expand(unsigned value, unsigned bits)
{
    const unsigned max = (1u << bits) - 1;
    return static_cast<uint8_t>((value * 255 + max / 2) / max);
}

void Put(uint8_t* p, unsigned b, unsigned g, unsigned r, unsigned a)
{
    p[0] = static_cast<uint8_t>(b);
    p[1] = static_cast<uint8_t>(g);
    p[2] = static_cast<uint8_t>(r);
    p[3] = static_cast<uint8_t>(a);
}

void ConvertPixel(D3DFORMAT format, const uint8_t* s, uint8_t* d)
{
    // The 16-bit formats are stored low byte first. The 24- and 32-bit cases ignore v, but the
    // read is within their pixel too.
    const unsigned v = s[0] | (s[1] << 8);
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
        std::memcpy(d, s, 4);
        break;
    case D3DFMT_X8R8G8B8:
        Put(d, s[0], s[1], s[2], 255);
        break;
    case D3DFMT_R8G8B8:
        Put(d, s[0], s[1], s[2], 255);
        break;
    case D3DFMT_R5G6B5:
        Put(d, Expand(v & 31, 5), Expand((v >> 5) & 63, 6), Expand(v >> 11, 5), 255);
        break;
    case D3DFMT_X1R5G5B5:
        Put(d, Expand(v & 31, 5), Expand((v >> 5) & 31, 5), Expand((v >> 10) & 31, 5), 255);
        break;
    case D3DFMT_A1R5G5B5:
        Put(d, Expand(v & 31, 5), Expand((v >> 5) & 31, 5), Expand((v >> 10) & 31, 5), (v >> 15) ? 255 : 0);
        break;
    case D3DFMT_A4R4G4B4:
        Put(d, Expand(v & 15, 4), Expand((v >> 4) & 15, 4), Expand((v >> 8) & 15, 4), Expand(v >> 12, 4));
        break;
    default:
        Put(d, 0, 0, 0, 0);
        break;
    }
}

// Blue goes first, to match the byte order Put writes.
void Colour565(unsigned c, unsigned out[3])
{
    out[0] = Expand(c & 31, 5);
    out[1] = Expand((c >> 5) & 63, 6);
    out[2] = Expand(c >> 11, 5);
}

// The colour half shared by the three block formats; DXT1 alone has the
// three-colour mode with a transparent fourth entry.
void DecodeColours(const uint8_t* block, bool allowTransparent, uint8_t out[64])
{
    const unsigned c0 = block[0] | (block[1] << 8);
    const unsigned c1 = block[2] | (block[3] << 8);
    unsigned pal[4][4];
    unsigned a[3], b[3];
    Colour565(c0, a);
    Colour565(c1, b);
    // The mode comes from the raw 16-bit values, not the expanded colours. Equal endpoints select
    // the three-colour mode, but only where transparency is allowed.
    const bool fourColours = !allowTransparent || c0 > c1;
    for (int k = 0; k < 3; ++k)
    {
        pal[0][k] = a[k];
        pal[1][k] = b[k];
        if (fourColours)
        {
            // Each is two thirds of the nearer endpoint: 255 and 0 give 170 and 85.
            pal[2][k] = (2 * a[k] + b[k]) / 3;
            pal[3][k] = (a[k] + 2 * b[k]) / 3;
        }
        else
        {
            pal[2][k] = (a[k] + b[k]) / 2;
            pal[3][k] = 0;
        }
    }
    pal[0][3] = pal[1][3] = pal[2][3] = 255;
    pal[3][3] = fourColours ? 255 : 0;
    // Texel 0 has the lowest two bits of byte 4. The last byte is cast before its shift so that
    // its top bit does not land in the sign of an int.
    const uint32_t bits =
        block[4] | (block[5] << 8) | (block[6] << 16) | (static_cast<uint32_t>(block[7]) << 24);
    for (int i = 0; i < 16; ++i)
    {
        const unsigned* p = pal[(bits >> (2 * i)) & 3];
        Put(out + 4 * i, p[0], p[1], p[2], p[3]);
    }
}

} // namespace

bool IsCompressed(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
}

bool IsTextureFormat(D3DFORMAT format)
{
    return IsCompressed(format) || (BytesPerPixel(format) != 0 && format != D3DFMT_R8G8B8);
}

size_t RowPitch(D3DFORMAT format, unsigned width)
{
    // A partial block takes a whole one: a DXT1 row 5 pixels wide is 2 blocks, 16 bytes.
    if (IsCompressed(format))
        return ((width + 3) / 4) * (format == D3DFMT_DXT1 ? kBlockBytesDxt1 : kBlockBytesDxt35);
    // Rows are packed without padding: 3 pixels of R5G6B5 take 6 bytes. An unknown format gives 0.
    return static_cast<size_t>(width) * BytesPerPixel(format);
}

size_t RowCount(D3DFORMAT format, unsigned height)
{
    return IsCompressed(format) ? (height + 3) / 4 : height;
}

size_t LevelBytes(D3DFORMAT format, unsigned width, unsigned height)
{
    return RowPitch(format, width) * RowCount(format, height);
}

void DecodeDxtBlock(D3DFORMAT format, const uint8_t* block, uint8_t out[64])
{
    if (format == D3DFMT_DXT1)
    {
        DecodeColours(block, true, out);
        return;
    }
    // The colours fill the second 8 bytes of the block. This call also writes alpha 255 to each
    // texel, so it must come before the alpha is filled in below.
    DecodeColours(block + 8, false, out);
    if (format == D3DFMT_DXT3)
    {
        // Two texels share a byte, the low half first; a stored 8 becomes 136.
        for (int i = 0; i < 16; ++i)
            out[4 * i + 3] = Expand((block[i / 2] >> (4 * (i & 1))) & 15, 4);
        return;
    }
    // Whatever is neither DXT1 nor DXT3 is decoded as DXT5 from here on.
    const unsigned a0 = block[0], a1 = block[1];
    unsigned pal[8] = {a0, a1};
    if (a0 > a1)
    {
        // Six steps between the endpoints: 210 and 0 give 180 down to 30.
        for (int k = 1; k < 7; ++k)
            pal[k + 1] = ((7 - k) * a0 + k * a1) / 7;
    }
    else
    {
        // Only four steps, leaving the last two entries for exact 0 and 255: endpoints 0 and 250
        // give 50, 100, 150, 200.
        for (int k = 1; k < 5; ++k)
            pal[k + 1] = ((5 - k) * a0 + k * a1) / 5;
        pal[6] = 0;
        pal[7] = 255;
    }
    // The 3-bit indices cross byte borders (texel 2 takes bits 6 to 8), so all 48 bits are
    // gathered first.
    uint64_t bits = 0;
    for (int k = 0; k < 6; ++k)
        bits |= static_cast<uint64_t>(block[2 + k]) << (8 * k);
    for (int i = 0; i < 16; ++i)
        out[4 * i + 3] = static_cast<uint8_t>(pal[(bits >> (3 * i)) & 7]);
}

// pitch is the distance between pixel rows, or between rows of blocks for a compressed format. dst
// needs w × h × 4 bytes.
void ConvertToBGRA(D3DFORMAT format, const uint8_t* src, size_t pitch, unsigned w, unsigned h, uint8_t* dst)
{
    const size_t dstPitch = static_cast<size_t>(w) * 4;
    if (!IsCompressed(format))
    {
        const size_t bpp = BytesPerPixel(format);
        for (unsigned y = 0; y < h; ++y)
        {
            const uint8_t* s = src + y * pitch;
            uint8_t* d = dst + y * dstPitch;
            // Already in the output layout, so whole rows are copied.
            if (format == D3DFMT_A8R8G8B8)
            {
                std::memcpy(d, s, dstPitch);
                continue;
            }
            for (unsigned x = 0; x < w; ++x)
                ConvertPixel(format, s + x * bpp, d + x * 4);
        }
        return;
    }
    const size_t blockBytes = format == D3DFMT_DXT1 ? kBlockBytesDxt1 : kBlockBytesDxt35;
    // A block is decoded here first because dst has no room for the texels outside the region.
    // With h = 5, the second row of blocks gives only its first line.
    uint8_t texels[64];
    for (unsigned by = 0; by < (h + 3) / 4; ++by)
    {
        for (unsigned bx = 0; bx < (w + 3) / 4; ++bx)
        {
            DecodeDxtBlock(format, src + by * pitch + bx * blockBytes, texels);
            for (unsigned y = 0; y < 4 && by * 4 + y < h; ++y)
                for (unsigned x = 0; x < 4 && bx * 4 + x < w; ++x)
                    std::memcpy(dst + (by * 4 + y) * dstPitch + (bx * 4 + x) * 4, texels + (y * 4 + x) * 4,
                                4);
        }
    }
}

} // namespace d3d8
