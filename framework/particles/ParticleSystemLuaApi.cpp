#include "framework/particles/ParticleSystemLuaApi.h"

#include "foundation/LuaApi.h"
#include "framework/particles/ParticleSystem.h"
#include "render/Animation.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{

using wf::ParticleSystem;

// Script numbers are doubles; one that no float can hold arrives as NaN, for
// the system to refuse with the rest of the values that are not finite.
float ToFloat(double value)
{
    return std::fabs(value) <= std::numeric_limits<float>::max() ? static_cast<float>(value)
                                                                 : std::numeric_limits<float>::quiet_NaN();
}

void MoveTo(ParticleSystem* system, double x, double y)
{
    system->MoveTo(ToFloat(x), ToFloat(y));
}

void SetEmiterRectFromNumbers(ParticleSystem* system, double x, double y, double w, double h, bool elliptic)
{
    system->SetEmiterRect(ToFloat(x), ToFloat(y), ToFloat(w), ToFloat(h), elliptic);
}

void SetEmiterRect(ParticleSystem* system, const ph::Rect& rect, bool elliptic)
{
    system->SetEmiterRect(rect, elliptic);
}

// The creation reference goes to the current pool: the script attaches the
// system to the tree before the pool ends.
ParticleSystem* CreateParticleSystem(const std::string& infoName, pr::Animation* sprite)
{
    return ph::AutoreleaseNew(new ParticleSystem(sprite, infoName.c_str()));
}

} // namespace

void RegisterParticleSystemLuaApi(lua_State* L)
{
    using namespace luabind;
    module(L)[class_<ParticleSystem, wf::Element>("ParticleSystem")
                  .def("MoveTo", &MoveTo)
                  .def("SetEmiterRect", &SetEmiterRect)
                  .def("SetEmiterRect", &SetEmiterRectFromNumbers)
                  .def("GetEmiterRect", &ParticleSystem::GetEmiterRect)
                  .def("GetParticleSprite", &ParticleSystem::GetParticleSprite)
                  .def("Fire", &ParticleSystem::Fire),
              def("CreateParticleSystem", &CreateParticleSystem)];
}
