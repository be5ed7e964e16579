#pragma once
// Replays a keyed animation again and again after random pauses. The trigger
// is an invisible element in the tree, so that the update pass drives it; each
// time its countdown runs out it draws the next pause uniformly from an
// interval and plays the animator from its start. By default it waits for the
// previous play to end before it counts down again.
//
// A new trigger is paused: it does nothing until a script resumes it.
#include "foundation/Pointer.h"
#include "framework/scene/Animator.h"
#include "framework/scene/Element.h"

#include <memory>

class RandomAnimationHelper : public wf::Element
{
public:
    RandomAnimationHelper();
    ~RandomAnimationHelper() override;

    // Always true: the trigger stays until it is destroyed.
    bool Update(float dt) override;

    // Waiting for the end is turned off for a looping animator, which never
    // ends. A null animator clears the target (logged).
    void SetTargetAnimation(wf::Animator* animator);
    void SetWaitAnimationToAnd(bool wait) { m_waitToEnd = wait; }
    // Restarts the generator's sequence; the countdown is left as it is.
    void SetRandomSeed(int seed);
    // Restarts the generator's sequence and draws the next pause at once.
    // Ends that are not finite numbers are refused, ends given the wrong way
    // round are swapped (both logged).
    void SetIntervalDistribution(float minimum, float maximum);
    void RebuildGenerator();

    float GetTimeLeft() const { return m_timeLeft; }
    float GetCurrentInterval() const { return m_currentInterval; }
    float GetIntervalMinimum() const { return m_intervalMinimum; }
    float GetIntervalMaximum() const { return m_intervalMaximum; }
    int GetRandomSeed() const { return m_seed; }
    bool GetWaitAnimationToEnd() const { return m_waitToEnd; }
    wf::Animator* GetTargetAnimation() const { return m_target.get(); }
    bool HasGenerator() const { return m_generator != nullptr; }

private:
    struct Generator;

    float DrawInterval();

    float m_timeLeft;
    float m_currentInterval;
    float m_intervalMaximum;
    float m_intervalMinimum;
    int m_seed;
    bool m_waitToEnd;
    ph::Pointer<wf::Animator> m_target;
    std::unique_ptr<Generator> m_generator;
};

// A new trigger for the animator, its creation reference in the current
// autorelease pool.
RandomAnimationHelper* CreateRandomAnimationHelper(wf::Animator* animator);
