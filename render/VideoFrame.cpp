/*
 * Turns packed luma and chroma words into texture pixels, checking all sizes before the first
 * write and then converting row by row.
 */
#include "render/VideoFrame.h"

namespace pr
{
namespace
{

unsigned char Clamp255(int v)
{
    return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

} // namespace

bool ConvertVideoFrame(const uint32_t* frame, size_t frameWords, int imageWidth, int imageHeight,
                       unsigned char* pixels, int surfaceWidth)
{
    if (!frame || !pixels || imageWidth <= 0 || imageHeight <= 0 || surfaceWidth < imageWidth)
        return false;
    // Dividing avoids an overflowing width times height. Ten words at width 4 make 2 full rows,
    // too few for height 3.
    if (frameWords / static_cast<size_t>(imageWidth) < static_cast<size_t>(imageHeight))
        return false;
    for (int row = 0; row < imageHeight; ++row)
    {
        const uint32_t* src = frame + static_cast<size_t>(row) * imageWidth;
        // Source rows are packed at image width, destination rows at surface width.
        unsigned char* dst = pixels + static_cast<size_t>(row) * surfaceWidth * 4;
        for (int col = 0; col < imageWidth; ++col, dst += 4)
        {
            const uint32_t word = src[col];
            const int v = static_cast<int>(word & 0xFF) - 128;
            const int u = static_cast<int>((word >> 8) & 0xFF) - 128;
            const int y = static_cast<int>((word >> 16) & 0xFF) - 16;
            // Coefficients are scaled by 256; adding 128 rounds before the shift. With neutral
            // chroma, Y 235 gives 65390 >> 8 = 255.
            dst[0] = Clamp255((298 * y + 516 * u + 128) >> 8);
            dst[1] = Clamp255((298 * y - 100 * u - 208 * v + 128) >> 8);
            dst[2] = Clamp255((298 * y + 409 * v + 128) >> 8);
        }
    }
    return true;
}

} // namespace pr
