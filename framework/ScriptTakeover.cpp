/*
 * Moves ownership of a script-made object from its script value to the engine, using luabind's
 * internal records, and leaves early when any link in that chain is absent.
 */
#include "framework/ScriptTakeover.h"

#include "foundation/Pointer.h"
#include "foundation/RefCounter.h"
#include "framework/ScriptHost.h"

#include <luabind/detail/object_rep.hpp>

namespace wf
{

void TakeOverScriptObject(luabind::wrap_base& object)
{
    typedef ph::Pointer<ph::RefCounter> Holder;
    lua_State* L = ScriptHost::Instance()->GetState();
    if (!L)
        return;
    ScriptHost::StackGuard guard(L);
    luabind::wrapped_self_t& self = luabind::detail::wrap_access::ref(object);
    self.get(L);
    if (lua_isnil(L, -1))
        return;
    luabind::detail::object_rep* instance = luabind::detail::get_instance(L, -1);
    if (!instance)
        return;
    Holder* holder =
        static_cast<Holder*>(instance->get_instance(luabind::detail::registered_class<Holder>::id).first);
    // Releasing again would empty the holder's plain pointer too.
    if (!holder || !holder->get())
        return;
    // The pop takes the value that get pushed, so nothing may be left on the stack above it in
    // between.
    self.m_strong_ref.pop(L);
    instance->release();
}

} // namespace wf
