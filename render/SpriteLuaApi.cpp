/*
 * Binds sprites and animations to Lua through luabind. Small adapters convert colours to and from
 * hex text, guard against a missing texture and hand new animations to scripts as counted
 * pointers. Registration makes sure the RefCounter base is known, then adds Sprite, Animation and
 * the factory functions in that order. No constructors are bound, so these scripts make animations
 * through the factories.
 */
#include "render/SpriteLuaApi.h"

#include "foundation/EngineContext.h"
#include "foundation/Log.h"
#include "foundation/LuaApi.h"
#include "foundation/StringHelpers.h"
#include "render/Animation.h"
#include "render/ResourceCache.h"
#include "render/Texture.h"

#include <luabind/detail/class_registry.hpp>

namespace
{

// Lets scripts assign colours as hex text; the parsed number goes to all four corners.
void SetColorText(pr::Sprite* sprite, const ph::string& text)
{
    sprite->SetColor(ph::ParseHex(text));
}

ph::string GetColorText(const pr::Sprite* sprite)
{
    return ph::FormatHex(sprite->GetColor());
}

void GenerateAlphaTestCache(pr::Sprite* sprite, unsigned n)
{
    // A sprite without a texture is silently skipped.
    if (sprite->GetTexture())
        sprite->GetTexture()->GenerateAlphaTestCache(n);
}

ph::Pointer<pr::Animation> CreateAnimationByTextureName(const ph::string& name)
{
    // Adopt takes over the creation reference instead of adding one, so no pool is involved and
    // the animation lives as long as its counted holders.
    return ph::Pointer<pr::Animation>(new pr::Animation(name), ph::Adopt);
}

// The creation reference goes to the current pool, as with every factory; the
// script value holds a counted reference of its own, so an animation kept only
// in a variable outlives the pool instead of dangling.
ph::Pointer<pr::Animation> CreateAnimation(const ph::string& name, float x, float y, float width,
                                           float height, int frames, float fps)
{
    // Without a cache, or when the texture cannot be loaded, the animation is still created, with
    // a null texture.
    pr::Texture* texture =
        EngineContext::resourceCache ? EngineContext::resourceCache->GetTexture(name) : nullptr;
    pr::Animation* animation = new pr::Animation(frames, fps, texture, x, y, width, height);
    // Takes the second reference before the creation one is given to the pool, so the object has
    // an owner throughout.
    ph::Pointer<pr::Animation> held(animation);
    ph::AutoreleaseNew(animation);
    return held;
}

// "Sprite" derives from "RefCounter", which the object registration provides;
// without it the binding library could not record the base.
void EnsureRefCounterClass(lua_State* L)
{
    // The lookup is by C++ type, so a RefCounter registered earlier, with its methods, is kept and
    // not registered twice.
    if (luabind::detail::class_registry::get_registry(L)->find_class(typeid(ph::RefCounter)))
        return;
    LOG(1) << "RefCounter is not registered before Sprite: registering it bare";
    // Bare means a name and no methods: enough to serve as a base, but scripts gain nothing
    // callable from it.
    luabind::module(L)[luabind::class_<ph::RefCounter>("RefCounter")];
}

} // namespace

void RegisterSpriteLuaApi(lua_State* L)
{
    using namespace luabind;
    using pr::Animation;
    using pr::Sprite;
    // Must come before the module call below, which names RefCounter as the base of Sprite.
    EnsureRefCounterClass(L);
    // Animation lists Sprite as its base, so the Sprite methods work on it as well. SetTextureRect
    // is bound on Animation alone. Reading "color" yields a number while assigning it takes hex
    // text; GetColorStr gives the text form.
    module(L)[class_<Sprite, ph::RefCounter>("Sprite")
                  .def("SetHotSpot", &Sprite::SetHotSpot)
                  .def("SetBlendMode", &Sprite::SetBlendMode)
                  .def("GetWidth", &Sprite::GetWidth)
                  .def("GetHeight", &Sprite::GetHeight)
                  .def("GetHotX", &Sprite::GetHotX)
                  .def("GetHotY", &Sprite::GetHotY)
                  .def("GetColor", &Sprite::GetColor)
                  .def("SetColor", &SetColorText)
                  .property("color", &Sprite::GetColor, &SetColorText)
                  .def("GetColorStr", &GetColorText)
                  .def("generateAlphaTestCache", &GenerateAlphaTestCache),
              class_<Animation, Sprite>("Animation")
                  .def("Play", &Animation::Play)
                  .def("Stop", &Animation::Stop)
                  .def("Resume", &Animation::Resume)
                  .def("IsPlaying", &Animation::IsPlaying)
                  .def("GetMode", &Animation::GetMode)
                  .def("SetMode", &Animation::SetMode)
                  .property("mode", &Animation::GetMode, &Animation::SetMode)
                  .def("GetSpeed", &Animation::GetSpeed)
                  .def("SetSpeed", &Animation::SetSpeed)
                  .property("speed", &Animation::GetSpeed, &Animation::SetSpeed)
                  .def("GetFrames", &Animation::GetFrames)
                  .def("SetFrames", &Animation::SetFrames)
                  .property("frames", &Animation::GetFrames, &Animation::SetFrames)
                  .def("GetFrame", &Animation::GetFrame)
                  .def("SetFrame", &Animation::SetFrame)
                  .property("frame", &Animation::GetFrame, &Animation::SetFrame)
                  .def("SetTextureRect", &Animation::SetTextureRect)
                  .def("Rewind", &Animation::Rewind),
              // Registered after the class: the global "Animation" is this function.
              def("CreateAnimationByTextureName", &CreateAnimationByTextureName),
              def("Animation", &CreateAnimationByTextureName), def("CreateAnimation", &CreateAnimation)];
}
