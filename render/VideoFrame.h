#pragma once
// Conversion of decoded video frames into texture pixels.
#include <cstddef>
#include <cstdint>

namespace pr
{

// Writes `frame` (imageWidth x imageHeight words in row order; each word's
// bytes are Cr, Cb, Y, unused) into `pixels` (rows of surfaceWidth 4-byte
// pixels B, G, R, A) with the integer studio-range BT.601 conversion. The
// alpha bytes are left as they are. False, with nothing written, when the
// frame holds fewer words than the image needs or the surface is narrower.
bool ConvertVideoFrame(const uint32_t* frame, size_t frameWords, int imageWidth, int imageHeight,
                       unsigned char* pixels, int surfaceWidth);

} // namespace pr
