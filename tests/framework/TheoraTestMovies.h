#pragma once
// Small movies made by the tests themselves, and clips opened on them.
#include "foundation/MemoryReader.h"
#include "framework/media/TheoraVideoClip.h"
#include "tools/make_sample_movie.h"

#include <cstring>
#include <string>
#include <vector>

namespace movie_test
{

using sample_movie::MovieFormat;
using sample_movie::Yuv;

// Luma that tells frame i apart after lossy coding.
inline unsigned char LumaOf(int frame)
{
    return static_cast<unsigned char>(20 + 7 * (frame % 30));
}

// The frame index whose LumaOf is nearest to `y`.
inline int FrameOfLuma(int y)
{
    return (y - 20 + 3) / 7;
}

// Every picture flat grey, its luma LumaOf(frame index).
inline sample_movie::Painter FlatFrames()
{
    return [](int frame, int, int) { return Yuv{LumaOf(frame), 128, 128}; };
}

inline MovieFormat Format(int frames, unsigned fpsNumerator = 25, unsigned fpsDenominator = 1)
{
    MovieFormat f;
    f.frames = frames;
    f.fpsNumerator = fpsNumerator;
    f.fpsDenominator = fpsDenominator;
    return f;
}

inline std::string FlatMovie(int frames, unsigned fpsNumerator = 25, unsigned fpsDenominator = 1)
{
    return sample_movie::EncodeMovie(Format(frames, fpsNumerator, fpsDenominator), FlatFrames());
}

inline ph::Pointer<ph::IInputStream> ReaderOf(const std::string& bytes)
{
    ph::Pointer<ph::Data<char>> data(new ph::Data<char>(static_cast<int>(bytes.size())), ph::Adopt);
    if (!bytes.empty())
        std::memcpy(data->buffer, bytes.data(), bytes.size());
    return ph::Pointer<ph::IInputStream>(new ph::MemoryReader(data.get()), ph::Adopt);
}

inline ph::Pointer<wf::TheoraVideoClip> ClipOf(const std::string& bytes)
{
    ph::Pointer<ph::IInputStream> input = ReaderOf(bytes);
    return ph::Pointer<wf::TheoraVideoClip>(new wf::TheoraVideoClip(input.get()), ph::Adopt);
}

// The packed word of picture pixel (x, y).
inline unsigned WordAt(const wf::VideoFrame& frame, int width, int x, int y)
{
    return frame.buffer[static_cast<size_t>(y) * width + x];
}

inline int LumaAt(const wf::VideoFrame& frame, int width, int x, int y)
{
    return (WordAt(frame, width, x, y) >> 16) & 0xFF;
}

inline int CbAt(const wf::VideoFrame& frame, int width, int x, int y)
{
    return (WordAt(frame, width, x, y) >> 8) & 0xFF;
}

inline int CrAt(const wf::VideoFrame& frame, int width, int x, int y)
{
    return WordAt(frame, width, x, y) & 0xFF;
}

// Offsets of every page in an Ogg file ("OggS" at a page boundary).
inline std::vector<size_t> PageOffsets(const std::string& file)
{
    std::vector<size_t> offsets;
    size_t at = 0;
    while (at + 27 <= file.size() && file.compare(at, 4, "OggS") == 0)
    {
        offsets.push_back(at);
        const unsigned char segments = static_cast<unsigned char>(file[at + 26]);
        size_t body = 0;
        for (unsigned i = 0; i < segments && at + 27 + i < file.size(); ++i)
            body += static_cast<unsigned char>(file[at + 27 + i]);
        at += 27 + segments + body;
    }
    return offsets;
}

// Stamps the CRC of the page at `offset` again, after its bytes were changed.
inline void RestampPage(std::string& file, size_t offset)
{
    if (offset + 27 > file.size())
        return;
    ogg_page page;
    unsigned char* base = reinterpret_cast<unsigned char*>(&file[offset]);
    const unsigned char segments = base[26];
    if (offset + 27 + segments > file.size())
        return;
    long body = 0;
    for (unsigned i = 0; i < segments; ++i)
        body += base[27 + i];
    // A page whose damaged lacing runs past the end of the file has no
    // checksum to stamp: the reader must meet it as it is.
    if (offset + 27 + segments + static_cast<size_t>(body) > file.size())
        return;
    page.header = base;
    page.header_len = 27 + segments;
    page.body = base + page.header_len;
    page.body_len = body;
    ogg_page_checksum_set(&page);
}

// The body of the page at `offset`: where its first packet starts.
inline size_t BodyOf(const std::string& file, size_t offset)
{
    return offset + 27 + static_cast<unsigned char>(file[offset + 26]);
}

} // namespace movie_test
