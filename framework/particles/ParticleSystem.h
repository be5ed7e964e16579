#pragma once
// An element that emits, moves and draws particles with one sprite animation,
// with parameters from a particle record resource. It starts emitting at its
// first update, emits for the record's lifetime (or for ever) and, once its
// emitter has stopped and its last particle has died, leaves the tree by
// itself. An invisible system neither advances nor ends. Particles never take
// the mouse: the hit test is the plain element's.
//
// With an emitter shape set, each frame's emission point jumps to a random
// place on a 100-step grid over the rectangle (or 100 steps around the
// ellipse inside it).
#include "foundation/Pointer.h"
#include "foundation/Rect.h"
#include "framework/particles/ParticleSystemEngine.h"
#include "framework/scene/Element.h"

#include <memory>

namespace pr
{
class Animation;
}

namespace wf
{

class ParticleSystem : public Element
{
public:
    enum
    {
        FlagStarted = 1,
        FlagEmitterShape = 2
    };

    // Holds the sprite (null draws nothing) and loads the named record; one
    // that cannot be loaded or is malformed gives a system that emits nothing.
    ParticleSystem(pr::Animation* sprite, const char* infoName);
    ~ParticleSystem() override;

    bool Update(float dt) override;
    void RenderSelf() override;

    // Restarts the emitter (live particles stay) and unpauses the element.
    void Fire();
    // Moves the emitter and every live particle with it. Coordinates that are
    // not finite are refused with a log line.
    void MoveTo(float x, float y);
    // The emitter shape, in the element's coordinates; once set there is no
    // way back to a single point. A rectangle that is not finite is refused
    // with a log line.
    void SetEmiterRect(const ph::Rect& rect, bool elliptic);
    void SetEmiterRect(float x, float y, float w, float h, bool elliptic);
    // The shape's rectangle, or an empty one when none was set.
    ph::Rect GetEmiterRect() const;
    pr::Animation* GetParticleSprite() const { return m_sprite.get(); }

    bool IsElliptic() const { return m_elliptic; }
    unsigned GetSystemFlags() const { return m_systemFlags; }
    const ph::Vector<float>& GetEmissionOffset() const { return m_emissionOffset; }
    const ParticleEngine& GetEngine() const { return *m_engine; }

private:
    void Start();
    void NewEmissionOffset();

    unsigned m_systemFlags;
    std::unique_ptr<ParticleEngine> m_engine;
    ph::Pointer<pr::Animation> m_sprite;
    ph::Rect m_emitterRect;
    ph::Vector<float> m_emissionOffset;
    bool m_elliptic;
};

} // namespace wf
