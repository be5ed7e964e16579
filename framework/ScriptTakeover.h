#pragma once
// The engine taking over a script-made object of a script-derivable class.
#include <luabind/wrapper_base.hpp>

namespace wf
{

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

} // namespace wf
