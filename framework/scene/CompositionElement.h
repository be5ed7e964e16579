#pragma once
// A sprite element that carries its own animator, so that scripts can move,
// turn, fade and scale it by keys. The animator is a child of the element (the
// tree updates it and its tracks drive this element) and is also held here, so
// that it stays reachable after a script has taken it out of the tree.
#include "foundation/Pointer.h"
#include "framework/scene/Animator.h"
#include "framework/scene/SpriteElement.h"

namespace pr
{
class Animation;
}

namespace wf
{

class CompositionElement : public SpriteElement
{
public:
    // On the animation, which may be null; the element ignores the mouse.
    explicit CompositionElement(pr::Animation* animation = nullptr);
    ~CompositionElement() override;

    // To the end of the animator's time line (toEnd) or to its start, and
    // lets the animator run. Going to the start also shows the first frame of
    // a multi-frame animation.
    virtual void Rewind(bool toEnd);
    // Jumps the animator to the time without changing whether it runs; time 0
    // also shows the first frame of a multi-frame animation.
    virtual void Rewind(float time);

    Animator* GetEffector() const { return m_animator.get(); }

protected:
    // Shows frame 0 of an animation that has more than one.
    void ShowFirstFrame();

    ph::Pointer<Animator> m_animator;
};

// A new composition element on a new animation made from the texture name; the
// element keeps the animation, and its creation reference went to the current
// autorelease pool.
CompositionElement* CreateCompositionElement(const ph::string& textureName);

} // namespace wf
