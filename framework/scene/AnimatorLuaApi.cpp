#include "framework/scene/AnimatorLuaApi.h"

#include "foundation/Log.h"
#include "foundation/LuaApi.h"
#include "framework/scene/Animator.h"

#include <limits>

namespace
{

using wf::Animator;

void SetFPS(Animator* a, double fps)
{
    a->setFPS(ph::LuaNumberToFloat(fps));
}

// A trace number from a script; the animator refuses one outside its traces.
int ToTrace(double value)
{
    if (value != value)
        return 0;
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

void SetKey(Animator* a, double trace, double time, double value)
{
    a->SetKey(ToTrace(trace), ph::LuaNumberToFloat(time), ph::LuaNumberToFloat(value));
}

void SetLifeTime(Animator* a, double from, double to)
{
    a->SetLifeTime(ph::LuaNumberToFloat(from), ph::LuaNumberToFloat(to));
}

void SetAnimationTime(Animator* a, double duration)
{
    a->SetAnimationTime(ph::LuaNumberToFloat(duration));
}

// A count from a script: a negative one (or one that is not a number) would
// turn into a huge unsigned value, so it becomes one the animator refuses.
unsigned ToCount(double value)
{
    if (!(value >= 0.0) || value > std::numeric_limits<unsigned>::max())
        return std::numeric_limits<unsigned>::max();
    return static_cast<unsigned>(value);
}

void Reserve(Animator* a, double trace, double n)
{
    a->reserve(ToTrace(trace), ToCount(n));
}

void PlayAt(Animator* a, double delay)
{
    a->PlayAt(ph::LuaNumberToFloat(delay));
}

void Shift(Animator* a, double dt)
{
    a->Shift(ph::LuaNumberToFloat(dt));
}

Animator* CreateAnimator()
{
    return wf::CreateAnimator();
}

void MakePositionKeysBySpline(Animator* animator, const ph::Vector<float>& start,
                              const ph::Vector<float>& control1, const ph::Vector<float>& end,
                              const ph::Vector<float>& control2, double n, double timeScale,
                              double timeOffset)
{
    // The steps are however many the script asks for; a negative count or
    // one that is not a number asks for none that could be made.
    if (!(n >= 0.0) || n > std::numeric_limits<unsigned>::max())
    {
        LOG(1) << "MakePositionKeysBySpline: " << n << " is not a number of steps; no keys were made";
        return;
    }
    wf::MakePositionKeysBySpline(animator, start, control1, end, control2, static_cast<unsigned>(n),
                                 ph::LuaNumberToFloat(timeScale), ph::LuaNumberToFloat(timeOffset));
}

} // namespace

void RegisterAnimatorLuaApi(lua_State* L)
{
    using namespace luabind;
    module(L)[class_<Animator, wf::Object, ph::Pointer<ph::RefCounter>>("Animator")
                  .def(constructor<>())
                  .def("setFPS", &SetFPS)
                  .def("SetMode", &Animator::SetMode)
                  .def("SetKey", &SetKey)
                  .def("Play", &Animator::Play)
                  .def("SetLifeTime", &SetLifeTime)
                  .def("SetAnimationTime", &SetAnimationTime)
                  .def("PlayAt", &PlayAt)
                  .def("SetToStart", &Animator::SetToStart)
                  .def("SetToFinish", &Animator::SetToFinish)
                  .def("Shift", &Shift)
                  .def("reserve", &Reserve)
                  .def("EraseAllKeys", &Animator::EraseAllKeys),
              def("CreateAnimator", &CreateAnimator),
              def("MakePositionKeysBySpline", &MakePositionKeysBySpline)];
}
