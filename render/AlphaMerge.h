#pragma once
// The alpha merge of a colour-plus-alpha texture pair, on locked pixels.

namespace pr
{

// Sets the alpha byte of every colour pixel (colourWidth x colourHeight,
// 4 bytes each, B G R A) to the red byte of the alpha image's pixel at the
// same relative place, picked nearest-neighbour with truncation. Source
// indices are computed in integers, so any pair of sizes maps exactly.
void MergeAlphaPixels(unsigned char* colour, int colourWidth, int colourHeight, const unsigned char* alpha,
                      int alphaWidth, int alphaHeight);

} // namespace pr
