#pragma once
// Sizes of the texture formats the layer stores, and their conversion to the
// 32-bit B,G,R,A layout that the OpenGL upload uses.
#include "platform/d3d8/D3D8Types.h"

#include <cstddef>
#include <cstdint>

namespace d3d8
{

bool IsCompressed(D3DFORMAT format);
bool IsTextureFormat(D3DFORMAT format);
// Bytes of one row of pixels (of one row of 4×4 blocks for the compressed formats).
size_t RowPitch(D3DFORMAT format, unsigned width);
size_t RowCount(D3DFORMAT format, unsigned height);
size_t LevelBytes(D3DFORMAT format, unsigned width, unsigned height);

// Converts a w × h region stored in `format` (rows `pitch` bytes apart) to
// B,G,R,A bytes, rows w × 4 apart. Formats without alpha come out opaque.
// For the compressed formats the region must start on a block.
void ConvertToBGRA(D3DFORMAT format, const uint8_t* src, size_t pitch, unsigned w, unsigned h, uint8_t* dst);

// One 4×4 block to 16 B,G,R,A texels in row order.
void DecodeDxtBlock(D3DFORMAT format, const uint8_t* block, uint8_t out[64]);

} // namespace d3d8
