#pragma once
// A script-made object of a script-derivable class and its script side: how
// it keeps its script value, finds it, is taken over by the engine, and lets
// go of it as it dies.
//
// One rule holds for all of it: the object reaches its script value, and
// gives its references back, only while its own Lua state is open. An object
// the engine still holds when the state closes (a screen on the stack, a task
// in a tree, at exit) finds no script value and abandons its references, since
// giving them back would write into the freed registry.
#include <luabind/object.hpp>
#include <luabind/wrapper_base.hpp>

struct lua_State;

namespace wf
{

// Run as a script constructs the object (its script value is at index 1 of
// L): the object keeps a weak reference to that value, and the state is
// watched so that the object can later tell whether it is still open.
void KeepScriptSelf(lua_State* L, luabind::wrap_base& object);

// The object's script value; a null object while its state is not open (or
// when it has no script side, or its value is being collected).
luabind::object ScriptSelfOf(const luabind::wrap_base& object);

// The object's script value gives up its holder's counted reference (to the
// current autorelease pool), and the object holds its script side strongly
// instead, so that script fields and overridden methods survive while the
// engine holds it. A holder that already gave up its reference owns nothing
// more and is left alone, so taking over twice is safe; nothing happens once
// the Lua state has closed or when the object has no script side.
void TakeOverScriptObject(luabind::wrap_base& object);

// Called as a taken-over object dies: its script value, which no longer owns
// it, is emptied, so that a script still holding the value gets a script
// error on its next use instead of reaching freed memory. Values that still
// own their object are left alone (they are what is deleting it).
void ForgetScriptObject(luabind::wrap_base& object);

// Run from the destructor of an object that has a script side: while its
// state is open, ForgetScriptObject, and the binding gives the references back
// as usual; once the state has closed, the references are abandoned.
void ReleaseScriptObject(luabind::wrap_base& object);

} // namespace wf
