#pragma once
// One decoded movie picture, packed for the video texture's upload: picture
// width x picture height words in row order, top row first, each word
// Y << 16 | Cb << 8 | Cr (bytes in memory: Cr, Cb, Y, 0).
#include "foundation/Data.h"

#include <cstdint>

namespace wf
{

class VideoFrame : public ph::Data<unsigned int>
{
public:
    // A failed allocation leaves count 0 (see ph::Data); callers check count.
    VideoFrame(int words, uint32_t number) : ph::Data<unsigned int>(words), frameNumber(number) {}

    // The frame's place in the movie: frame n is due at n / frame rate.
    uint32_t frameNumber;
};

} // namespace wf
