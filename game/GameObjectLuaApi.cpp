/*
 * Gives Lua scripts the GameObject class: luabind binds some methods straight to the members and
 * others to small free functions that settle an overload or check a script's argument. Scripts
 * cannot construct an object themselves.
 */
#include "foundation/Log.h"
#include "foundation/LuaApi.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/scene/SpriteElement.h"
#include "game/EventDispatcher.h"
#include "game/GameObject.h"
#include "game/ScriptRegistrations.h"
#include "render/Animation.h"

#include <cmath>

namespace
{

constexpr char kNoConstructor[] = "GameObject has no constructor: use a game screen's CreateObject";

// The member is overloaded, so its plain address would be ambiguous; this wrapper and the next
// give the two forms names of their own.
wf::ParticleSystem* AddParticleSystemByTexture(GameObject* object, const ph::string& infoName,
                                               const ph::string& textureName, bool emitFromArea)
{
    return object->AddParticleSystem(infoName, textureName, emitFromArea);
}

wf::ParticleSystem* AddParticleSystemBySprite(GameObject* object, const ph::string& infoName,
                                              pr::Animation* sprite, bool emitFromArea)
{
    return object->AddParticleSystem(infoName, sprite, emitFromArea);
}

// Script numbers may be negative, fractional or not numbers at all: only a
// whole index of an existing system gives one, anything else nil.
wf::ParticleSystem* GetParticleSystemByIndex(const GameObject* object, double index)
{
    const double count = static_cast<double>(object->GetParticleSystemCount());
    // The negated range test also refuses NaN, which fails both comparisons. With 3 systems, 0, 1
    // and 2 pass, while -1, 3 and 1.5 do not. It must come before the cast, which is undefined for
    // NaN and negative values.
    if (!(index >= 0 && index < count) || std::floor(index) != index)
    {
        LOG(1) << "GameObject GetParticleSystemByIndex: " << object->GetName() << " has no particle system "
               << index << " (it has " << count << ")";
        return nullptr;
    }
    return object->GetParticleSystemByIndex(static_cast<size_t>(index));
}

// A copy: the script's rectangle does not depend on the object's life.
ph::Rect GetBounds(const GameObject* object)
{
    return object->GetBounds();
}

} // namespace

void RegisterGameObjectLuaApi(lua_State* L)
{
    using namespace luabind;
    // luabind picks between the two AddParticleSystem entries by argument type. AttachJumpTo and
    // ReplaceBy return nothing, so a refusal shows in the log alone.
    module(L)[class_<GameObject, bases<wf::SpriteElement, EventDispatcher>>("GameObject")
                  .def("__init", &ph::RefuseScriptConstruction<kNoConstructor>)
                  .def("AddListener", &GameObject::AddListener)
                  .def("AddParticleSystem", &AddParticleSystemByTexture)
                  .def("AddParticleSystem", &AddParticleSystemBySprite)
                  .def("GetParticleSystemByIndex", &GetParticleSystemByIndex)
                  .def("GetBounds", &GetBounds)
                  .def("SetCursorName", &GameObject::SetCursorName)
                  .def("AttachJumpTo", &GameObject::AttachJumpTo)
                  .def("ReplaceBy", &GameObject::ReplaceBy)];
}
