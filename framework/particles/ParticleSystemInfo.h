#pragma once
// The parameters of a particle emitter and the reader of the 128-byte
// resource that holds them.
//
// The record is little-endian. Its first four bytes are a slot that the
// sprite takes in memory and are never read; offset 28 is a flag byte followed
// by three bytes of padding; every other field is an int32 (the rate) or a
// float.
#include <cstddef>
#include <cstdint>

namespace pr
{
class Animation;
}

namespace wf
{

struct ParticleColor
{
    float r, g, b, a;
};

struct ParticleInfo
{
    // Not owned: the particle system that uses the record holds the sprite.
    pr::Animation* sprite;
    int emission;   // particles per second
    float lifetime; // of the emitter, seconds; kEndlessLifetime never stops
    float particleLifeMin, particleLifeMax;
    float direction; // radians
    float spread;    // radians, centred on the direction
    bool relative;   // adds the direction of the emitter's own motion
    float speedMin, speedMax;
    float gravityMin, gravityMax;
    float radialAccelMin, radialAccelMax;
    float tangentialAccelMin, tangentialAccelMax;
    float sizeStart, sizeEnd, sizeVar;
    float spinStart, spinEnd, spinVar;
    // A negative start red selects the alpha-only mode: the sprite keeps its
    // colour and only the alpha changes.
    ParticleColor colorStart;
    ParticleColor colorEnd;
    float colorVar;
    float alphaVar;
};

namespace particle_record
{

const size_t kSize = 128;
// Byte offsets of the fields.
const size_t kSpriteSlot = 0;
const size_t kEmission = 4;
const size_t kLifetime = 8;
const size_t kParticleLifeMin = 12;
const size_t kParticleLifeMax = 16;
const size_t kDirection = 20;
const size_t kSpread = 24;
const size_t kRelative = 28; // one byte, then three bytes of padding
const size_t kSpeedMin = 32;
const size_t kSpeedMax = 36;
const size_t kGravityMin = 40;
const size_t kGravityMax = 44;
const size_t kRadialAccelMin = 48;
const size_t kRadialAccelMax = 52;
const size_t kTangentialAccelMin = 56;
const size_t kTangentialAccelMax = 60;
const size_t kSizeStart = 64;
const size_t kSizeEnd = 68;
const size_t kSizeVar = 72;
const size_t kSpinStart = 76;
const size_t kSpinEnd = 80;
const size_t kSpinVar = 84;
const size_t kColorStart = 88; // r, g, b, a
const size_t kColorEnd = 104;  // r, g, b, a
const size_t kColorVar = 120;
const size_t kAlphaVar = 124;

const float kEndlessLifetime = -1.0f;

} // namespace particle_record

// A record with every field zero: an emitter that emits nothing and stops at
// its first update.
ParticleInfo EmptyParticleInfo();

// Decodes the first kSize bytes of a resource; the values are taken as they
// stand, whatever they are. A resource shorter than kSize is refused: one
// error line naming the resource, false, and `info` left empty.
bool ReadParticleInfo(const void* bytes, size_t size, const char* resourceName, ParticleInfo& info);

} // namespace wf
