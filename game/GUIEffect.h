#pragma once
// GUI effects: small timed animations of a game GUI element (a fade of its
// opacity, a pulsation of its scale). An effect is a reusable description and
// an event listener: each time its event is dispatched on an element, it makes
// a running instance bound to that element and hands it to the effects
// manager, whose per-frame update advances it.
#include "foundation/Pointer.h"
#include "foundation/String.h"
#include "framework/scene/Element.h"
#include "framework/script/Invocation.h"

#include <map>
#include <vector>

class Event;
class MorvexGUIElement;
class GUIEffectInstance;

class GUIEffect : public wf::InvocationArg<Event*>
{
public:
    // A duration that is not a finite number is logged and taken as 0 (a run
    // that ends at its first update).
    GUIEffect(float duration, int repeatCount, bool looped);
    ~GUIEffect() override;

    bool IsSuspendTarget() const { return m_suspendTarget; }
    // Signed: a fade's sign chooses its direction.
    float GetDuration() const { return m_duration; }
    bool IsLooped() const { return m_looped; }
    // -1 when looped.
    int GetRepeatCount() const { return m_looped ? -1 : m_repeatCount; }
    int GetId() const { return m_id; }
    // The type of the event that last started the effect.
    const ph::string& GetEventName() const { return m_eventName; }

    // Starts a new instance on the element the event was dispatched on; an
    // event from anything else runs nothing.
    void Invoke(Event* event) override;
    // A new instance of this effect with its creation reference.
    virtual GUIEffectInstance* CreateInstance() = 0;

protected:
    bool m_suspendTarget;
    float m_duration;
    int m_repeatCount;
    bool m_looped;
    int m_id;
    ph::string m_eventName;
};

// Fades the element's opacity in over the duration, or out over the absolute
// value of a negative duration.
class FadeEffect : public GUIEffect
{
public:
    explicit FadeEffect(float duration);
    ~FadeEffect() override;
    GUIEffectInstance* CreateInstance() override;
};

// Autoreleased.
FadeEffect* CreateFadeEffect(float duration);

// Pulses the element's scale by (1 + amplitude * sin) over each run; when
// fading (and not looped) the pulses shrink linearly from run to run.
class PulsatingEffect : public GUIEffect
{
public:
    // An amplitude that is not a finite number is logged and taken as 0.
    PulsatingEffect(float amplitude, float duration, int repeatCount, bool looped);

    float GetAmplitude() const { return m_amplitude; }
    void SetFading(bool fading) { m_fading = fading; }
    bool IsFading() const { return m_fading; }
    GUIEffectInstance* CreateInstance() override;

private:
    float m_amplitude;
    bool m_fading;
};

// One run of an effect on one element. Holds its element and its effect.
class GUIEffectInstance : public ph::RefCounter
{
public:
    explicit GUIEffectInstance(GUIEffect* effect);
    // Finishes a running instance.
    ~GUIEffectInstance() override;

    virtual void Reset() = 0;
    virtual void Update(float dt) = 0;
    // Holds the target and remembers what the effect changes of it.
    virtual bool Attach(MorvexGUIElement* target) = 0;

    // Resets the target, counts a run, suspends the target when the kind does
    // so, and runs.
    void Start();
    // Ends the run: unsuspends the target and stops. An instance started by
    // "NodeEvent.Detach" then takes its element out of the tree, completing
    // the element's detach. Nothing happens when the instance is not running.
    void Finish();

    bool IsRunning() const { return m_running; }
    float GetElapsed() const { return m_elapsed; }
    int GetRunCounter() const { return m_runCounter; }
    MorvexGUIElement* GetTarget() const { return m_target.get(); }
    GUIEffect* GetEffect() const { return m_effect.get(); }
    void SetEventName(const ph::string& name) { m_eventName = name; }

protected:
    // Elapsed over duration in [0, 1]; a run without length is complete.
    float Progress() const;

    float m_duration;
    float m_elapsed;
    bool m_looped;
    int m_repeatCount;
    int m_runCounter;
    bool m_suspendTarget;
    bool m_running;
    ph::Pointer<MorvexGUIElement> m_target;
    ph::Pointer<GUIEffect> m_effect;
    ph::string m_eventName;
};

class FadeEffectInstance : public GUIEffectInstance
{
public:
    explicit FadeEffectInstance(FadeEffect* effect);
    void Reset() override;
    void Update(float dt) override;
    bool Attach(MorvexGUIElement* target) override;

private:
    float m_baseOpacity;
    bool m_fadeOut;
};

class PulsatingEffectInstance : public GUIEffectInstance
{
public:
    explicit PulsatingEffectInstance(PulsatingEffect* effect);
    void Reset() override;
    void Update(float dt) override;
    bool Attach(MorvexGUIElement* target) override;

private:
    float m_baseScaleX;
    float m_baseScaleY;
    float m_amplitude;
    bool m_fading;
};

// The process-wide keeper of running effect instances, at most one per effect
// id at a time. The game application calls Update with the frame's time step
// and Clear at shutdown.
class CGUIEffectsManager : public wf::Element
{
public:
    static CGUIEffectsManager* GetInstance();

    // Keeps the instance under the effect id, unless an instance kept under
    // that id still runs (the new one is then refused).
    void AddInstance(int effectId, GUIEffectInstance* instance);
    // Advances every running instance in the order they were added, finishes
    // those whose element has died, then lets go of finished instances (and
    // with them of their elements and effects). Always true.
    bool Update(float dt) override;
    // Lets go of every instance without finishing it.
    void Clear();

    size_t GetInstanceCount() const { return m_instances.size(); }
    GUIEffectInstance* GetInstanceById(int effectId) const;

private:
    std::vector<ph::Pointer<GUIEffectInstance>> m_instances;
    std::map<int, ph::Pointer<GUIEffectInstance>> m_instancesById;
};
