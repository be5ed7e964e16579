/*
 * Walks the colour image and writes only the fourth byte of each pixel, scaling the position to
 * find its source in the alpha image. Both images must be tightly packed, width * 4 bytes a row.
 */
#include "render/AlphaMerge.h"

#include <cstddef>

namespace pr
{

void MergeAlphaPixels(unsigned char* colour, int colourWidth, int colourHeight, const unsigned char* alpha,
                      int alphaWidth, int alphaHeight)
{
    if (!colour || !alpha || colourWidth <= 0 || colourHeight <= 0 || alphaWidth <= 0 || alphaHeight <= 0)
        return;
    for (int r = 0; r < colourHeight; ++r)
    {
        // The product is 64-bit so it cannot overflow, and r < colourHeight keeps the result below
        // alphaHeight: 4 rows onto 2 read 0, 0, 1, 1.
        const long long sourceRow = static_cast<long long>(r) * alphaHeight / colourHeight;
        unsigned char* dst = colour + static_cast<size_t>(r) * colourWidth * 4;
        const unsigned char* src = alpha + static_cast<size_t>(sourceRow) * alphaWidth * 4;
        for (int c = 0; c < colourWidth; ++c)
        {
            const long long sourceColumn = static_cast<long long>(c) * alphaWidth / colourWidth;
            dst[c * 4 + 3] = src[sourceColumn * 4 + 2];
        }
    }
}

} // namespace pr
