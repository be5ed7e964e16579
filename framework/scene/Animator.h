#pragma once
// Keyed animation of one element: its position x and y, angle, opacity and
// scale. An animator is a leaf of the scene tree added as a child of the
// element it drives; the tree updates it once per frame, and it writes the
// values of its key tracks into its parent through the parent's setters.
//
// A new animator is paused and has no keys; Play rewinds it to its start (or
// its end, when reversed) and lets it run.
#include "foundation/Pointer.h"
#include "foundation/Vector.h"
#include "framework/scene/Object.h"
#include "framework/script/Invocation.h"

#include <vector>

namespace wf
{

class Element;

enum AnimationTraceID
{
    TraceX = 1,
    TraceY = 2,
    TraceAngle = 3,
    TraceOpacity = 4,
    TraceScale = 5,
    TraceScaleX = 6,
    TraceScaleY = 7
};

struct AnimatorKey
{
    float time;
    float value;
};

// The keys of one animated property, kept sorted by time before they are read.
// The first and last key times are the range of the keys appended.
class AnimatorTrack
{
public:
    enum
    {
        FlagUnsorted = 1
    };

    AnimatorTrack();

    void SetKey(float time, float value);
    void Reserve(unsigned n) { m_keys.reserve(n); }
    void EraseAllKeys();
    void Shift(float dt);
    // Sorts the keys when some were appended since the last sort; keys with the
    // same time keep the order they were given in.
    void Sort();

    bool HasKeys() const { return m_count > 0; }
    // The value at time t; false for a track without keys.
    bool Evaluate(float t, float& value);
    // Evaluates and, when there is a value and a setter, hands it on.
    void Apply(float t);

    void SetCursorToFirst() { m_cursor = 0; }
    void SetCursorToLast() { m_cursor = m_count > 0 ? m_count - 1 : 0; }

    float GetFirstKeyTime() const { return m_firstKeyTime; }
    float GetLastKeyTime() const { return m_lastKeyTime; }
    unsigned GetKeyCount() const { return m_count; }
    const std::vector<AnimatorKey>& GetKeys() const { return m_keys; }

    void SetSetter(InvocationArg<float>* setter) { m_setter = setter; }
    InvocationArg<float>* GetSetter() const { return m_setter.get(); }

private:
    unsigned m_flags;
    float m_firstKeyTime;
    float m_lastKeyTime;
    unsigned m_count;
    unsigned m_cursor;
    std::vector<AnimatorKey> m_keys;
    ph::Pointer<InvocationArg<float>> m_setter;
};

class Animator : public Object
{
public:
    enum
    {
        ModeReverse = 1,
        ModeLoop = 4,
        ModePingPong = 8
    };
    enum
    {
        StartDelayed = 1,
        StartLifeTime = 2
    };
    enum
    {
        TrackCount = 7
    };

    Animator();
    ~Animator() override;

    bool Update(float dt) override;
    // Binds the tracks to the new parent's setters when it is an element.
    void OnAttached() override;

    // Keys for a trace outside TraceX..TraceScaleY are refused (logged).
    void SetKey(int trace, float time, float value);
    void reserve(int trace, unsigned n);
    void EraseAllKeys();
    void Shift(float dt);
    void SetMode(int mode) { m_mode = mode; }
    // The frame period becomes 1 / fps: 0 stops the stepping altogether.
    void setFPS(float fps);
    // May cut the time line short of the last key.
    void SetAnimationTime(float duration);
    void SetLifeTime(float from, float to);
    void Play();
    void PlayAt(float delay);
    void SetToStart();
    void SetToFinish();
    // Jumps to a time without changing the paused state.
    void SeekTo(float time);

    // One step of the time line by dt (nothing without a parent, nor before a
    // whole frame period has gathered).
    void Step(float dt);

    int GetMode() const { return m_mode; }
    float GetDuration() const { return m_duration; }
    float GetTime() const { return m_time; }
    float GetFramePeriod() const { return m_framePeriod; }
    float GetDelay() const { return m_delay; }
    bool HasLifeTime() const { return (m_startFlags & StartLifeTime) != 0; }
    bool IsStartDelayed() const { return (m_startFlags & StartDelayed) != 0; }
    float GetLifeFrom() const { return m_lifeFrom; }
    float GetLifeTo() const { return m_lifeTo; }
    // The track of a trace, or null for a number outside the traces.
    const AnimatorTrack* GetTrack(int trace) const;

    static bool IsValidTrace(int trace) { return trace >= TraceX && trace <= TraceScaleY; }

private:
    void ApplyAll(float t);
    void ApplyLifeTimeVisibility(float t);
    // The element the setters reach, when it is still this animator's parent.
    bool SettersAreLive() const;
    void ReleaseSetters();

    unsigned m_startFlags;
    float m_duration;
    float m_time;
    float m_accumulator;
    float m_framePeriod;
    float m_delay;
    float m_lifeFrom;
    float m_lifeTo;
    int m_mode;
    AnimatorTrack m_tracks[TrackCount];
    // The element the setters were bound to. Only ever compared with the
    // parent link: the setters hold the element by raw pointer, and the parent
    // link is the one that is cleared when the element goes away.
    Element* m_boundElement;
};

// A new animator whose creation reference went to the current autorelease
// pool.
Animator* CreateAnimator();

// Position keys along a cubic Bezier curve from start to end: n + 1 keys on
// the x and y traces, at times t * timeScale + timeOffset for t from 0 to 1.
void MakePositionKeysBySpline(Animator* animator, const ph::Vector<float>& start,
                              const ph::Vector<float>& control1, const ph::Vector<float>& end,
                              const ph::Vector<float>& control2, unsigned n, float timeScale,
                              float timeOffset);

} // namespace wf
