#include "framework/particles/ParticleSystemEngine.h"

#include "engine/ENG.h"
#include "foundation/EngineContext.h"
#include "foundation/Log.h"
#include "render/Animation.h"

#include <cmath>
#include <cstring>

namespace wf
{

namespace
{

const float kHalfPi = 1.57079632679f;

// 1/sqrt(x) by the bit-level first guess and one Newton step. The step's
// factor is 0.4999 rather than 0.5; content was tuned with this exact curve.
float FastInverseSqrt(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = 0x5F3759DFu - (bits >> 1);
    float r;
    std::memcpy(&r, &bits, sizeof r);
    return r * (1.5f - 0.4999f * x * r * r);
}

// An alpha in 0..1 scaled to the byte that replaces a colour's alpha,
// truncated and held to 0..255.
uint32_t ToByte(float scaled)
{
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<uint32_t>(scaled);
}

// A scaled channel truncated towards zero and taken modulo 2^32, as a
// particle's packed colour has always been computed (huge values are first
// held to a range that the conversion can represent).
uint32_t TruncWrapped(float scaled)
{
    if (!(scaled == scaled))
        return 0;
    const float limit = 1e15f;
    const float held = scaled > limit ? limit : (scaled < -limit ? -limit : scaled);
    return static_cast<uint32_t>(static_cast<int64_t>(held));
}

// The start value of a quantity and its change per second that brings it to
// `end` at the end of the particle's life (none for a particle that dies in
// its first update anyway).
float DeltaOverLife(float end, float start, float lifetime)
{
    return lifetime > 0.0f ? (end - start) / lifetime : 0.0f;
}

} // namespace

ParticleEngine::ParticleEngine()
    : m_info(EmptyParticleInfo()), m_age(kStopped), m_residue(0), m_previousLocation(0, 0), m_location(0, 0),
      m_translation(0, 0), m_scale(1), m_count(0), m_renderOpacity(1)
{
    std::memset(static_cast<void*>(m_particles), 0, sizeof m_particles);
    EngineContext::particleEngine = engCreate();
}

ParticleEngine::~ParticleEngine()
{
    if (EngineContext::particleEngine)
        EngineContext::particleEngine->Release();
}

bool ParticleEngine::LoadInfo(const char* resourceName)
{
    pr::Animation* sprite = m_info.sprite;
    m_info = EmptyParticleInfo();
    bool loaded = false;
    ENG* engine = EngineContext::particleEngine;
    if (!resourceName)
        LOG(0) << "Particle system: no record name";
    else if (engine)
    {
        uint32_t size = 0;
        // A resource that cannot be loaded is logged by the engine core.
        if (void* bytes = engine->Resource_Load(resourceName, &size))
        {
            loaded = ReadParticleInfo(bytes, size, resourceName, m_info);
            engine->Resource_Free(bytes);
        }
    }
    m_info.sprite = sprite;
    m_residue = 0;
    m_translation = ph::Vector<float>(0, 0);
    m_scale = 1;
    m_count = 0;
    return loaded;
}

float ParticleEngine::Random(float min, float max) const
{
    ENG* engine = EngineContext::particleEngine;
    return engine ? engine->Random_Float(min, max) : min;
}

void ParticleEngine::Start()
{
    m_age = m_info.lifetime == kEndless ? kEndless : 0.0f;
}

void ParticleEngine::Update(float dt)
{
    if (!(dt >= 0.0f) || !std::isfinite(dt))
        dt = 0.0f;
    if (m_age >= 0.0f)
    {
        m_age += dt;
        if (m_info.lifetime <= m_age)
            m_age = kStopped;
    }
    UpdateParticles(dt);
    if (m_age != kStopped)
        Emit(dt);
    m_previousLocation = m_location;
}

void ParticleEngine::UpdateParticles(float dt)
{
    int i = 0;
    while (i < m_count)
    {
        Particle& p = m_particles[i];
        p.age += dt;
        if (p.lifetime <= p.age)
        {
            // The last live particle takes the slot, which is processed again.
            p = m_particles[--m_count];
            continue;
        }
        const float dx = p.position.x - m_location.x, dy = p.position.y - m_location.y;
        const float r = FastInverseSqrt(dx * dx + dy * dy);
        const float nx = dx * r, ny = dy * r;
        p.velocity.x += dt * (p.radialAccel * nx - p.tangentialAccel * ny);
        p.velocity.y += dt * (p.radialAccel * ny + p.tangentialAccel * nx) + dt * p.gravity;
        p.position.x += dt * p.velocity.x;
        p.position.y += dt * p.velocity.y;
        p.spin += dt * p.spinDelta;
        p.size += dt * p.sizeDelta;
        p.color.r += dt * p.colorDelta.r;
        p.color.g += dt * p.colorDelta.g;
        p.color.b += dt * p.colorDelta.b;
        p.color.a += dt * p.colorDelta.a;
        ++i;
    }
}

void ParticleEngine::Emit(float dt)
{
    const float need = dt * static_cast<float>(m_info.emission) + m_residue;
    float whole;
    if (std::isfinite(need))
    {
        whole = std::trunc(need);
        m_residue = need - whole;
    }
    else
    {
        // A step so long that the count overflows: fill what is free.
        whole = kMaxParticles;
        m_residue = 0;
    }
    for (float made = 0; made < whole && m_count < kMaxParticles; made += 1.0f)
        InitParticle(m_particles[m_count++]);
}

// The order of the random draws is part of the behaviour: a seeded generator
// gives the same particles every time.
void ParticleEngine::InitParticle(Particle& p)
{
    const ParticleInfo& in = m_info;
    p.age = 0;
    p.lifetime = Random(in.particleLifeMin, in.particleLifeMax);

    const float m = Random(0, 1);
    p.position.x = m_previousLocation.x + m * (m_location.x - m_previousLocation.x);
    p.position.y = m_previousLocation.y + m * (m_location.y - m_previousLocation.y);
    p.position.x += Random(-2, 2);
    p.position.y += Random(-2, 2);

    float angle = Random(0, in.spread) + in.direction - kHalfPi - in.spread / 2;
    if (in.relative)
        angle +=
            std::atan2(m_previousLocation.y - m_location.y, m_previousLocation.x - m_location.x) + kHalfPi;
    const float speed = Random(in.speedMin, in.speedMax);
    p.velocity.x = std::cos(angle) * speed;
    p.velocity.y = std::sin(angle) * speed;

    p.gravity = Random(in.gravityMin, in.gravityMax);
    p.radialAccel = Random(in.radialAccelMin, in.radialAccelMax);
    p.tangentialAccel = Random(in.tangentialAccelMin, in.tangentialAccelMax);

    p.size = Random(in.sizeStart, in.sizeStart + (in.sizeEnd - in.sizeStart) * in.sizeVar);
    p.sizeDelta = DeltaOverLife(in.sizeEnd, p.size, p.lifetime);
    p.spin = Random(in.spinStart, in.spinStart + (in.spinEnd - in.spinStart) * in.spinVar);
    p.spinDelta = DeltaOverLife(in.spinEnd, p.spin, p.lifetime);

    const ParticleColor& s = in.colorStart;
    const ParticleColor& e = in.colorEnd;
    p.color.r = Random(s.r, s.r + (e.r - s.r) * in.colorVar);
    p.color.g = Random(s.g, s.g + (e.g - s.g) * in.colorVar);
    p.color.b = Random(s.b, s.b + (e.b - s.b) * in.colorVar);
    p.color.a = Random(s.a, s.a + (e.a - s.a) * in.alphaVar);
    p.colorDelta.r = DeltaOverLife(e.r, p.color.r, p.lifetime);
    p.colorDelta.g = DeltaOverLife(e.g, p.color.g, p.lifetime);
    p.colorDelta.b = DeltaOverLife(e.b, p.color.b, p.lifetime);
    p.colorDelta.a = DeltaOverLife(e.a, p.color.a, p.lifetime);
}

uint32_t ParticleEngine::ToColor(float r, float g, float b, float a)
{
    // Not held per channel: a channel outside 0..1 carries into its neighbour,
    // as stored effects have always drawn.
    return TruncWrapped(b * 255.0f) + (TruncWrapped(g * 255.0f) << 8) + (TruncWrapped(r * 255.0f) << 16) +
           (TruncWrapped(a * 255.0f) << 24);
}

void ParticleEngine::Render()
{
    pr::Animation* sprite = m_info.sprite;
    if (!sprite || m_count == 0)
        return;
    const uint32_t saved = sprite->GetColor();
    // In the alpha-only mode the particle's alpha is drawn as it is: the
    // system's opacity does not dim it.
    const bool alphaOnly = m_info.colorStart.r < 0.0f;
    for (int i = 0; i < m_count; ++i)
    {
        const Particle& p = m_particles[i];
        uint32_t colour;
        if (alphaOnly)
            colour = (saved & 0x00FFFFFFu) | ToByte(p.color.a * 255.0f) << 24;
        else
            colour = (ToColor(p.color.r, p.color.g, p.color.b, p.color.a) & 0x00FFFFFFu) |
                     ToByte(m_renderOpacity * p.color.a * 255.0f) << 24;
        sprite->SetColor(colour);
        sprite->RenderEx(p.position.x * m_scale + m_translation.x, p.position.y * m_scale + m_translation.y,
                         p.spin * p.age, p.size * m_scale);
    }
    sprite->SetColor(saved);
}

void ParticleEngine::MoveTo(float x, float y, bool moveParticles)
{
    if (moveParticles)
    {
        const float dx = x - m_location.x, dy = y - m_location.y;
        for (int i = 0; i < m_count; ++i)
        {
            m_particles[i].position.x += dx;
            m_particles[i].position.y += dy;
        }
        m_previousLocation.x += dx;
        m_previousLocation.y += dy;
    }
    else
        m_previousLocation = m_age == kStopped ? ph::Vector<float>(x, y) : m_location;
    m_location = ph::Vector<float>(x, y);
}

} // namespace wf
