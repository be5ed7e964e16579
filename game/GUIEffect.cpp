/*
 * Runs timed opacity and scale animations on GUI elements. An event dispatched on an element
 * reaches the effect's Invoke, which creates an instance, attaches it to the element, offers it to
 * the manager and starts it. Attach has to come before Start, because Start resets the target to
 * the base values that Attach recorded. The manager's Update then advances the instance until
 * Finish clears its running flag, by which the manager also refuses, skips and drops instances.
 */
#include "game/GUIEffect.h"

#include "foundation/EngineContext.h"
#include "foundation/Log.h"
#include "game/Event.h"
#include "game/EventDispatcher.h"
#include "game/MorvexGUIElement.h"

#include <cmath>
#include <cstdint>
#include <iomanip>

namespace
{

const char* const kDetachEvent = "NodeEvent.Detach";
const float kPi = 3.1415927f;

// "0x" and the object's address in upper-case hexadecimal, at least eight
// digits. The stream stays in hexadecimal for what follows on the line.
struct HexAddress
{
    const void* object;
};

std::ostream& operator<<(std::ostream& out, HexAddress address)
{
    return out << "0x" << std::hex << std::uppercase << std::setfill('0') << std::setw(8)
               << reinterpret_cast<uintptr_t>(address.object);
}

// An infinite duration would never be reached, and a not-a-number amplitude would spread into the
// element's scale, so such values become 0 here.
float FiniteOr0(float value, const char* what)
{
    if (std::isfinite(value))
        return value;
    LOG(1) << "GUIEffect: the " << what << " is not a finite number; 0 is used";
    return 0.0f;
}

} // namespace

// --- Effects

GUIEffect::GUIEffect(float duration, int repeatCount, bool looped)
    : m_suspendTarget(false), m_duration(FiniteOr0(duration, "duration")), m_repeatCount(repeatCount),
      m_looped(looped), m_id(EngineContext::effectIdCounter++)
{
    // The address leaves the stream in hexadecimal, so the id is printed that way too: 26 reads
    // 1A.
    LOG(4) << "+++++ GUIEffect[" << HexAddress{this} << "] created id: " << m_id;
}

GUIEffect::~GUIEffect()
{
    LOG(4) << "----- GUIEffect[" << HexAddress{this} << "] deleted id: " << m_id;
}

void GUIEffect::Invoke(Event* event)
{
    if (!event)
        return;
    // The cast gives null both for an event without an origin and for a dispatcher of another
    // kind.
    MorvexGUIElement* element = dynamic_cast<MorvexGUIElement*>(event->GetOrigin());
    if (!element)
        return;
    m_eventName = event->GetType();
    // Keeps the effect while its instance is set up, whatever the listener
    // list does meanwhile.
    const ph::Pointer<GUIEffect> keep(this);
    const ph::Pointer<GUIEffectInstance> instance(CreateInstance(), ph::Adopt);
    if (!instance)
        return;
    instance->SetEventName(m_eventName);
    if (instance->Attach(element))
    {
        CGUIEffectsManager::GetInstance()->AddInstance(m_id, instance.get());
        instance->Start();
    }
    // A refused instance is destroyed here, which finishes it.
}

FadeEffect::FadeEffect(float duration) : GUIEffect(duration, 1, false)
{
    LOG(4) << "+++++ FadeEffect[" << HexAddress{this} << "] created id: " << m_id;
}

FadeEffect::~FadeEffect()
{
    LOG(4) << "----- FadeEffect[" << HexAddress{this} << "] deleted id: " << m_id;
}

GUIEffectInstance* FadeEffect::CreateInstance()
{
    return new FadeEffectInstance(this);
}

FadeEffect* CreateFadeEffect(float duration)
{
    FadeEffect* effect = new FadeEffect(duration);
    // The creation reference goes to the autorelease pool, so a caller that keeps the effect
    // longer needs a reference of its own.
    effect->Autorelease();
    return effect;
}

PulsatingEffect::PulsatingEffect(float amplitude, float duration, int repeatCount, bool looped)
    : GUIEffect(duration, repeatCount, looped), m_amplitude(FiniteOr0(amplitude, "amplitude")), m_fading(true)
{
}

GUIEffectInstance* PulsatingEffect::CreateInstance()
{
    return new PulsatingEffectInstance(this);
}

// --- Instances

