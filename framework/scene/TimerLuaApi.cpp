#include "framework/scene/TimerLuaApi.h"

#include "foundation/Log.h"
#include "foundation/LuaApi.h"
#include "framework/scene/Timer.h"
#include "framework/script/InvocationScript.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

namespace
{

// A delay or period given by a script, kept as given. Zero or below is due at
// the next update, and a cyclic timer then fires once per update; the value
// still reads back as the script wrote it. A value that is not a number never
// comes due, which is reported: the script computed something wrong.
float ScriptTimeToFire(double seconds, const char* caller)
{
    if (std::isnan(seconds))
    {
        LOG(1) << caller << ": the time to fire is not a number; the timer will not fire";
        return std::numeric_limits<float>::quiet_NaN();
    }
    if (seconds > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (seconds < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(seconds);
}

void SetTimeToFire(wf::Timer* timer, double seconds)
{
    timer->SetTimeToFire(ScriptTimeToFire(seconds, "SetTimeToFire"));
}

void SetTimeToFireProperty(wf::Timer* timer, double seconds)
{
    timer->SetTimeToFire(ScriptTimeToFire(seconds, "timeToFire"));
}

// The timer takes its own reference to the new invocation, and its creation
// reference goes to the current pool: the script must attach it before the
// pool ends.
template <class I> wf::Timer* NewTimer(I* invocation, double delay, const char* caller)
{
    const ph::Pointer<I> held(invocation, ph::Adopt);
    return ph::AutoreleaseNew(new wf::Timer(held.get(), ScriptTimeToFire(delay, caller)));
}

typedef wf::Timer* Echo;

wf::Timer* TimerOnName(double delay, const std::string& name)
{
    return NewTimer(new wf::ScriptNamedInvocation(name), delay, "CreateTimer");
}

wf::Timer* TimerOnMethod(double delay, const std::string& method, const luabind::object& object)
{
    return NewTimer(new wf::ScriptNamedInvocationTarget(method, object), delay, "CreateTimer");
}

wf::Timer* TimerOnFunction(double delay, const luabind::object& function)
{
    return NewTimer(new wf::ScriptInvocation(function), delay, "CreateTimer");
}

wf::Timer* TimerOnFunctionTarget(double delay, const luabind::object& function, const luabind::object& target)
{
    return NewTimer(new wf::ScriptInvocationTarget(function, target), delay, "CreateTimer");
}

wf::Timer* EchoTimerOnName(double delay, const std::string& name)
{
    return NewTimer(new wf::ScriptNamedInvocationArg<Echo>(name), delay, "CreateEchoTimer");
}

wf::Timer* EchoTimerOnMethod(double delay, const std::string& method, const luabind::object& object)
{
    return NewTimer(new wf::ScriptNamedInvocationTargetArg<Echo>(method, object), delay, "CreateEchoTimer");
}

wf::Timer* EchoTimerOnFunction(double delay, const luabind::object& function)
{
    return NewTimer(new wf::ScriptInvocationArg<Echo>(function), delay, "CreateEchoTimer");
}

wf::Timer* EchoTimerOnFunctionTarget(double delay, const luabind::object& function,
                                     const luabind::object& target)
{
    return NewTimer(new wf::ScriptInvocationTargetArg<Echo>(function, target), delay, "CreateEchoTimer");
}

} // namespace

// A string argument picks the by-name forms: the binding library ranks a
// string parameter above a parameter that takes any value.
void RegisterTimerLuaApi(lua_State* L)
{
    using namespace luabind;
    module(
        L)[class_<wf::Timer, wf::Object>("Timer")
               .def("SetTimeToFire", &SetTimeToFire)
               .def("GetTimeToFire", &wf::Timer::GetTimeToFire)
               .property("timeToFire", &wf::Timer::GetTimeToFire, &SetTimeToFireProperty)
               .property("cyclic", &wf::Timer::IsCyclic, &wf::Timer::SetCyclic),
           def("CreateTimer", &TimerOnName), def("CreateTimer", &TimerOnMethod),
           def("CreateTimer", &TimerOnFunction), def("CreateTimer", &TimerOnFunctionTarget),
           def("CreateEchoTimer", &EchoTimerOnName), def("CreateEchoTimer", &EchoTimerOnMethod),
           def("CreateEchoTimer", &EchoTimerOnFunction), def("CreateEchoTimer", &EchoTimerOnFunctionTarget)];
}
