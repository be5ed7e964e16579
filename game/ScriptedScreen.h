#pragma once
// The screen that scripts derive from (script class "Screen"). Each hook calls
// the script object's method of the same name, which is the script's own, one
// it inherits, or the registered default.
//
// Errors in hooks: a hook reached from a script's call into the engine (the
// "Load" of a "Push", the "onEnter" of an "Enter") raises its error in that
// script. A hook reached from the frame ("onUpdate", the input hooks) has no
// script to raise to: the error is logged and the hook answers its default,
// and the frame goes on.
#include "foundation/Log.h"
#include "framework/script/ScriptHost.h"
#include "framework/script/ScriptTakeover.h"
#include "game/Screen.h"

#include <luabind/detail/make_instance.hpp>
#include <luabind/detail/policy.hpp>
#include <luabind/object.hpp>
#include <luabind/wrapper_base.hpp>

#include <exception>

class ScriptedScreen : public Screen, public luabind::wrap_base
{
public:
    explicit ScriptedScreen(const ph::string& name);
    ~ScriptedScreen() override;

    bool Update(float dt) override;
    bool Load() override;
    void Enter() override;
    void Leave() override;
    void FadeIn() override;
    void FadeOut() override;

    virtual void onUpdate(float dt);
    virtual bool onLeftMouseDown(float x, float y);
    virtual bool onLeftMouseUp(float x, float y);
    virtual bool onRightMouseDown(float x, float y);
    virtual bool onRightMouseUp(float x, float y);
    virtual bool onKeyDown(int key);
    virtual bool onKeyUp(int key);
    virtual bool onEnter();
    virtual bool onLeave();

    bool HandleLeftMouseDown(wf::InputEvent* event) override;
    bool HandleLeftMouseUp(wf::InputEvent* event) override;
    bool HandleRightMouseDown(wf::InputEvent* event) override;
    bool HandleRightMouseUp(wf::InputEvent* event) override;
    bool HandleKeyDown(wf::InputEvent* event) override;
    bool HandleKeyUp(wf::InputEvent* event) override;

    // A script-made screen taken by a stack: its script value gives up its
    // counted reference, and the screen holds its script object instead, so
    // that the script's fields live as long as the screen does.
    void OnHeldByStack() override;

    // Whether a script made the screen, which then has a script object.
    bool HasScriptSelf() const { return m_hasScriptSelf; }
    // Run when a script constructs the screen: it now has a script object, and
    // a creation reference that no holder owns.
    void OnScriptConstructed();

    // How many screens scripts have constructed so far in the process.
    static unsigned long ScriptConstructions() { return s_scriptConstructions; }
    // A script function called by name hands its screen over with the
    // creation reference, which the caller then owns: true, once, while no
    // one took that reference yet; false afterwards, so that no reference is
    // given up twice.
    bool TakeCreationReference() { return TakeCreationReference(0); }
    // The same for a screen constructed after `since` (a count of
    // ScriptConstructions taken before the call) only: a screen the function
    // kept from earlier answers false.
    bool TakeCreationReference(unsigned long since);
    // The script object, or nil (engine-made, or collected).
    luabind::object ScriptSelf() const;

protected:
    enum Road
    {
        // Reached from a script's call into the engine: errors rise to it.
        RoadScript,
        // Reached from the frame: errors are logged, the default answers.
        RoadFrame
    };

    // Calls the script method `name`; false when there is no script object
    // (the caller then runs the default). `result` gets the method's first
    // result as a truth value, or `fallback` when the call failed on the
    // frame road.
    template <class... A>
    bool CallHook(Road road, const char* name, bool fallback, bool& result, const A&... args);

private:
    // The road of a hook that a script may have called into the engine for.
    static Road CurrentRoad();
    static unsigned long s_scriptConstructions;
    bool m_hasScriptSelf;
    bool m_creationReferenceFree;
    unsigned long m_construction;
};

template <class... A>
inline bool ScriptedScreen::CallHook(Road road, const char* name, bool fallback, bool& result,
                                     const A&... args)
{
    const luabind::object self = ScriptSelf();
    if (!self.is_valid())
        return false;
    if (road == RoadScript && CurrentRoad() == RoadFrame)
        road = RoadFrame;
    std::exception_ptr error;
    bool answer = fallback;
    const int status = wf::ScriptHost::Instance()->CallMethodThen(
        self, name,
        [&](lua_State* L, int code)
        {
            if (code == 0)
                answer = lua_toboolean(L, -1) != 0;
            else if (road == RoadScript)
                error = std::make_exception_ptr(wf::ScriptError(L, -1));
        },
        args...);
    if (status != 0)
    {
        // The calling script gets the value the hook raised.
        if (error)
            std::rethrow_exception(error);
        LOG(0) << "screen {" << GetName() << "}: " << name << " failed, the frame goes on";
        answer = fallback;
    }
    result = answer;
    return true;
}

// "CreateScreen": the screen made by the script global `name`, its creation
// reference autoreleased while no one took it yet; the fallback "NullScreen"
// when the call fails or gives no screen; null when the global answers nil.
ScriptedScreen* CreateScreen(const ph::string& name);

// Run by the binding library when a script constructs a screen (preferred by
// argument-dependent lookup to the library's own form): the screen keeps its
// script object as usual and remembers that it has one.
template <class T> void inject_backref(lua_State* L, T* screen, ScriptedScreen*)
{
    wf::KeepScriptSelf(L, *screen);
    screen->OnScriptConstructed();
}

namespace luabind
{

// How a screen reaches the scripts: a script-made screen as its script object,
// with its fields; any other (an engine-made screen, or one whose script object
// is gone) as a plain reference. The library's own way would read through the
// empty script reference of an engine-made screen.
struct ScreenConverter : detail::pointer_converter
{
    typedef ScreenConverter type;
    using detail::pointer_converter::apply;

    template <class T> void apply(lua_State* L, T* screen)
    {
        if (!screen)
        {
            lua_pushnil(L);
            return;
        }
        ScriptedScreen* scripted = dynamic_cast<ScriptedScreen*>(screen);
        if (scripted && scripted->HasScriptSelf())
        {
            detail::wrap_access::ref(*static_cast<wrap_base*>(scripted)).get(L);
            if (!lua_isnil(L, -1))
                return;
            lua_pop(L, 1);
        }
        detail::make_instance(L, screen);
    }
};

#define MORVEX_SCREEN_CONVERTER(T)                                                                           \
    template <> struct default_converter<T*> : ScreenConverter                                               \
    {                                                                                                        \
    };                                                                                                       \
    template <> struct default_converter<T* const> : ScreenConverter                                         \
    {                                                                                                        \
    };                                                                                                       \
    template <> struct default_converter<T* const&> : ScreenConverter                                        \
    {                                                                                                        \
    };

MORVEX_SCREEN_CONVERTER(Screen)
MORVEX_SCREEN_CONVERTER(ScriptedScreen)

} // namespace luabind
