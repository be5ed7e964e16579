#include "framework/particles/ParticleSystemInfo.h"

#include "foundation/Log.h"

#include <cstring>

namespace wf
{

namespace
{

using namespace particle_record;

uint32_t ReadU32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

float ReadFloat(const unsigned char* p)
{
    const uint32_t bits = ReadU32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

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
    float* target;
};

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
    info = EmptyParticleInfo();
    // A longer resource gives its first kSize bytes, as stored records expect.
    if (!bytes || size < kSize)
    {
        LOG(0) << "Particle system \"" << Name(resourceName) << "\": the record is " << size
               << " bytes long, shorter than " << kSize;
        return false;
    }
    const unsigned char* p = static_cast<const unsigned char*>(bytes);

    ParticleInfo read = EmptyParticleInfo();
    const FloatField fields[] = {
        {kLifetime, &read.lifetime},
        {kParticleLifeMin, &read.particleLifeMin},
        {kParticleLifeMax, &read.particleLifeMax},
        {kDirection, &read.direction},
        {kSpread, &read.spread},
        {kSpeedMin, &read.speedMin},
        {kSpeedMax, &read.speedMax},
        {kGravityMin, &read.gravityMin},
        {kGravityMax, &read.gravityMax},
        {kRadialAccelMin, &read.radialAccelMin},
        {kRadialAccelMax, &read.radialAccelMax},
        {kTangentialAccelMin, &read.tangentialAccelMin},
        {kTangentialAccelMax, &read.tangentialAccelMax},
        {kSizeStart, &read.sizeStart},
        {kSizeEnd, &read.sizeEnd},
        {kSizeVar, &read.sizeVar},
        {kSpinStart, &read.spinStart},
        {kSpinEnd, &read.spinEnd},
        {kSpinVar, &read.spinVar},
        {kColorStart + 0, &read.colorStart.r},
        {kColorStart + 4, &read.colorStart.g},
        {kColorStart + 8, &read.colorStart.b},
        {kColorStart + 12, &read.colorStart.a},
        {kColorEnd + 0, &read.colorEnd.r},
        {kColorEnd + 4, &read.colorEnd.g},
        {kColorEnd + 8, &read.colorEnd.b},
        {kColorEnd + 12, &read.colorEnd.a},
        {kColorVar, &read.colorVar},
        {kAlphaVar, &read.alphaVar},
    };
    // Values are used as stored, however large or negative, infinities and
    // NaNs included: an emitter lifetime of +inf is an emitter that never
    // stops. The engine holds the conversions to integers and the divisions
    // that such a value reaches.
    for (const FloatField& field : fields)
        *field.target = ReadFloat(p + field.offset);
    // The rate is bounded by the particle slots alone; a rate of zero or
    // below emits nothing.
    read.emission = ReadI32(p + kEmission);
    read.relative = p[kRelative] != 0;
    info = read;
    return true;
}

} // namespace wf