GUIEffectInstance::GUIEffectInstance(GUIEffect* effect)
    : m_duration(effect->GetDuration()), m_elapsed(0.0f), m_looped(effect->IsLooped()),
      m_repeatCount(effect->GetRepeatCount()), m_runCounter(0), m_suspendTarget(false), m_running(false),
      m_effect(effect)
{
}

GUIEffectInstance::~GUIEffectInstance()
{
    // Finish calls no virtual method of the instance, so it still works here, where the derived
    // part is already gone.
    Finish();
}

void GUIEffectInstance::Start()
{
    Reset();
    m_elapsed = 0.0f;
    // The first run is number 1; the shrinking of the pulses counts from there.
    ++m_runCounter;
    if (m_suspendTarget && m_target && !m_target->IsSuspended())
        m_target->SetSuspended(true);
    LOG(4) << "Effect started";
    m_running = true;
}

void GUIEffectInstance::Finish()
{
    if (!m_running)
        return;
    // Cleared before the target is touched, so that a nested call, or the destructor later,
    // returns at the check above.
    m_running = false;
    if (m_suspendTarget && m_target && m_target->IsSuspended())
        m_target->SetSuspended(false);
    // Makes Progress return 1, so the update that ends a fade still sets its exact final opacity
    // after this call.
    m_elapsed = m_duration;
    LOG(4) << "Effect finished";
    // The end of an effect on the detach event completes the element's
    // detach, which left the removal to its listeners.
    if (m_target && m_eventName == kDetachEvent)
    {
        // A second reference keeps the element alive until its Destroy has returned.
        const ph::Pointer<MorvexGUIElement> target = m_target;
        target->Destroy();
    }
}

