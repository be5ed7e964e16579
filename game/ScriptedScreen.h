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

#include <luabind/object.hpp>

#include <exception>

class ScriptedScreen : public Screen, public wf::ScriptTakeover
{
public:
    explicit ScriptedScreen(const ph::string& name);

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
// reference autoreleased while it is free (neither taken nor given back by
// the script); the fallback "NullScreen"
// when the call fails or gives no screen; null when the global answers nil.
ScriptedScreen* CreateScreen(const ph::string& name);

namespace luabind
{
MORVEX_SCRIPT_SIDE_CONVERTER(Screen)
MORVEX_SCRIPT_SIDE_CONVERTER(ScriptedScreen)
} // namespace luabind
