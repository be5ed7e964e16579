#pragma once
// A composition element that plays its composition-element children on one
// time line: it starts them together, runs them at a speed factor, ends or
// repeats after a duration, can wait before it starts, invokes an end action,
// clips its drawing to a rectangle, and links its children's transforms by
// name.
//
// A new sequence is paused and has no animation of its own; it ends after its
// duration only once one has been set, and by default removes itself then.
#include "foundation/Pointer.h"
#include "foundation/String.h"
#include "framework/scene/CompositionElement.h"
#include "framework/script/Invocation.h"
#include "render/RenderClipper.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace wf
{

class CompositionSequence : public CompositionElement, public pr::RenderClipper
{
public:
    enum
    {
        FlagSpeed = 0x01,
        FlagDuration = 0x02,
        FlagCyclic = 0x04,
        FlagDelayed = 0x08,
        FlagDestroysOnEnd = 0x10,
        FlagPaused = 0x20
    };

    typedef InvocationArg<CompositionSequence*> EndAction;

    CompositionSequence();
    ~CompositionSequence() override;

    bool Update(float dt) override;
    void Render(unsigned stamp) override;
    // Passed on to every sprite-element child.
    void SetBlendColor(uint32_t colour) override;
    void Rewind(bool toEnd) override;
    // The children are placed at the time measured from the moment the
    // sequence itself becomes visible, wrapped into the duration.
    void Rewind(float time) override;

    // Rewinds the children and runs the time line from its start.
    void Play();
    // As Play, after waiting the delay.
    void PlayAt(float delay);
    // Freezes the time line (the children included) until Resume.
    void Pause();
    // Goes on after a Pause; without one, the same as Play.
    void Resume();
    // Whether Pause froze the sequence; the tree's paused flag is another.
    bool IsPausedByPause() const { return (m_sequenceFlags & FlagPaused) != 0; }

    float GetDuration() const { return m_duration; }
    void SetDuration(float seconds);
    // No duration: the sequence never ends by itself.
    void SetZeroDuration();
    float GetSpeed() const { return m_speed; }
    void SetSpeed(float factor);
    bool IsCyclic() const { return (m_sequenceFlags & FlagCyclic) != 0; }
    void SetCyclic(bool cyclic) { SetSequenceFlag(FlagCyclic, cyclic); }
    bool DestroysOnEnd() const { return (m_sequenceFlags & FlagDestroysOnEnd) != 0; }
    void SetDestroysOnEnd(bool destroys) { SetSequenceFlag(FlagDestroysOnEnd, destroys); }
    float GetCurrentTime() const { return m_currentTime; }
    unsigned GetSequenceFlags() const { return m_sequenceFlags; }

    // The sequence holds a reference to the action; null clears it.
    void SetEndAction(EndAction* action);
    void ClearEndAction() { SetEndAction(nullptr); }
    EndAction* GetEndAction() const { return m_endAction.get(); }

    // Rewind with the argument on every direct child that is a composition
    // element; other children are skipped.
    void RewindChildren(bool toEnd);
    void RewindChildren(float time);

    // The first element of that name anywhere below the sequence, or null.
    Element* GetElementByName(const ph::string& name) const;

    // Queues a transform link between two direct children, made by
    // ResolveParentInformation.
    void RegisterParentInfo(const ph::string& childName, const ph::string& parentName);
    // Links each queued child to its parent when both are direct children,
    // then empties the queue.
    void ResolveParentInformation();
    size_t GetPendingLinkCount() const { return m_links.size(); }

    // Raises the animator durations of the composition-element children to
    // the sequence's own duration (never lowers them).
    void PropagateDuration();

private:
    void SetSequenceFlag(unsigned bit, bool on)
    {
        m_sequenceFlags = on ? (m_sequenceFlags | bit) : (m_sequenceFlags & ~bit);
    }
    // Calls f on every direct child of type T, front to back, each held while
    // f runs; the list may change under the walk.
    template <class T, class F> void ForEachChild(F f);
    // Handles the end of the time line; the update's result.
    bool OnEnd();
    void InvokeEndAction();
    // The update of an invisible sequence: its own animator alone.
    void UpdateOwnAnimatorOnly(float dt);

    unsigned m_sequenceFlags;
    std::vector<std::pair<ph::string, ph::string>> m_links;
    float m_duration;
    float m_currentTime;
    float m_speed;
    float m_delay;
    ph::Pointer<EndAction> m_endAction;
};

// A new sequence whose creation reference went to the current autorelease
// pool.
CompositionSequence* CreateCompositionSequence();

} // namespace wf
