/*
 * Exposes RandomAnimationHelper to Lua, with adapters that take script numbers as doubles and
 * convert them before calling the setters.
 */
#include "foundation/LuaApi.h"
#include "game/RandomAnimationHelper.h"
#include "game/ScriptRegistrations.h"

namespace
{

// A seed is only bits: a script number wraps into 32 bits.
void SetRandomSeed(RandomAnimationHelper* trigger, double seed)
{
    trigger->SetRandomSeed(static_cast<int>(ph::LuaNumberToDWORD(seed)));
}

void SetIntervalDistribution(RandomAnimationHelper* trigger, double minimum, double maximum)
{
    // A value beyond the float range, such as 1e39, becomes an infinity, which the setter refuses,
    // keeping the old interval.
    trigger->SetIntervalDistribution(ph::LuaNumberToFloat(minimum), ph::LuaNumberToFloat(maximum));
}

} // namespace

void RegisterRandomAnimationHelperLuaApi(lua_State* L)
{
    using namespace luabind;
    // No constructor is bound here; scripts get a trigger from CreateRandomAnimationHelper.
    module(L)[class_<RandomAnimationHelper, wf::Element>("RandomAnimationHelper")
                  .def("SetRandomSeed", &SetRandomSeed)
                  .def("SetIntervalDistribution", &SetIntervalDistribution)
                  .def("SetWaitAnimationToAnd", &RandomAnimationHelper::SetWaitAnimationToAnd)
                  .def("SetTargetAnimation", &RandomAnimationHelper::SetTargetAnimation),
              def("CreateRandomAnimationHelper", &CreateRandomAnimationHelper)];
}
