// Movies as the movie element plays them: the clip over a memory stream,
// pictures taken for a second of clock and turned to colour. Pictures come in
// order, each of the clip's size.
#include "foundation/MemoryReader.h"
#include "foundation/Pointer.h"
#include "framework/media/TheoraVideoClip.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzz::QuietLog(), true);
    (void)ready;
    ph::Data<char>* bytes = new ph::Data<char>(static_cast<int>(size));
    if (size)
        std::memcpy(bytes->buffer, data, size);
    ph::Pointer<ph::IInputStream> input(new ph::MemoryReader(bytes), ph::Adopt);
    bytes->Release();
    ph::Pointer<wf::TheoraVideoClip> clip(new wf::TheoraVideoClip(input.get()), ph::Adopt);
    if (!clip->IsValid())
        return 0;
    const ph::Vector<int> side = clip->GetSize();
    fuzz::Check(side.x > 0 && side.y > 0 && side.x <= wf::TheoraVideoClip::kMaxFrameSide &&
                    side.y <= wf::TheoraVideoClip::kMaxFrameSide,
                "a clip of an impossible size");
    std::vector<unsigned int> pixels(static_cast<size_t>(side.x) * side.y);
    // Large pictures cost more per step: fewer steps keep each input quick.
    const int steps = pixels.size() > 320 * 240 ? 4 : 30;
    long last = -1;
    for (int step = 0; step <= steps; ++step)
    {
        ph::Pointer<wf::VideoFrame> frame = clip->GetFrame(step * (1.0f / steps));
        if (!frame)
            continue;
        fuzz::Check(static_cast<long>(frame->frameNumber) > last, "pictures out of order");
        last = frame->frameNumber;
        fuzz::Check(frame->count == side.x * side.y, "a picture of the wrong size");
        wf::TheoraVideoClip::ConvertFrame(*frame, side.x, side.y, pixels.data(), side.x);
    }
    clip->DecodeTo(2.0f, pixels.data(), side.x, pixels.size());
    return 0;
}
