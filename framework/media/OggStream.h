#pragma once
// One logical stream of an Ogg file, identified by its serial number.
#include "foundation/RefCounter.h"

#include <ogg/ogg.h>

namespace wf
{

class OggStream : public ph::RefCounter
{
public:
    explicit OggStream(int serial) : serialNumber(serial) { ogg_stream_init(&state, serial); }
    ~OggStream() override { ogg_stream_clear(&state); }

    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    int serialNumber;
    ogg_stream_state state;
};

} // namespace wf
