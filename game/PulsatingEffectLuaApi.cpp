#include "foundation/LuaApi.h"
#include "game/GUIEffect.h"
#include "game/ScriptRegistrations.h"

// Run by the binding library when a script constructs a pulsation (found by
// argument-dependent lookup): the creation reference goes to the current
// autorelease pool, so the script value's counted holder is the effect's one
// owner. An element's listener list or a running instance keeps the effect
// alive after the script value is collected.
inline void inject_backref(lua_State*, PulsatingEffect* effect, PulsatingEffect*)
{
    effect->Autorelease();
}

void RegisterPulsatingEffectLuaApi(lua_State* L)
{
    using namespace luabind;
    // The holder names the class itself: "BaseEffect" has no script base, so
    // the binding could not cast a counted holder of the root class down to
    // the effect.
    module(L)[class_<PulsatingEffect, GUIEffect, ph::Pointer<PulsatingEffect>>("PulsatingEffect")
                  .def(constructor<float, float, int, bool>())
                  .def("SetFading", &PulsatingEffect::SetFading)
                  .def("IsFading", &PulsatingEffect::IsFading)];
}
