/*
 * Gives a sprite element an animator of its own and moves both along the time line. The
 * constructor adopts the animator's creation reference and then adds it as a child, so the member
 * and the child list each hold one.
 */
#include "framework/scene/CompositionElement.h"

#include "render/Animation.h"

namespace wf
{

CompositionElement::CompositionElement(pr::Animation* animation)
    : m_animator(ph::Pointer<Animator>(new Animator(), ph::Adopt))
{
    if (animation)
        SetAnimation(animation);
    Add(m_animator.get());
    SetIgnoresMouse(true);
}

CompositionElement::~CompositionElement() {}

void CompositionElement::ShowFirstFrame()
{
    if (m_animation && m_animation->GetFrames() > 1)
        m_animation->SetFrame(0);
}

void CompositionElement::Rewind(bool toEnd)
{
    // Held for the call: the animator's setters run element code.
    const ph::Pointer<Animator> animator = m_animator;
    if (toEnd)
    {
        animator->SetToFinish();
        animator->Go();
        return;
    }
    ShowFirstFrame();
    animator->SetToStart();
    animator->Go();
}

void CompositionElement::Rewind(float time)
{
    // Only a time of exactly 0 resets the frame: Rewind(0.5f) seeks the animator and leaves the
    // animation's frame alone.
    if (time == 0.0f)
        ShowFirstFrame();
    const ph::Pointer<Animator> animator = m_animator;
    animator->SeekTo(time);
}

CompositionElement* CreateCompositionElement(const ph::string& textureName)
{
    const ph::Pointer<pr::Animation> animation(new pr::Animation(textureName), ph::Adopt);
    CompositionElement* element = new CompositionElement(animation.get());
    element->Autorelease();
    return element;
}

} // namespace wf
