/*
 * Turns the raw bytes of a stored particle record into a ParticleInfo. ReadParticleInfo checks the
 * length, walks a table that pairs each float's offset with its destination, then reads the
 * integer rate and the flag byte on their own. The little readers assemble values byte by byte, so
 * the result depends neither on the host's byte order nor on the buffer's alignment. The output is
 * cleared first and filled in one assignment at the end, so a caller sees either a complete record
 * or an empty one.
 */
#include "framework/ParticleSystemInfo.h"

#include "foundation/Log.h"

#include <cmath>
#include <cstring>

namespace wf
{

namespace
{

using namespace particle_record;

uint32_t ReadU32(const unsigned char* p)
{
    // Each byte is widened to unsigned before its shift: a plain unsigned char promotes to int,
    // and a top byte of 0x80 or more shifted by 24 would not fit there.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The bits are copied, not converted: bytes 00 00 80 3F become 0x3F800000, which is 1.0f. memcpy
// does this without breaking the aliasing rules.
float ReadFloat(const unsigned char* p)
{
    const uint32_t bits = ReadU32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Same bit copy for signed values, so FF FF FF FF reads as -1.
int32_t ReadI32(const unsigned char* p)
{
    const uint32_t bits = ReadU32(p);
    int32_t value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

struct FloatField
{
    size_t offset;
    const char* name;
    float* target;
};

// Lets the log lines print a null resource name as empty text.
const char* Name(const char* resourceName)
{
    return resourceName ? resourceName : "";
}

} // namespace

ParticleInfo EmptyParticleInfo()
{
    ParticleInfo info;
    std::memset(&info, 0, sizeof info);
    info.sprite = nullptr;
    info.relative = false;
    return info;
}

bool ReadParticleInfo(const void* bytes, size_t size, const char* resourceName, ParticleInfo& info)
{
    // This clears the sprite pointer too, so a caller that wants to keep its sprite saves and
    // restores it around the call, as ParticleEngine::LoadInfo does.
    info = EmptyParticleInfo();
    // A longer resource gives its first kSize bytes, as stored records expect.
    if (!bytes || size < kSize)
    {
        LOG(0) << "Particle system \"" << Name(resourceName) << "\": the record is " << size
               << " bytes long, shorter than " << kSize;
        return false;
    }
    const unsigned char* p = static_cast<const unsigned char*>(bytes);

    // Decoding goes into a local copy; a bad field halfway through then leaves `info` empty, not
    // half filled.
    ParticleInfo read = EmptyParticleInfo();
    // The targets point into `read`, so the table is valid only while that local lives. Table
    // order decides which bad field is reported, since the first one ends the read.
    const FloatField fields[] = {
        {kLifetime, "emitter lifetime", &read.lifetime},
        {kParticleLifeMin, "minimum particle lifetime", &read.particleLifeMin},
        {kParticleLifeMax, "maximum particle lifetime", &read.particleLifeMax},
        {kDirection, "direction", &read.direction},
        {kSpread, "spread", &read.spread},
        {kSpeedMin, "minimum speed", &read.speedMin},
        {kSpeedMax, "maximum speed", &read.speedMax},
        {kGravityMin, "minimum gravity", &read.gravityMin},
        {kGravityMax, "maximum gravity", &read.gravityMax},
        {kRadialAccelMin, "minimum radial acceleration", &read.radialAccelMin},
        {kRadialAccelMax, "maximum radial acceleration", &read.radialAccelMax},
        {kTangentialAccelMin, "minimum tangential acceleration", &read.tangentialAccelMin},
        {kTangentialAccelMax, "maximum tangential acceleration", &read.tangentialAccelMax},
        {kSizeStart, "start size", &read.sizeStart},
        {kSizeEnd, "end size", &read.sizeEnd},
        {kSizeVar, "size variation", &read.sizeVar},
        {kSpinStart, "start spin", &read.spinStart},
        {kSpinEnd, "end spin", &read.spinEnd},
        {kSpinVar, "spin variation", &read.spinVar},
        {kColorStart + 0, "start red", &read.colorStart.r},
        {kColorStart + 4, "start green", &read.colorStart.g},
        {kColorStart + 8, "start blue", &read.colorStart.b},
        {kColorStart + 12, "start alpha", &read.colorStart.a},
        {kColorEnd + 0, "end red", &read.colorEnd.r},
        {kColorEnd + 4, "end green", &read.colorEnd.g},
        {kColorEnd + 8, "end blue", &read.colorEnd.b},
        {kColorEnd + 12, "end alpha", &read.colorEnd.a},
        {kColorVar, "colour variation", &read.colorVar},
        {kAlphaVar, "alpha variation", &read.alphaVar},
    };
    // Values are used as stored, however large or negative: only a value that
    // is not a number at all would poison every particle it touches.
    for (const FloatField& field : fields)
    {
        const float value = ReadFloat(p + field.offset);
        if (!std::isfinite(value))
        {
            LOG(0) << "Particle system \"" << Name(resourceName) << "\": the " << field.name << " at offset "
                   << field.offset << " is not a finite number";
            return false;
        }
        *field.target = value;
    }
    // The rate is bounded by the particle slots alone; a rate of zero or
    // below emits nothing.
    read.emission = ReadI32(p + kEmission);
    // Any nonzero byte counts as true.
    read.relative = p[kRelative] != 0;
    info = read;
    return true;
}

} // namespace wf
