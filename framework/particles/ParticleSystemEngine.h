#pragma once
// The particle engine of a particle system: a fixed block of particle slots,
// an emitter that adds particles at a rate along the path it moved since the
// last update, the motion of each particle under gravity and radial and
// tangential acceleration, and the drawing of every particle with one sprite.
//
// Live particles fill the first `count` slots; a dying one is replaced by the
// last, so nothing is allocated or moved in bulk after construction.
#include "foundation/Vector.h"
#include "framework/particles/ParticleSystemInfo.h"

#include <cstdint>

namespace wf
{

struct Particle
{
    ph::Vector<float> position;
    ph::Vector<float> velocity;
    float gravity;
    float radialAccel;
    float tangentialAccel;
    float spin;
    float spinDelta;
    float size;
    float sizeDelta;
    ParticleColor color;
    ParticleColor colorDelta;
    float age;
    float lifetime;
};

class ParticleEngine
{
public:
    // The fixed number of slots; emission beyond it is dropped, not deferred.
    enum
    {
        kMaxParticles = 500
    };
    // Values of the emitter's age besides the seconds since it started.
    static constexpr float kStopped = -2.0f;
    static constexpr float kEndless = -1.0f;

    // Stopped, empty, at (0, 0), with an empty record. Takes one engine-core
    // reference for resources and random numbers; the destructor gives it back.
    ParticleEngine();
    ~ParticleEngine();
    ParticleEngine(const ParticleEngine&) = delete;
    ParticleEngine& operator=(const ParticleEngine&) = delete;

    // Loads the named record through the engine core. A resource that cannot
    // be loaded or is malformed leaves the record empty (an emitter that
    // emits nothing); false then.
    bool LoadInfo(const char* resourceName);
    void SetSprite(pr::Animation* sprite) { m_info.sprite = sprite; }

    // Ages the emitter, moves and ages the particles, emits. A step that is
    // negative or not finite counts as no time.
    void Update(float dt);
    // Draws every live particle with the sprite, whose colour is restored
    // afterwards.
    void Render();
    // With moveParticles, live particles follow the emitter; without, the
    // next emission runs from the old location to the new (from the new one
    // alone while the emitter is stopped).
    void MoveTo(float x, float y, bool moveParticles);
    // Starts (or restarts) the emitter; live particles stay.
    void Start();

    // 0xAARRGGBB of components in 0..1; each is clamped to a byte.
    static uint32_t ToColor(float r, float g, float b, float a);

    const ParticleInfo& GetInfo() const { return m_info; }
    float GetAge() const { return m_age; }
    int GetParticleCount() const { return m_count; }
    const Particle& GetParticle(int index) const { return m_particles[index]; }
    const ph::Vector<float>& GetLocation() const { return m_location; }
    const ph::Vector<float>& GetPreviousLocation() const { return m_previousLocation; }
    void SetRenderOpacity(float opacity) { m_renderOpacity = opacity; }
    float GetRenderOpacity() const { return m_renderOpacity; }

private:
    void UpdateParticles(float dt);
    void Emit(float dt);
    void InitParticle(Particle& p);
    float Random(float min, float max) const;

    ParticleInfo m_info;
    float m_age;
    float m_residue;
    ph::Vector<float> m_previousLocation;
    ph::Vector<float> m_location;
    // Applied when drawing; nothing changes them yet.
    ph::Vector<float> m_translation;
    float m_scale;
    int m_count;
    float m_renderOpacity;
    Particle m_particles[kMaxParticles];
};

} // namespace wf
