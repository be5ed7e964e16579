/*
 * Plays keyed animation on the parent element. Keys go into one track per trace, each update
 * advances the time line, and each track turns the current time into a value that its setter
 * writes into the parent. The tracks are bound to a parent when the animator is attached, and
 * nothing is written once that parent link no longer matches. SetToStart and SetToFinish both stop
 * the animator, so Play and the looping branches of Step call Go after them.
 */
#include "framework/scene/Animator.h"

#include "foundation/Log.h"
#include "framework/scene/CompositeObject.h"
#include "framework/scene/Element.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace wf
{

namespace
{

// Far more keys than any animation uses; a larger request is a script's
// mistake (a negative count turned unsigned) and would exhaust the memory.
const unsigned MaxReservedKeys = 1u << 20;

// The setter of each trace, in trace order.
typedef void (Element::*ElementSetter)(float);
// Entry i serves trace i + 1, because OnAttached binds m_tracks[i] with it and SetKey stores into
// m_tracks[trace - 1]. The order must therefore follow AnimationTraceID.
const ElementSetter TraceSetters[Animator::TrackCount] = {
    &Element::SetX,     &Element::SetY,      &Element::SetAngle,  &Element::SetOpacity,
    &Element::SetScale, &Element::SetScaleX, &Element::SetScaleY,
};

// How many times `duration` is taken off `t` (> duration > 0) until the rest
// is no longer above the duration, and that rest. Small counts subtract one
// period at a time, as the time line always has; a count too large for that
// (a huge time over a tiny duration would never end, since t - d == t in
// float) is divided out instead.
float WrapTime(float t, float duration, double& wraps)
{
    // The ceiling minus one makes an exact multiple end on the duration and not on 0: t = 2 over 1
    // gives one wrap and a rest of 1, while t = 2.5 gives two wraps and a rest of 0.5.
    const double count = std::ceil(static_cast<double>(t) / duration) - 1.0;
    if (count < 10000.0)
    {
        wraps = 0;
        while (t > duration)
        {
            t -= duration;
            wraps += 1;
        }
        return t;
    }
    wraps = count;
    double rest = static_cast<double>(t) - count * duration;
    // Rounding in the product can push the rest just outside the range, so it is put back on the
    // duration.
    if (!(rest > 0.0) || rest > duration)
        rest = duration;
    return static_cast<float>(rest);
}

} // namespace

// ---------------------------------------------------------------------------

AnimatorTrack::AnimatorTrack()
    : m_flags(0), m_firstKeyTime(FLT_MAX), m_lastKeyTime(0), m_count(0), m_cursor(0)
{
}

// Keys may come in any order: they are appended unsorted and only flagged, and the sort waits
// until Play or Evaluate needs it. The key time range is kept up to date here, so it is right even
// before sorting.
void AnimatorTrack::SetKey(float time, float value)
{
    m_lastKeyTime = std::max(m_lastKeyTime, time);
    m_firstKeyTime = std::min(m_firstKeyTime, time);
    m_keys.push_back(AnimatorKey{time, value});
    ++m_count;
    m_flags |= FlagUnsorted;
}

void AnimatorTrack::EraseAllKeys()
{
    m_keys.clear();
    m_firstKeyTime = FLT_MAX;
    m_lastKeyTime = 0;
    m_count = 0;
    m_cursor = 0;
    m_flags &= ~FlagUnsorted;
}

// Moving every key by the same amount keeps their order, so no new sort is flagged. An empty track
// returns early to keep its FLT_MAX and 0 starting range, which the next SetKey narrows from.
void AnimatorTrack::Shift(float dt)
{
    if (m_count == 0)
        return;
    for (AnimatorKey& key : m_keys)
        key.time += dt;
    m_firstKeyTime += dt;
    m_lastKeyTime += dt;
}

void AnimatorTrack::Sort()
{
    if (!(m_flags & FlagUnsorted))
        return;
    // Stable, so that keys sharing one time keep the order they were given in:
    // they make a jump from the first value to the last.
    std::stable_sort(m_keys.begin(), m_keys.end(),
                     [](const AnimatorKey& a, const AnimatorKey& b) { return a.time < b.time; });
    m_flags &= ~FlagUnsorted;
}

// Outside the key range the nearest end value is held; inside it the value is interpolated
// linearly between two neighbours. The cursor remembers the last interval, so playback in small
// steps, forward or backward, moves it only a little.
bool AnimatorTrack::Evaluate(float t, float& value)
{
    if (m_count == 0)
        return false;
    // Keys appended after the last Play (or before any) are sorted first: the
    // cursor walk below relies on ascending times.
    Sort();
    if (t >= m_lastKeyTime)
    {
        m_cursor = m_count - 1;
        value = m_keys[m_cursor].value;
        return true;
    }
    // Written as a negation so that a time that is not a number also ends here, on the first key.
    if (!(t > m_firstKeyTime))
    {
        m_cursor = 0;
        value = m_keys[0].value;
        return true;
    }

    // The cursor moves on past a key whose time equals t: for distinct times
    // the value is the same either way, and among keys sharing that time the
    // last one given wins.
    unsigned c = std::min(m_cursor, m_count - 1);
    // First back to a key not later than t, then forward over keys that t has reached. Either loop
    // may do nothing, and together they work from any cursor position, such as after a seek.
    while (c > 0 && m_keys[c].time > t)
        --c;
    while (c + 1 < m_count && m_keys[c + 1].time <= t)
        ++c;
    m_cursor = c;
    // Keeps the read of the following key inside the list when the cursor stands on the last one.
    if (c + 1 >= m_count)
    {
        value = m_keys[c].value;
        return true;
    }
    const AnimatorKey& k0 = m_keys[c];
    const AnimatorKey& k1 = m_keys[c + 1];
    const float span = k1.time - k0.time;
    // Two keys at one time would divide by zero below.
    if (!(span > 0.0f))
    {
        value = k1.value;
        return true;
    }
    // With keys (0, 10) and (2, 30), t = 0.5 gives f = 0.25 and a value of 15.
    const float f = (t - k0.time) / span;
    value = k0.value + f * (k1.value - k0.value);
    return true;
}

void AnimatorTrack::Apply(float t)
{
    // Left unset on purpose: it is read only after Evaluate returned true, which the order of the
    // condition ensures.
    float value;
    if (Evaluate(t, value) && m_setter)
        m_setter->Invoke(value);
}

// ---------------------------------------------------------------------------

Animator::Animator()
    : m_startFlags(0), m_duration(0), m_time(0), m_accumulator(0), m_framePeriod(0), m_delay(0),
      m_lifeFrom(0), m_lifeTo(0), m_mode(0), m_boundElement(nullptr)
{
    m_paused = true;
    m_visible = false;
}

Animator::~Animator() {}

const AnimatorTrack* Animator::GetTrack(int trace) const
{
    return IsValidTrace(trace) ? &m_tracks[trace - 1] : nullptr;
}

void Animator::SetKey(int trace, float time, float value)
{
    if (!IsValidTrace(trace))
    {
        LOG(1) << "Animator: trace " << trace << " is not one of 1 to 7; the key was ignored";
        return;
    }
    // A time that is not a number would break the ordering the sort depends on, and an infinite
    // one would stretch the duration without end.
    if (!std::isfinite(time) || !std::isfinite(value))
    {
        LOG(1) << "Animator: a key whose time or value is not a finite number was ignored";
        return;
    }
    m_tracks[trace - 1].SetKey(time, value);
    // The duration only grows here, so a key added after SetAnimationTime cut the time line can
    // lengthen it again.
    m_duration = std::max(m_duration, time);
}

void Animator::reserve(int trace, unsigned n)
{
    if (!IsValidTrace(trace))
    {
        LOG(1) << "Animator: trace " << trace << " is not one of 1 to 7; nothing was reserved";
        return;
    }
    if (n > MaxReservedKeys)
    {
        LOG(1) << "Animator: room for " << n << " keys is more than a track takes; nothing was reserved";
        return;
    }
    m_tracks[trace - 1].Reserve(n);
}

// Empties the tracks only. The duration, current time, mode and setters stay as they were.
void Animator::EraseAllKeys()
{
    for (AnimatorTrack& track : m_tracks)
        track.EraseAllKeys();
}

void Animator::Shift(float dt)
{
    if (!std::isfinite(dt))
    {
        LOG(1) << "Animator: a shift that is not a finite number was ignored";
        return;
    }
    for (AnimatorTrack& track : m_tracks)
        track.Shift(dt);
    m_duration += dt;
}

void Animator::setFPS(float fps)
{
    if (std::isnan(fps))
    {
        LOG(1) << "Animator: a frame rate that is not a number was ignored";
        return;
    }
    // An infinite period is never reached by the accumulator in Step, which is how 0 stops the
    // stepping. At 25 the period is 0.04; the constructor's period of 0 lets each update through.
    m_framePeriod = fps == 0.0f ? std::numeric_limits<float>::infinity() : 1.0f / fps;
}

void Animator::SetAnimationTime(float duration)
{
    if (std::isnan(duration))
    {
        LOG(1) << "Animator: an animation time that is not a number was ignored";
        return;
    }
    m_duration = duration;
}

void Animator::SetLifeTime(float from, float to)
{
    if (std::isnan(from) || std::isnan(to))
    {
        LOG(1) << "Animator: a life time that is not a number was ignored";
        return;
    }
    m_startFlags |= StartLifeTime;
    m_lifeFrom = from;
    m_lifeTo = to;
    // Lengthens the time line if needed, so that it can reach the end of the life time.
    m_duration = std::max(m_duration, to);
}

bool Animator::SettersAreLive() const
{
    // Removing the animator clears m_parent, so this turns false at once, although the tracks
    // still hold setters for the old element.
    return m_boundElement && m_parent && static_cast<CompositeObject*>(m_boundElement) == m_parent;
}

void Animator::ApplyAll(float t)
{
    for (AnimatorTrack& track : m_tracks)
    {
        // Checked before every track: a setter may run code that takes this
        // animator out of its element.
        if (!SettersAreLive())
            return;
        track.Apply(t);
    }
}

// Both ends count as inside: with a life time of 1 to 3 the parent is shown at 1 and at 3 and
// hidden at 0.5. This overwrites whatever visibility the parent was given elsewhere.
void Animator::ApplyLifeTimeVisibility(float t)
{
    if (HasLifeTime() && m_parent)
        m_parent->SetVisible(m_lifeFrom <= t && t <= m_lifeTo);
}

void Animator::SetToStart()
{
    for (AnimatorTrack& track : m_tracks)
    {
        if (!track.HasKeys())
            continue;
        track.SetCursorToFirst();
        // A first key at 2 is applied at 2, so its value shows from the start; a first key at -1
        // is evaluated at 0 instead, where the time line begins.
        if (SettersAreLive())
            track.Apply(std::max(track.GetFirstKeyTime(), 0.0f));
    }
    m_time = 0;
    m_accumulator = 0;
    Stop();
    ApplyLifeTimeVisibility(0.0f);
}

void Animator::SetToFinish()
{
    for (AnimatorTrack& track : m_tracks)
    {
        if (!track.HasKeys())
            continue;
        track.SetCursorToLast();
        // When the duration was cut to 2 and the last key lies at 5, the track ends on its
        // interpolated value at 2.
        if (SettersAreLive())
            track.Apply(std::min(m_duration, track.GetLastKeyTime()));
    }
    m_time = m_duration;
    m_accumulator = 0;
    Stop();
    ApplyLifeTimeVisibility(m_time);
}

// Without a parent this does nothing, so an animator has to be attached before it is played.
void Animator::Play()
{
    if (!m_parent)
        return;
    for (AnimatorTrack& track : m_tracks)
        track.Sort();
    if (m_mode & ModeReverse)
        SetToFinish();
    else
        SetToStart();
    Go();
}

void Animator::PlayAt(float delay)
{
    if (std::isnan(delay))
    {
        LOG(1) << "Animator: a start delay that is not a number was ignored";
        return;
    }
    // Play leaves this flag alone. The starting values are therefore applied right away, and
    // Update then holds the time line until the delay has run out.
    m_startFlags |= StartDelayed;
    m_delay = delay;
    Play();
}

void Animator::SeekTo(float t)
{
    // Negative times and those that are not a number both become 0.
    if (!(t > 0.0f))
        t = 0.0f;
    if (std::isinf(t))
        t = m_duration > 0.0f ? m_duration : 0.0f;
    double wraps = 0;
    if ((m_mode & ModeLoop) && m_duration > 0.0f)
    {
        if (t > m_duration)
            t = WrapTime(t, m_duration, wraps);
    }
    else if ((m_mode & ModePingPong) && m_duration > 0.0f)
    {
        if (t > m_duration)
        {
            t = WrapTime(t, m_duration, wraps);
            // An odd number of wraps flips the direction and an even number keeps it: over a
            // duration of 2, a time of 5 wraps twice and leaves t = 1 with the direction
            // unchanged.
            const int reverse = (m_mode & ModeReverse) ^ (std::fmod(wraps, 2.0) != 0.0 ? ModeReverse : 0);
            m_mode = ModePingPong | reverse;
        }
    }
    else
    {
        t = std::min(t, m_duration);
    }

    for (AnimatorTrack& track : m_tracks)
    {
        if (!track.HasKeys() || !SettersAreLive())
            continue;
        // Each track is held within its own keys, while m_time below takes the unclamped t.
        track.Apply(std::min(std::max(t, track.GetFirstKeyTime()), track.GetLastKeyTime()));
    }
    m_time = t;
    m_accumulator = 0;
    ApplyLifeTimeVisibility(t);
}

void Animator::Step(float dt)
{
    if (!m_parent)
        return;
    m_accumulator += dt;
    if (m_accumulator < m_framePeriod)
        return;
    // All the gathered time is used, not just one period: with a period of 0.1 and updates of
    // 0.06, the first adds nothing and the second advances by 0.12.
    const float advance = m_accumulator;
    m_accumulator = 0;

    if (!(m_mode & ModeReverse))
    {
        m_time += advance;
        if (m_time <= m_duration)
            ApplyAll(m_time);
        else if (m_mode & ModePingPong)
        {
            // Turns round at the end. SetToFinish puts the time exactly on the duration, so the
            // overshoot is dropped: 1.05 over a duration of 1 continues backward from 1.
            m_mode = ModeReverse | ModePingPong;
            SetToFinish();
            Go();
        }
        else if (m_mode & ModeLoop)
        {
            SetToStart();
            Go();
        }
        else
            SetToFinish();
        return;
    }

    // The mirror of the forward case: running below 0 is the end here, and a loop starts again
    // from the finish.
    m_time -= advance;
    if (m_time >= 0.0f)
        ApplyAll(m_time);
    else if (m_mode & ModePingPong)
    {
        m_mode = ModePingPong;
        SetToStart();
        Go();
    }
    else if (m_mode & ModeLoop)
    {
        SetToFinish();
        Go();
    }
    else
        SetToStart();
}

// The result tells the parent's update pass whether to keep this child; false has it removed.
bool Animator::Update(float dt)
{
    if (m_startFlags & StartDelayed)
    {
        // The update that ends the delay passes its whole dt on to Step. With 0.1 left and updates
        // of 0.06, the second one starts the time line and advances it by 0.06.
        m_delay -= dt;
        if (m_delay > 0.0f)
            return true;
        m_startFlags &= ~StartDelayed;
    }
    Step(dt);
    if (HasLifeTime())
        ApplyLifeTimeVisibility(m_time);
    return !m_dead;
}

void Animator::ReleaseSetters()
{
    for (AnimatorTrack& track : m_tracks)
        track.SetSetter(nullptr);
    m_boundElement = nullptr;
}

// Runs on each attachment, since setters made for an earlier element must not be reused. A parent
// that is not an Element leaves the tracks without setters, so playing only moves the time.
void Animator::OnAttached()
{
    Element* element = dynamic_cast<Element*>(m_parent);
    if (!element)
    {
        ReleaseSetters();
        return;
    }
    // Made here with their creation reference adopted by the track, so that
    // attaching needs no autorelease pool.
    for (int i = 0; i < TrackCount; ++i)
    {
        const ph::Pointer<InvocationArg<float>> setter(
            new InvocationImplArg<Element, float>(element, TraceSetters[i]), ph::Adopt);
        m_tracks[i].SetSetter(setter.get());
    }
    m_boundElement = element;
}

// ---------------------------------------------------------------------------

Animator* CreateAnimator()
{
    Animator* animator = new Animator();
    animator->Autorelease();
    return animator;
}

namespace
{

bool IsFinitePoint(const ph::Vector<float>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

// Note the argument order: the end point comes before the second control point. The keys are added
// to those already on the x and y traces.
void MakePositionKeysBySpline(Animator* animator, const ph::Vector<float>& start,
                              const ph::Vector<float>& control1, const ph::Vector<float>& end,
                              const ph::Vector<float>& control2, unsigned n, float timeScale,
                              float timeOffset)
{
    if (!animator)
    {
        LOG(1) << "MakePositionKeysBySpline: no animator; no keys were made";
        return;
    }
    if (!IsFinitePoint(start) || !IsFinitePoint(control1) || !IsFinitePoint(end) ||
        !IsFinitePoint(control2) || !std::isfinite(timeScale) || !std::isfinite(timeOffset))
    {
        LOG(1) << "MakePositionKeysBySpline: a point or time that is not a finite number; no keys were made";
        return;
    }
    const ph::Vector<float>& p0 = start;
    const ph::Vector<float>& p1 = control1;
    const ph::Vector<float>& p2 = control2;
    const ph::Vector<float>& p3 = end;
    // With n = 0 the loop still runs once and makes a single key at the start point.
    const float step = n > 0 ? 1.0f / static_cast<float>(n) : 0.0f;
    float t = 0.0f;
    // Counted wider than n, so that the largest count ends too.
    for (uint64_t i = 0; i <= n; ++i)
    {
        const float time = t * timeScale + timeOffset;
        const float u = 1.0f - t;
        // The four weights add up to 1. For n = 2 the middle key has t = 0.5 and weights 0.125,
        // 0.375, 0.375 and 0.125; a time scale of 4 and an offset of 1 place it at 3.
        const float b0 = static_cast<float>(std::pow(u, 3));
        const float b1 = 3.0f * t * u * u;
        const float b2 = 3.0f * t * t * u;
        const float b3 = static_cast<float>(std::pow(t, 3));
        animator->SetKey(TraceX, time, b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x);
        animator->SetKey(TraceY, time, b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y);
        t += step;
    }
}

} // namespace wf
