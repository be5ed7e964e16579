/*
 * Turns the engine's calls on a screen into calls of script methods, and makes screens from script
 * globals. Input handlers unpack the event and pass it to the matching hook, which goes through
 * CallHook like the other hooks. Update and input always take the frame road. Load, the fades,
 * onEnter and onLeave ask for the script road, which CallHook lowers to the frame road when no
 * script is running.
 */
#include "game/ScriptedScreen.h"

#include "foundation/Log.h"
#include "framework/script/ScriptHost.h"
#include "framework/shell/InputEvent.h"

#include <stdexcept>

// lua.h declares C functions without a linkage guard of its own; without this block the linker
// would look for C++ names.
extern "C"
{
#include <lua.h>
}

namespace
{

lua_State* HostState()
{
    return wf::ScriptHost::Instance()->GetState();
}

} // namespace

ScriptedScreen::ScriptedScreen(const ph::string& name) : Screen(name) {}

ScriptedScreen::Road ScriptedScreen::CurrentRoad()
{
    // A script that called into the engine is still running on the state.
    return wf::ScriptHost::Instance()->IsScriptRunning() ? RoadScript : RoadFrame;
}

bool ScriptedScreen::Update(float dt)
{
    onUpdate(dt);
    return Screen::Update(dt);
}

bool ScriptedScreen::Load()
{
    // Kept when there is no script object, so such a screen loads. A script's Load must answer a
    // true value: nil or false makes Push give up, while 0 counts as true in Lua.
    bool result = true;
    // A load that fails where no script can hear of it pushes nothing.
    CallHook(RoadScript, "Load", false, result);
    return result;
}

void ScriptedScreen::Enter()
{
    if (m_entered)
        return;
    // Set before the hook, so that an onEnter that calls Enter again returns at once. If the hook
    // raises, the screen still counts as entered and a later Leave runs onLeave.
    m_entered = true;
    onEnter();
}

void ScriptedScreen::Leave()
{
    if (!m_entered)
        return;
    // Cleared before the hook: an onLeave that unloads or removes this screen comes back here
    // through the stack, and would otherwise recurse without end.
    m_entered = false;
    onLeave();
}

void ScriptedScreen::FadeIn()
{
    bool ignored = false;
    // False means only that there is no script object. A script method that fails on the frame
    // road still counts as called, and the built-in fade does not follow it.
    if (!CallHook(RoadScript, "FadeIn", false, ignored))
        Screen::FadeIn();
}

void ScriptedScreen::FadeOut()
{
    bool ignored = false;
    if (!CallHook(RoadScript, "FadeOut", false, ignored))
        Screen::FadeOut();
}

void ScriptedScreen::onUpdate(float dt)
{
    bool ignored = false;
    CallHook(RoadFrame, "onUpdate", false, ignored, dt);
}

// The hook's name is also the script method's name, by stringizing: onKeyDown calls "onKeyDown".
// The macro declares a local and returns, so it has to be the whole body. Without a script object,
// or after an error, the answer is false.
#define MORVEX_INPUT_HOOK(Hook, ...)                                                                         \
    bool result = false;                                                                                     \
    CallHook(RoadFrame, #Hook, false, result, __VA_ARGS__);                                                  \
    return result;

bool ScriptedScreen::onLeftMouseDown(float x, float y)
{
    MORVEX_INPUT_HOOK(onLeftMouseDown, x, y)
}

bool ScriptedScreen::onLeftMouseUp(float x, float y)
{
    MORVEX_INPUT_HOOK(onLeftMouseUp, x, y)
}

bool ScriptedScreen::onRightMouseDown(float x, float y)
{
    MORVEX_INPUT_HOOK(onRightMouseDown, x, y)
}

bool ScriptedScreen::onRightMouseUp(float x, float y)
{
    MORVEX_INPUT_HOOK(onRightMouseUp, x, y)
}

bool ScriptedScreen::onKeyDown(int key)
{
    MORVEX_INPUT_HOOK(onKeyDown, key)
}

bool ScriptedScreen::onKeyUp(int key)
{
    MORVEX_INPUT_HOOK(onKeyUp, key)
}

#undef MORVEX_INPUT_HOOK

// True is the answer without a script object or after a failure on the frame road. Enter does not
// use it.
bool ScriptedScreen::onEnter()
{
    bool result = true;
    CallHook(RoadScript, "onEnter", true, result);
    return result;
}

bool ScriptedScreen::onLeave()
{
    bool result = true;
    CallHook(RoadScript, "onLeave", true, result);
    return result;
}

bool ScriptedScreen::HandleLeftMouseDown(wf::InputEvent* event)
{
    // A null event answers false and never reaches the script.
    return event && onLeftMouseDown(event->x, event->y);
}

bool ScriptedScreen::HandleLeftMouseUp(wf::InputEvent* event)
{
    return event && onLeftMouseUp(event->x, event->y);
}

bool ScriptedScreen::HandleRightMouseDown(wf::InputEvent* event)
{
    return event && onRightMouseDown(event->x, event->y);
}

bool ScriptedScreen::HandleRightMouseUp(wf::InputEvent* event)
{
    return event && onRightMouseUp(event->x, event->y);
}

bool ScriptedScreen::HandleKeyDown(wf::InputEvent* event)
{
    return event && onKeyDown(event->key);
}

bool ScriptedScreen::HandleKeyUp(wf::InputEvent* event)
{
    return event && onKeyUp(event->key);
}

void ScriptedScreen::OnHeldByStack()
{
    // Push calls this once its entry holds the screen, so the script value can give up its
    // reference without freeing it.
    TakeOverScriptSide();
}

ScriptedScreen* CreateScreen(const ph::string& name)
{
    lua_State* L = HostState();
    ScriptedScreen* screen = nullptr;
    // Cleared only once a screen has been obtained, so a missing Lua state, a script error and a
    // value of another type all end in the NullScreen.
    bool fallback = true;
    if (L)
    {
        wf::ScriptHost::StackGuard guard(L);
        try
        {
            // An undefined name reads as nil here, and calling it raises an error, which leads to
            // the NullScreen. That differs from a global that runs and answers nil, for which the
            // function returns null.
            const luabind::object constructor = luabind::rawget(luabind::globals(L), name);
            const luabind::object result = luabind::call_function<luabind::object>(constructor);
            if (!result.is_valid() || luabind::type(result) == LUA_TNIL)
                return nullptr;
            boost::optional<ScriptedScreen*> converted =
                luabind::object_cast_nothrow<ScriptedScreen*>(result);
            if (converted && *converted)
            {
                screen = *converted;
                fallback = false;
            }
        }
        catch (const luabind::error&)
        {
            // The message handler has logged the script's error.
        }
        catch (const luabind::cast_failed&)
        {
        }
    }
    if (fallback)
        screen = new ScriptedScreen("NullScreen");
    // A screen made before the call still has its creation reference to hand
    // over; one whose reference went already (a screen answered a second
    // time, or one the script released itself) has none: releasing one again
    // would free it under its holders.
    if (fallback || screen->TakeCreationReference())
        screen->Autorelease();
    // The pool may hold the last reference, so a caller that keeps the screen must push or retain
    // it before the pool drains.
    return screen;
}
