#pragma once
// Writer of particle-system records (128 bytes, little-endian), used by the
// sample-record generator and by the tests, which make their own records.
// Kept apart from the engine's reader on purpose: the offsets are spelled out
// again here, so a test that reads what this writes checks both.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace make_particles
{

struct Colour
{
    float r, g, b, a;
};

struct Record
{
    int32_t rate = 30;
    float lifetime = -1.0f;
    float lifeMin = 1.0f, lifeMax = 1.0f;
    float direction = 0.0f, spread = 0.0f;
    uint8_t relative = 0;
    float speedMin = 0.0f, speedMax = 0.0f;
    float gravityMin = 0.0f, gravityMax = 0.0f;
    float radialMin = 0.0f, radialMax = 0.0f;
    float tangentialMin = 0.0f, tangentialMax = 0.0f;
    float sizeStart = 1.0f, sizeEnd = 1.0f, sizeVar = 0.0f;
    float spinStart = 0.0f, spinEnd = 0.0f, spinVar = 0.0f;
    Colour colourStart = {1, 1, 1, 1};
    Colour colourEnd = {1, 1, 1, 1};
    float colourVar = 0.0f, alphaVar = 0.0f;
};

inline void PutU32(std::string& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline void PutFloat(std::string& bytes, size_t at, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    PutU32(bytes, at, v);
}

inline void PutColour(std::string& bytes, size_t at, const Colour& c)
{
    PutFloat(bytes, at, c.r);
    PutFloat(bytes, at + 4, c.g);
    PutFloat(bytes, at + 8, c.b);
    PutFloat(bytes, at + 12, c.a);
}

// The 128 bytes of the record; the sprite slot (bytes 0..3) and the padding
// after the relative flag are zero.
inline std::string Encode(const Record& r)
{
    std::string b(128, '\0');
    PutU32(b, 4, static_cast<uint32_t>(r.rate));
    PutFloat(b, 8, r.lifetime);
    PutFloat(b, 12, r.lifeMin);
    PutFloat(b, 16, r.lifeMax);
    PutFloat(b, 20, r.direction);
    PutFloat(b, 24, r.spread);
    b[28] = static_cast<char>(r.relative);
    PutFloat(b, 32, r.speedMin);
    PutFloat(b, 36, r.speedMax);
    PutFloat(b, 40, r.gravityMin);
    PutFloat(b, 44, r.gravityMax);
    PutFloat(b, 48, r.radialMin);
    PutFloat(b, 52, r.radialMax);
    PutFloat(b, 56, r.tangentialMin);
    PutFloat(b, 60, r.tangentialMax);
    PutFloat(b, 64, r.sizeStart);
    PutFloat(b, 68, r.sizeEnd);
    PutFloat(b, 72, r.sizeVar);
    PutFloat(b, 76, r.spinStart);
    PutFloat(b, 80, r.spinEnd);
    PutFloat(b, 84, r.spinVar);
    PutColour(b, 88, r.colourStart);
    PutColour(b, 104, r.colourEnd);
    PutFloat(b, 120, r.colourVar);
    PutFloat(b, 124, r.alphaVar);
    return b;
}

inline bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

// The sample game's sparks: a two-second burst of small orange particles
// thrown upwards in a 60-degree fan, falling back under gravity, shrinking
// and fading out.
inline Record Sparks()
{
    Record r;
    r.rate = 60;
    r.lifetime = 2.0f;
    r.lifeMin = 0.6f;
    r.lifeMax = 1.2f;
    r.direction = 0.0f;
    r.spread = 1.0471976f;
    r.speedMin = 80.0f;
    r.speedMax = 160.0f;
    r.gravityMin = 150.0f;
    r.gravityMax = 200.0f;
    r.sizeStart = 1.0f;
    r.sizeEnd = 0.2f;
    r.sizeVar = 0.3f;
    r.spinStart = 0.0f;
    r.spinEnd = 6.0f;
    r.colourStart = {1.0f, 0.7f, 0.2f, 1.0f};
    r.colourEnd = {1.0f, 0.2f, 0.0f, 0.0f};
    r.colourVar = 0.2f;
    r.alphaVar = 0.0f;
    return r;
}

} // namespace make_particles
