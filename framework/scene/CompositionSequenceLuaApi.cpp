/*
 * Exposes composition sequences to scripts. Calls that need no conversion are bound straight to
 * the class; those that take seconds or a factor pass through small wrappers, which narrow the
 * script's double to float in one shared helper before the method runs. Sequences are made by the
 * free function, as "__init" is bound to a refusal.
 */
#include "framework/scene/CompositionSequenceLuaApi.h"

#include "foundation/Log.h"
#include "foundation/LuaApi.h"
#include "framework/scene/CompositionSequence.h"
#include "framework/script/InvocationScript.h"

#include <cfloat>
#include <cmath>

namespace
{

using wf::CompositionSequence;

constexpr char kNoConstructor[] = "CompositionSequence has no constructor: use CreateCompositionSequence";

// Script numbers are doubles. One that is not a number would stall the time
// line for good (no comparison with it is ever true), so it is refused with a
// line; one beyond the float range becomes an infinity instead of an
// undefined conversion.
template <class F> void WithSeconds(double value, const char* what, F apply)
{
    // Returning before apply leaves the sequence as it was: a refused duration keeps the old one,
    // and its flag is not touched.
    if (std::isnan(value))
    {
        LOG(1) << "CompositionSequence: " << what << " that is not a number was ignored";
        return;
    }
    // The range is checked on the double, before narrowing: 0.5 passes as it is, 1e39 becomes
    // infinity and -1e39 minus infinity.
    apply(std::fabs(value) > FLT_MAX ? static_cast<float>(std::copysign(HUGE_VAL, value))
                                     : static_cast<float>(value));
}

void PlayAt(CompositionSequence* s, double delay)
{
    // The whole call is dropped for a refused delay, so the sequence is not started either.
    WithSeconds(delay, "a start delay", [s](float seconds) { s->PlayAt(seconds); });
}

void SetDuration(CompositionSequence* s, double duration)
{
    // An infinite duration is accepted: the current time does not grow past it, so such a sequence
    // does not end by itself.
    WithSeconds(duration, "a duration", [s](float seconds) { s->SetDuration(seconds); });
}

void SetSpeed(CompositionSequence* s, double speed)
{
    WithSeconds(speed, "a speed", [s](float factor) { s->SetSpeed(factor); });
}

// The overloads are told apart by the argument's script type: a boolean
// chooses the start or the end, a number a time.
void RewindToEnd(CompositionSequence* s, bool toEnd)
{
    s->Rewind(toEnd);
}

void RewindToTime(CompositionSequence* s, double time)
{
    // This overload also moves the sequence's own animator and current time, unlike the
    // children-only one below.
    WithSeconds(time, "a rewind time", [s](float seconds) { s->Rewind(seconds); });
}

void RewindChildrenToEnd(CompositionSequence* s, bool toEnd)
{
    s->RewindChildren(toEnd);
}

void RewindChildrenToTime(CompositionSequence* s, double time)
{
    // The time goes to the children as given: no wrapping into the duration and no life-time
    // offset, and the sequence's own current time stays.
    WithSeconds(time, "a rewind time", [s](float seconds) { s->RewindChildren(seconds); });
}

// Calls object[method](object, sequence); its errors are dropped. The sequence
// becomes the only holder of the new action.
void SetEndAction(CompositionSequence* sequence, const ph::string& method, const luabind::object& object)
{
    CompositionSequence::EndAction* action =
        new wf::ScriptNamedInvocationTargetArg<CompositionSequence*>(method, object);
    sequence->SetEndAction(action);
    // Must come after SetEndAction: until the sequence has taken its own reference, the creation
    // reference is the one that keeps the action alive.
    action->Release();
}

void AddElement(CompositionSequence* sequence, wf::CompositionElement* element)
{
    // Adding neither rewinds the child nor adjusts its animator. Play does the rewind and, when a
    // duration is set, first raises a shorter animator to it.
    sequence->Add(element);
}

CompositionSequence* CreateCompositionSequence()
{
    return wf::CreateCompositionSequence();
}

} // namespace

void RegisterCompositionSequenceLuaApi(lua_State* L)
{
    using namespace luabind;
    // Both bases are named so that a script can also pass a sequence where a clipper is expected.
    // The "duration" and "speed" properties share the checked setters, so plain assignment refuses
    // a NaN too. "IsPaused" reports only what Pause did: a new sequence answers false although its
    // tree flag is paused.
    module(L)[class_<CompositionSequence, bases<wf::CompositionElement, pr::RenderClipper>>(
                  "CompositionSequence")
                  .def("__init", &ph::RefuseScriptConstruction<kNoConstructor>)
                  .def("Play", &CompositionSequence::Play)
                  .def("PlayAt", &PlayAt)
                  .def("GetDuration", &CompositionSequence::GetDuration)
                  .def("SetDuration", &SetDuration)
                  .def("SetZeroDuration", &CompositionSequence::SetZeroDuration)
                  .property("duration", &CompositionSequence::GetDuration, &SetDuration)
                  .def("GetSpeed", &CompositionSequence::GetSpeed)
                  .def("SetSpeed", &SetSpeed)
                  .property("speed", &CompositionSequence::GetSpeed, &SetSpeed)
                  .def("IsCyclic", &CompositionSequence::IsCyclic)
                  .def("SetCyclic", &CompositionSequence::SetCyclic)
                  .property("cyclic", &CompositionSequence::IsCyclic, &CompositionSequence::SetCyclic)
                  .def("Rewind", &RewindToEnd)
                  .def("Rewind", &RewindToTime)
                  .def("RewindChildren", &RewindChildrenToEnd)
                  .def("RewindChildren", &RewindChildrenToTime)
                  .def("DestroysOnEnd", &CompositionSequence::DestroysOnEnd)
                  .def("SetDestroysOnEnd", &CompositionSequence::SetDestroysOnEnd)
                  .def("Pause", &CompositionSequence::Pause)
                  .def("Resume", &CompositionSequence::Resume)
                  .def("GetCurrentTime", &CompositionSequence::GetCurrentTime)
                  .def("SetEndAction", &SetEndAction)
                  .def("ClearEndAction", &CompositionSequence::ClearEndAction)
                  .def("GetElementByName", &CompositionSequence::GetElementByName)
                  .def("IsPaused", &CompositionSequence::IsPausedByPause)
                  .def("AddElement", &AddElement)
                  .def("RegisterParentInfo", &CompositionSequence::RegisterParentInfo)
                  .def("ResolveParentInformation", &CompositionSequence::ResolveParentInformation),
              def("CreateCompositionSequence", &CreateCompositionSequence)];
}
