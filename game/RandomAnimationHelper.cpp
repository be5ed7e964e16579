#include "game/RandomAnimationHelper.h"

#include "foundation/Log.h"

#include <boost/random/lagged_fibonacci.hpp>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <utility>

namespace
{

bool LoopsForEver(const wf::Animator* animator)
{
    return (animator->GetMode() & wf::Animator::ModeLoop) != 0;
}

// A draw lands on the upper end only by rounding; the library then draws
// again, and so do we, a bounded number of times.
const int MaxRedraws = 64;

} // namespace

struct RandomAnimationHelper::Generator
{
    boost::random::lagged_fibonacci607 engine;
    float minimum;
    float maximum;

    // Uniform over [minimum, maximum): minimum + u * (maximum - minimum) in
    // float, for u from the engine in [0, 1), as the library's uniform real
    // distribution computes it. Unlike the library's, an empty interval gives
    // its one value instead of drawing for ever.
    float Draw(float lo, float hi)
    {
        if (!(lo < hi))
            return lo;
        // A range wider than the float range is drawn at half scale.
        if (hi / 2 - lo / 2 > FLT_MAX / 2)
            return 2 * Draw(lo / 2, hi / 2);
        for (int i = 0; i < MaxRedraws; ++i)
        {
            const float u = static_cast<float>(engine());
            const float result = u * (hi - lo) + lo;
            if (result < hi)
                return result;
        }
        return lo;
    }
};

RandomAnimationHelper::RandomAnimationHelper()
    : m_timeLeft(0), m_currentInterval(0), m_intervalMaximum(0), m_intervalMinimum(0), m_seed(0),
      m_waitToEnd(true)
{
    m_paused = true;
}

RandomAnimationHelper::~RandomAnimationHelper() {}

void RandomAnimationHelper::SetTargetAnimation(wf::Animator* animator)
{
    if (!animator)
    {
        LOG(1) << "RandomAnimationHelper: no animator; the trigger has no target now";
        m_target = nullptr;
        return;
    }
    m_waitToEnd = !LoopsForEver(animator);
    m_target = animator;
}

void RandomAnimationHelper::SetRandomSeed(int seed)
{
    m_seed = seed;
    RebuildGenerator();
}

void RandomAnimationHelper::SetIntervalDistribution(float minimum, float maximum)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum))
    {
        LOG(1) << "RandomAnimationHelper: an interval end that is not a finite number was refused";
        return;
    }
    if (minimum > maximum)
    {
        LOG(1) << "RandomAnimationHelper: the interval (" << minimum << ", " << maximum
               << ") runs backwards; its ends were swapped";
        std::swap(minimum, maximum);
    }
    m_intervalMinimum = minimum;
    m_intervalMaximum = maximum;
    RebuildGenerator();
    m_currentInterval = m_timeLeft = DrawInterval();
}

void RandomAnimationHelper::RebuildGenerator()
{
    // Seeded from one 32-bit value, as the library seeds that engine: the
    // same seed always restarts the same sequence.
    std::unique_ptr<Generator> generator(new Generator());
    generator->engine.seed(static_cast<uint32_t>(m_seed));
    generator->minimum = m_intervalMinimum;
    generator->maximum = m_intervalMaximum;
    m_generator = std::move(generator);
}

float RandomAnimationHelper::DrawInterval()
{
    // A trigger resumed before any interval or seed was given builds its
    // generator on the first draw.
    if (!m_generator)
        RebuildGenerator();
    return m_generator->Draw(m_generator->minimum, m_generator->maximum);
}

bool RandomAnimationHelper::Update(float dt)
{
    if (m_paused || !m_target)
        return true;
    // An animator pauses itself when a play ends: until then it is playing.
    if (m_waitToEnd && !m_target->IsPaused())
        return true;
    m_timeLeft -= dt;
    if (m_timeLeft > 0.0f)
        return true;
    m_currentInterval = m_timeLeft = DrawInterval();
    const ph::Pointer<wf::Animator> target(m_target);
    target->Play();
    return true;
}

RandomAnimationHelper* CreateRandomAnimationHelper(wf::Animator* animator)
{
    RandomAnimationHelper* trigger = new RandomAnimationHelper();
    if (animator)
        trigger->SetTargetAnimation(animator);
    else
        LOG(1) << "CreateRandomAnimationHelper: no animator; the trigger has no target";
    trigger->Autorelease();
    return trigger;
}
