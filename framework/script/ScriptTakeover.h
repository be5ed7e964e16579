#pragma once
// The script side of an object of a script-derivable class (a screen, a task,
// an event): whether a script made it, how it finds its script value, the
// creation reference a script-made object starts with, how the engine takes
// the object over, and how it lets go of its script value as it dies. Every
// such class derives from ScriptTakeover, so these rules live here once.
//
// A script-made object starts with two counted references: its script value's
// holder's, and a creation reference that no holder owns. A script function
// called by name may hand the object over with that reference (the caller
// then owns it), but only while it is free: a script that gave it back itself
// ("Release" or "Autorelease" beyond its own "AddRef"s) has used it up, so
// that nothing gives it up twice.
//
// One rule holds for all of it: the object reaches its script value, and
// gives its references back, only while its own Lua state is open. An object
// the engine still holds when the state closes (a screen on the stack, a task
// in a tree, at exit) finds no script value and abandons its references, since
// giving them back would write into the freed registry.
//
// This relies on the layout of luabind 0.9.1 as tools/setup.sh builds it: the
// wrapper's self reference (a weak reference with a strong handle beside it)
// and, in ScriptTakeover.cpp, the private holder of an instance
// (object_rep::m_instance). An upgrade of the binding library must be checked
// against both: the screens' tests of a kept script value and of a value whose
// screen is gone (tests/game/ScriptedScreenTest.cpp) fail where they no longer
// behave so.
#include <luabind/detail/make_instance.hpp>
#include <luabind/detail/policy.hpp>
#include <luabind/object.hpp>
#include <luabind/wrapper_base.hpp>

#include <type_traits>

struct lua_State;

namespace wf
{

class ScriptTakeover : public luabind::wrap_base
{
public:
    ScriptTakeover(const ScriptTakeover&) = delete;
    ScriptTakeover& operator=(const ScriptTakeover&) = delete;

    // Whether a script made the object, which then has a script value.
    bool HasScriptSelf() const { return m_hasScriptSelf; }
    // The object's script value; a null object while its state is not open
    // (or when it has no script side, or its value is being collected).
    luabind::object ScriptSelf() const;
    // Pushes the script value onto L and answers true; false, with nothing
    // pushed, where ScriptSelf would be null.
    bool PushScriptSelf(lua_State* L) const;

    // An engine holder has taken its own reference to the object: its script
    // value gives up its holder's counted reference (to the current
    // autorelease pool), and the object holds its script value strongly
    // instead, so that script fields and overridden methods survive while the
    // engine holds it. A holder that already gave up its reference owns
    // nothing more and is left alone, so taking over twice is safe; nothing
    // happens once the Lua state has closed or when the object has no script
    // side.
    void TakeOverScriptSide();

    // A script function called by name handed the object over: true, once,
    // while its creation reference is free, and the caller then owns that
    // reference; false afterwards, or for an object a script made at or
    // before `since` (a count of ScriptConstructions taken before the call).
    bool TakeCreationReference(unsigned long since = 0);
    // How many objects scripts have constructed so far in the process.
    static unsigned long ScriptConstructions() { return s_scriptConstructions; }

    // The script's own "AddRef", and its "Release" or "Autorelease": a give-
    // back beyond the script's own references uses up a free creation
    // reference.
    void OnScriptAddRef() { ++m_scriptReferences; }
    void OnScriptRelease();

    // Run as a script constructs the object (its script value is at index 1
    // of L): the object keeps a weak reference to that value, and notes that
    // it has a script side and a free creation reference.
    void OnScriptConstructed(lua_State* L);

protected:
    ScriptTakeover() = default;
    // Empties a script value that no longer owns the object, so that a script
    // still holding it gets a script error on its next use instead of reaching
    // freed memory (values that still own it are what is deleting it); once
    // the state has closed, the references are abandoned instead.
    ~ScriptTakeover();

private:
    void Forget();
    void Abandon();

    static unsigned long s_scriptConstructions;
    // The serial of the state that made the object (ScriptValue::Watch).
    unsigned long m_state = 0;
    unsigned long m_construction = 0;
    // The script's "AddRef"s not given back yet.
    unsigned long m_scriptReferences = 0;
    bool m_hasScriptSelf = false;
    bool m_creationReferenceFree = false;
};

// Run by the binding library when a script constructs an object of a class
// with a script side (found by argument-dependent lookup, and preferred to
// the library's own form, whose parameter is the less derived wrap_base).
template <class T> void inject_backref(lua_State* L, T* object, ScriptTakeover*)
{
    object->OnScriptConstructed(L);
}

} // namespace wf

namespace luabind
{

// How an object of a class with a script side reaches the scripts: a
// script-made object as its script value, with its fields; any other (one the
// engine made, or one whose script value is gone) as a plain reference. The
// library's own way would read through the empty script reference of an
// engine-made object. T may be a base that only some objects with a script
// side derive from (a screen).
struct ScriptSideConverter : detail::pointer_converter
{
    typedef ScriptSideConverter type;
    using detail::pointer_converter::apply;

    template <class T> void apply(lua_State* L, T* object)
    {
        if (!object)
        {
            lua_pushnil(L);
            return;
        }
        const wf::ScriptTakeover* side = nullptr;
        if constexpr (std::is_base_of_v<wf::ScriptTakeover, T>)
            side = object;
        else
            side = dynamic_cast<const wf::ScriptTakeover*>(object);
        if (side && side->PushScriptSelf(L))
            return;
        detail::make_instance(L, object);
    }
};

#define MORVEX_SCRIPT_SIDE_CONVERTER(T)                                                                      \
    template <> struct default_converter<T*> : ScriptSideConverter                                           \
    {                                                                                                        \
    };                                                                                                       \
    template <> struct default_converter<T* const> : ScriptSideConverter                                     \
    {                                                                                                        \
    };                                                                                                       \
    template <> struct default_converter<T* const&> : ScriptSideConverter                                    \
    {                                                                                                        \
    };

} // namespace luabind
