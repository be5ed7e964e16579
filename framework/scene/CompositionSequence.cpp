#include "framework/scene/CompositionSequence.h"

#include "foundation/EngineContext.h"
#include "foundation/Rect.h"
#include "render/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace wf
{

namespace
{

// Above this many periods the time is wrapped by division: subtracting one
// period at a time would take too long, or for ever once t - d == t in float.
const int MaxWrapSteps = 10000;

// The time taken into (0, duration] by whole periods, as a time line that
// wraps on each period's end sees it. Without a positive duration there is no
// period to wrap by, and the time line is at its start.
float WrapIntoDuration(float t, float duration)
{
    if (!(duration > 0.0f))
        return 0.0f;
    if (std::isinf(t))
        return duration;
    for (int i = 0; i < MaxWrapSteps && t > duration; ++i)
        t -= duration;
    if (t > duration)
    {
        const double rest = std::fmod(static_cast<double>(t), static_cast<double>(duration));
        t = rest > 0.0 ? static_cast<float>(rest) : duration;
    }
    return t;
}

// The context this frame draws to, or null before the first frame.
pr::RenderContext* CurrentRenderContext()
{
    return EngineContext::currentRenderContext ? EngineContext::currentRenderContext
                                               : EngineContext::defaultRenderContext;
}

} // namespace

CompositionSequence::CompositionSequence()
    : CompositionElement(nullptr), m_sequenceFlags(FlagDestroysOnEnd), m_duration(1.0f), m_currentTime(0),
      m_speed(1.0f), m_delay(0)
{
    m_paused = true;
}

CompositionSequence::~CompositionSequence() {}

template <class T, class F> void CompositionSequence::ForEachChild(F f)
{
    ChildWalk walk(*this);
    const size_t count = m_children.size();
    for (size_t i = 0; i < count && i < m_children.size(); ++i)
    {
        T* child = dynamic_cast<T*>(m_children[i].get());
        if (!child || child->IsDead())
            continue;
        const ph::Pointer<T> guard(child);
        f(*child);
    }
}

bool CompositionSequence::Update(float dt)
{
    if (m_dead)
        return false;
    // The end action, a child or an animator setter may drop the last other
    // reference to the sequence.
    const ph::Pointer<CompositionSequence> keepSelf(this);

    if (m_sequenceFlags & FlagDelayed)
    {
        m_delay -= dt;
        if (m_delay > 0.0f)
            return true;
        m_sequenceFlags &= ~FlagDelayed;
    }
    if (m_sequenceFlags & FlagPaused)
        return true;
    if (m_sequenceFlags & FlagSpeed)
        dt = dt * m_speed;
    if (!m_visible)
    {
        // Only the own animator moves, so that a life-time window can show the
        // sequence again; the children wait for it.
        UpdateOwnAnimatorOnly(dt);
        return !m_dead;
    }
    if (m_sequenceFlags & FlagDuration)
    {
        m_currentTime += dt;
        // The children are not advanced in the frame that reaches the end:
        // their animators, raised to this duration, never run past it.
        if (m_currentTime > m_duration)
            return OnEnd();
    }
    return SpriteElement::Update(dt);
}

void CompositionSequence::UpdateOwnAnimatorOnly(float dt)
{
    const ph::Pointer<Animator> animator = m_animator;
    // Called directly, not through the tree's pass: a paused animator (as a
    // new one is, and "Play" leaves it) advances too, so that its life-time
    // window can show the sequence. One taken out of the sequence is left
    // alone.
    if (animator->Parent() != this || animator->IsDead())
        return;
    if (!animator->Update(dt))
        Remove(animator.get());
}

bool CompositionSequence::OnEnd()
{
    if (m_sequenceFlags & FlagCyclic)
    {
        RewindChildren(0.0f);
        m_currentTime = 0;
        Go();
        return !m_dead;
    }
    if (m_sequenceFlags & FlagDestroysOnEnd)
    {
        InvokeEndAction();
        return false;
    }
    Stop();
    InvokeEndAction();
    return !m_dead;
}

void CompositionSequence::InvokeEndAction()
{
    // Held for the call: the action may clear or replace itself.
    const ph::Pointer<EndAction> action = m_endAction;
    if (action)
        action->Invoke(this);
}

void CompositionSequence::Render(unsigned stamp)
{
    // Clip rectangles do not nest: an inner clipped sequence leaves the rest of
    // an outer one unclipped.
    pr::RenderContext* context = IsClipping() ? CurrentRenderContext() : nullptr;
    if (context)
        context->SetClipRect(ph::Rect_t<int>(m_x, m_y, m_width, m_height));
    SpriteElement::Render(stamp);
    if (context)
        context->ResetClipRect();
}

void CompositionSequence::SetBlendColor(uint32_t colour)
{
    SpriteElement::SetBlendColor(colour);
    ForEachChild<SpriteElement>([colour](SpriteElement& child) { child.SetBlendColor(colour); });
}

void CompositionSequence::Rewind(bool toEnd)
{
    CompositionElement::Rewind(toEnd);
    RewindChildren(toEnd);
    m_currentTime = toEnd ? m_duration : 0.0f;
}

void CompositionSequence::Rewind(float time)
{
    CompositionElement::Rewind(time);
    float t = time;
    if (m_animator->HasLifeTime())
        t -= m_animator->GetLifeFrom();
    t = std::max(t, 0.0f);
    if (m_sequenceFlags & FlagDuration)
        t = WrapIntoDuration(t, m_duration);
    m_currentTime = t;
    RewindChildren(t);
}

void CompositionSequence::RewindChildren(bool toEnd)
{
    ForEachChild<CompositionElement>([toEnd](CompositionElement& child) { child.Rewind(toEnd); });
}

void CompositionSequence::RewindChildren(float time)
{
    ForEachChild<CompositionElement>([time](CompositionElement& child) { child.Rewind(time); });
}

void CompositionSequence::PropagateDuration()
{
    if (!(m_sequenceFlags & FlagDuration))
        return;
    const float duration = m_duration;
    ForEachChild<CompositionElement>(
        [duration](CompositionElement& child)
        {
            Animator* animator = child.GetEffector();
            if (animator->GetDuration() < duration)
                animator->SetAnimationTime(duration);
        });
}

void CompositionSequence::Play()
{
    PropagateDuration();
    Rewind(0.0f);
    Go();
}

void CompositionSequence::PlayAt(float delay)
{
    m_sequenceFlags |= FlagDelayed;
    m_delay = delay;
    Play();
}

void CompositionSequence::Pause()
{
    m_sequenceFlags |= FlagPaused;
}

void CompositionSequence::Resume()
{
    if (m_sequenceFlags & FlagPaused)
    {
        m_sequenceFlags &= ~FlagPaused;
        return;
    }
    Play();
}

void CompositionSequence::SetDuration(float seconds)
{
    m_duration = seconds;
    m_sequenceFlags |= FlagDuration;
}

void CompositionSequence::SetZeroDuration()
{
    m_sequenceFlags &= ~FlagDuration;
    m_duration = 0;
}

void CompositionSequence::SetSpeed(float factor)
{
    if (factor == m_speed)
        return;
    m_speed = factor;
    m_sequenceFlags |= FlagSpeed;
}

void CompositionSequence::SetEndAction(EndAction* action)
{
    m_endAction = action;
}

Element* CompositionSequence::GetElementByName(const ph::string& name) const
{
    return dynamic_cast<Element*>(GetChildByName(name, true));
}

void CompositionSequence::RegisterParentInfo(const ph::string& childName, const ph::string& parentName)
{
    m_links.emplace_back(childName, parentName);
}

void CompositionSequence::ResolveParentInformation()
{
    SortChildrenIfNeeded();
    std::vector<std::pair<ph::string, ph::string>> links;
    links.swap(m_links);
    for (const std::pair<ph::string, ph::string>& link : links)
    {
        Element* child = dynamic_cast<Element*>(GetChildByName(link.first, false));
        Element* parent = dynamic_cast<Element*>(GetChildByName(link.second, false));
        if (child && parent)
            child->LinkTo(parent);
    }
}

CompositionSequence* CreateCompositionSequence()
{
    CompositionSequence* sequence = new CompositionSequence();
    sequence->Autorelease();
    return sequence;
}

} // namespace wf
