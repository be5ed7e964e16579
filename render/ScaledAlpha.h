#pragma once
// Fading a colour by an opacity, the one conversion of an opacity into an
// alpha byte that every drawing uses.
#include <cmath>
#include <cstdint>

namespace pr
{

// The colour with its alpha byte scaled by `factor`, truncated towards zero
// and held to 0..255; a factor that is not a number fades it out.
inline uint32_t ScaledAlpha(uint32_t colour, float factor)
{
    float a = std::trunc(static_cast<float>(colour >> 24) * factor);
    if (!(a > 0.0f))
        a = 0.0f;
    if (a > 255.0f)
        a = 255.0f;
    return (static_cast<uint32_t>(a) << 24) | (colour & 0x00FFFFFFu);
}

} // namespace pr
