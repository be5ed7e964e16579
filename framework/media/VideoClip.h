#pragma once
// An open movie that hands out the picture due at a given clock.
#include "foundation/Pointer.h"
#include "foundation/RefCounter.h"
#include "foundation/Vector.h"
#include "framework/media/VideoFrame.h"

#include <cstddef>

namespace wf
{

class VideoClip : public ph::RefCounter
{
public:
    // Whether the file held a video stream that could be set up for decoding.
    virtual bool IsValid() = 0;
    // Picture width and height in pixels.
    virtual ph::Vector<int> GetSize() = 0;
    // True once the file has no more pictures to decode (queued ones may remain).
    virtual bool IsFinished() = 0;
    // Converts the picture due at `time` (seconds) to colour into `buffer`:
    // rows of `rowLength` 32-bit pixels (B, G, R, and a fourth byte left as it
    // is), `bufferPixels` pixels in all. The buffer is left alone when no new
    // picture is due, or when it is too small for the picture.
    virtual void DecodeTo(float time, unsigned int* buffer, int rowLength, size_t bufferPixels) = 0;
    // The picture due at `time` (seconds) when it differs from the one handed
    // out last; null otherwise. Pictures whose time has passed are dropped.
    virtual ph::Pointer<VideoFrame> GetFrame(float time) = 0;
};

} // namespace wf
