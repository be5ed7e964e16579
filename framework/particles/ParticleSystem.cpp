#include "framework/particles/ParticleSystem.h"

#include "foundation/AffineTransform.h"
#include "foundation/Log.h"
#include "render/Animation.h"

#include <cmath>
#include <cstdlib>

namespace wf
{

namespace
{

const float kTwoPi = 6.28318530718f;

// One of the hundred grid steps of 0..0.99. The emitter shape draws from the
// C runtime's generator, not the engine core's, so that shapes do not shift
// the particles' own sequence of random numbers.
float GridStep()
{
    return static_cast<float>(std::rand() % 100) * 0.01f;
}

bool Finite(float a, float b)
{
    return std::isfinite(a) && std::isfinite(b);
}

} // namespace

ParticleSystem::ParticleSystem(pr::Animation* sprite, const char* infoName)
    : m_systemFlags(0), m_engine(new ParticleEngine()), m_sprite(sprite), m_emissionOffset(0, 0),
      m_elliptic(false)
{
    m_engine->SetSprite(sprite);
    m_engine->LoadInfo(infoName);
}

ParticleSystem::~ParticleSystem() {}

void ParticleSystem::Start()
{
    m_engine->Start();
    m_systemFlags |= FlagStarted;
    Go();
}

void ParticleSystem::Fire()
{
    Start();
}

bool ParticleSystem::Update(float dt)
{
    if (!(m_systemFlags & FlagStarted))
        // The first update only starts the emitter; it does not advance it.
        Start();
    else if (m_visible)
    {
        m_engine->Update(dt);
        if (m_systemFlags & FlagEmitterShape)
            NewEmissionOffset();
        if (m_engine->GetAge() == ParticleEngine::kStopped && m_engine->GetParticleCount() == 0)
            return false;
    }
    if (m_dead)
        return false;
    UpdateChildren(dt);
    return !m_dead;
}

// The offset is subtracted from the element's origin when drawing, so the
// emission point lands at origin + centre - (w u - w/2, h v - h/2): over the
// rectangle in steps of 1 %, or around the ellipse centred in it.
void ParticleSystem::NewEmissionOffset()
{
    const ph::Rect& r = m_emitterRect;
    const float w = r.GetWidth(), h = r.GetHeight();
    const float cx = r.GetX() + w / 2, cy = r.GetY() + h / 2;
    if (m_elliptic)
    {
        const float a = GridStep() * kTwoPi;
        m_emissionOffset = ph::Vector<float>(std::sin(a) * w / 2 - cx, std::cos(a) * h / 2 - cy);
    }
    else
    {
        const float u = GridStep();
        const float v = GridStep();
        m_emissionOffset = ph::Vector<float>(w * u - w / 2 - cx, h * v - h / 2 - cy);
    }
}

void ParticleSystem::RenderSelf()
{
    ph::Vector<float> origin;
    ph::TransformPoint(origin, ph::Vector<float>(0, 0), m_worldMatrix);
    // The world position is scaled by the element's own scale as well; the
    // content is laid out against this placement.
    const float s = GetScale();
    m_engine->MoveTo(s * (origin.x - m_emissionOffset.x), s * (origin.y - m_emissionOffset.y), false);
    if (m_engine->GetParticleCount() == 0)
        return;
    const float saved = m_engine->GetRenderOpacity();
    m_engine->SetRenderOpacity(GetWorldOpacity());
    m_engine->Render();
    m_engine->SetRenderOpacity(saved);
}

void ParticleSystem::MoveTo(float x, float y)
{
    if (!Finite(x, y))
    {
        LOG(0) << "ParticleSystem MoveTo: the point (" << x << ", " << y << ") is not finite";
        return;
    }
    m_engine->MoveTo(x, y, true);
}

void ParticleSystem::SetEmiterRect(const ph::Rect& rect, bool elliptic)
{
    if (!Finite(rect.GetX(), rect.GetY()) || !Finite(rect.GetWidth(), rect.GetHeight()))
    {
        LOG(0) << "ParticleSystem SetEmiterRect: the rectangle (" << rect.GetX() << ", " << rect.GetY()
               << ", " << rect.GetWidth() << ", " << rect.GetHeight() << ") is not finite";
        return;
    }
    m_emitterRect = rect;
    m_elliptic = elliptic;
    m_systemFlags |= FlagEmitterShape;
}

void ParticleSystem::SetEmiterRect(float x, float y, float w, float h, bool elliptic)
{
    SetEmiterRect(ph::Rect(x, y, w, h), elliptic);
}

ph::Rect ParticleSystem::GetEmiterRect() const
{
    return (m_systemFlags & FlagEmitterShape) ? m_emitterRect : ph::Rect();
}

} // namespace wf