float GUIEffectInstance::Progress() const
{
    // Avoids a division by zero. Otherwise the ratio is clamped: 3 seconds into a run of 2 give 1,
    // not 1.5.
    if (!(m_duration > 0.0f))
        return 1.0f;
    const float t = m_elapsed / m_duration;
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

FadeEffectInstance::FadeEffectInstance(FadeEffect* effect)
    : GUIEffectInstance(effect), m_baseOpacity(1.0f), m_fadeOut(effect->GetDuration() < 0.0f)
{
    // The base constructor copied the signed duration; a value of -2 becomes a fade-out over 2,
    // while 0 counts as a fade-in that is complete at its first update.
    m_duration = std::fabs(effect->GetDuration());
    m_repeatCount = 1;
    m_looped = false;
    m_suspendTarget = true;
    LOG(4) << "FadeInEffectInstance created";
}

bool FadeEffectInstance::Attach(MorvexGUIElement* target)
{
    m_target = target;
    // The opacity at this moment becomes the reference: a fade-in ends at it and a fade-out starts
    // from it.
    if (target)
        m_baseOpacity = target->GetOpacity();
    return true;
}

void FadeEffectInstance::Reset()
{
    if (m_target)
        m_target->SetOpacity(m_baseOpacity);
}

void FadeEffectInstance::Update(float dt)
{
    m_elapsed += dt;
    if (m_duration <= m_elapsed || !(m_duration > 0.0f))
        Finish();
    // Read after a possible Finish. With a base opacity of 0.8 and a duration of -2, an elapsed
    // time of 0.5 gives t = 0.25 and an opacity of 0.8 * 0.75 = 0.6.
    const float t = Progress();
    if (m_target)
        m_target->SetOpacity(m_fadeOut ? m_baseOpacity * (1.0f - t) : m_baseOpacity * t);
}

PulsatingEffectInstance::PulsatingEffectInstance(PulsatingEffect* effect)
    : GUIEffectInstance(effect), m_baseScaleX(1.0f), m_baseScaleY(1.0f), m_amplitude(effect->GetAmplitude()),
      m_fading(effect->IsFading())
{
}

bool PulsatingEffectInstance::Attach(MorvexGUIElement* target)
{
    m_target = target;
    if (target)
    {
        m_baseScaleX = target->GetScaleX();
        m_baseScaleY = target->GetScaleY();
    }
    return true;
}

void PulsatingEffectInstance::Reset()
{
    if (m_target)
        m_target->SetScaleVector(ph::Vector<float>(m_baseScaleX, m_baseScaleY));
}

void PulsatingEffectInstance::Update(float dt)
{
    m_elapsed += dt;
    // A run without length (a zero or negative duration) ends at once, also
    // when looped: it would otherwise restart in every frame at the base scale.
    if (!(m_duration > 0.0f))
    {
        Finish();
        Reset();
        return;
    }
    if (m_duration <= m_elapsed)
    {
        // With a repeat count of 3, runs 1 and 2 restart (3 - 1 and 3 - 2 are above 0) and run 3
        // finishes. A looped effect reports -1 as its count, so the looped flag has to be tested
        // by itself.
        if (m_looped || m_repeatCount - m_runCounter > 0)
        {
            Reset();
            ++m_runCounter;
            // Time beyond the end of the run is dropped, not carried into the next one.
            m_elapsed = 0.0f;
        }
        else
            Finish();
    }
    float a = m_amplitude;
    // A repeat count below 1 runs once, as a count of 1 does.
    if (!m_looped && m_fading)
    {
        const int runs = m_repeatCount > 1 ? m_repeatCount : 1;
        // An amplitude of 0.2 over 4 runs gives 0.2, 0.15, 0.1 and 0.05; the lower limit of 1 on
        // the runs keeps the divisor above zero.
        a = m_amplitude - m_amplitude * static_cast<float>(m_runCounter - 1) / static_cast<float>(runs);
    }
    // One full sine per run: the factor is 1 + a at a quarter of the duration and back at 1 at the
    // end, where Finish has set the elapsed time to the duration.
    const float angle = 2.0f * kPi * m_elapsed / m_duration;
    const float s = std::sin(angle);
    if (m_target)
        m_target->SetScaleVector(
            ph::Vector<float>((1.0f + s * a) * m_baseScaleX, (1.0f + s * a) * m_baseScaleY));
}

// --- Manager

CGUIEffectsManager* CGUIEffectsManager::GetInstance()
{
    static CGUIEffectsManager manager;
    return &manager;
}

void CGUIEffectsManager::AddInstance(int effectId, GUIEffectInstance* instance)
{
    if (!instance)
        return;
    // A new id gets an empty slot here, which passes both checks below.
    ph::Pointer<GUIEffectInstance>& slot = m_instancesById[effectId];
    if (slot && slot->IsRunning())
        return;
    // The finished predecessor leaves the vector while the slot still names it; after the
    // assignment below it could no longer be found.
    if (slot)
        for (auto it = m_instances.begin(); it != m_instances.end(); ++it)
            if (it->get() == slot.get())
            {
                m_instances.erase(it);
                break;
            }
    slot = instance;
    m_instances.push_back(ph::Pointer<GUIEffectInstance>(instance));
}

bool CGUIEffectsManager::Update(float dt)
{
    // A copy: an instance's update may start or add others.
    const std::vector<ph::Pointer<GUIEffectInstance>> instances = m_instances;
    // An instance added during this loop is not in the copy, so its first step comes with the next
    // update.
    for (const ph::Pointer<GUIEffectInstance>& instance : instances)
    {
        if (!instance->IsRunning())
            continue;
        MorvexGUIElement* target = instance->GetTarget();
        if (target && target->IsDead())
            instance->Finish();
        else
            instance->Update(dt);
    }
    // Finished instances would otherwise keep their elements alive for the
    // rest of the run, and refuse every later start of their effects.
    for (auto it = m_instancesById.begin(); it != m_instancesById.end();)
        it = it->second->IsRunning() ? std::next(it) : m_instancesById.erase(it);
    std::vector<ph::Pointer<GUIEffectInstance>> running;
    for (const ph::Pointer<GUIEffectInstance>& instance : m_instances)
        if (instance->IsRunning())
            running.push_back(instance);
    // The old list is released only on return, when both containers already have their final
    // content.
    m_instances.swap(running);
    return true;
}

void CGUIEffectsManager::Clear()
{
    // The local vector holds the instances until the end of the call, so their destructors find
    // the manager already empty.
    std::vector<ph::Pointer<GUIEffectInstance>> instances;
    instances.swap(m_instances);
    m_instancesById.clear();
}

GUIEffectInstance* CGUIEffectsManager::GetInstanceById(int effectId) const
{
    // The result is not retained for the caller, and is null once the manager has dropped the
    // instance.
    const auto found = m_instancesById.find(effectId);
    return found == m_instancesById.end() ? nullptr : found->second.get();
}
