#include "framework/script/ScriptTakeover.h"

#include "foundation/Pointer.h"
#include "foundation/RefCounter.h"
#include "framework/script/InvocationScript.h"
#include "framework/script/ScriptHost.h"

#include <luabind/detail/object_rep.hpp>
#include <luabind/get_main_thread.hpp>
#include <luabind/weak_ref.hpp>

#include <deque>

namespace wf
{

namespace
{

typedef ph::Pointer<ph::RefCounter> Holder;

// The binding keeps an instance's holder private and offers only a setter;
// emptying a value must also destroy the holder it had. An explicit
// instantiation may name a private member, which gives the one read needed.
struct InstanceHolderOf
{
    typedef luabind::detail::instance_holder* luabind::detail::object_rep::*type;
    friend type Member(InstanceHolderOf);
};

template <class Tag, typename Tag::type M> struct MemberAccess
{
    friend typename Tag::type Member(Tag) { return M; }
};

template struct MemberAccess<InstanceHolderOf, &luabind::detail::object_rep::m_instance>;

// Pushes the script value of `object` and answers its instance, with the
// instance's holder in `holder`; null when there is none (no script side, a
// value being collected) or it holds no counted pointer.
luabind::detail::object_rep* PushInstance(lua_State* L, luabind::wrap_base& object, Holder*& holder)
{
    luabind::detail::wrap_access::ref(object).get(L);
    if (lua_isnil(L, -1))
        return nullptr;
    luabind::detail::object_rep* instance = luabind::detail::get_instance(L, -1);
    if (!instance)
        return nullptr;
    holder =
        static_cast<Holder*>(instance->get_instance(luabind::detail::registered_class<Holder>::id).first);
    return holder ? instance : nullptr;
}

} // namespace

void KeepScriptSelf(lua_State* L, luabind::wrap_base& object)
{
    lua_State* main = luabind::get_main_thread(L);
    luabind::weak_ref(main, L, 1).swap(luabind::detail::wrap_access::ref(object));
    ScriptValue::Watch(main);
}

luabind::object ScriptSelfOf(const luabind::wrap_base& object)
{
    const luabind::wrapped_self_t& self = luabind::detail::wrap_access::ref(object);
    lua_State* L = self.state();
    if (!ScriptValue::IsStateOpen(L))
        return luabind::object();
    ScriptHost::StackGuard guard(L);
    self.get(L);
    if (lua_isnil(L, -1))
        return luabind::object();
    return luabind::object(luabind::from_stack(L, -1));
}

void TakeOverScriptObject(luabind::wrap_base& object)
{
    lua_State* L = ScriptHost::Instance()->GetState();
    if (!L)
        return;
    ScriptHost::StackGuard guard(L);
    Holder* holder = nullptr;
    luabind::detail::object_rep* instance = PushInstance(L, object, holder);
    // Releasing again would empty the holder's plain pointer too.
    if (!instance || !holder->get())
        return;
    luabind::detail::wrap_access::ref(object).m_strong_ref.pop(L);
    instance->release();
    // ForgetScriptObject asks whether the state is still open.
    ScriptValue::Watch(L);
}

void ForgetScriptObject(luabind::wrap_base& object)
{
    // The object's own state: it may die after the state closed (a pool
    // drained at exit), when there is nothing left to empty.
    lua_State* L = luabind::detail::wrap_access::ref(object).state();
    if (!ScriptValue::IsStateOpen(L))
        return;
    ScriptHost::StackGuard guard(L);
    Holder* holder = nullptr;
    luabind::detail::object_rep* instance = PushInstance(L, object, holder);
    // A holder that still counts the object is the one deleting it.
    if (!instance || holder->get())
        return;
    luabind::detail::instance_holder* held = instance->*Member(InstanceHolderOf());
    instance->set_instance(nullptr);
    held->~instance_holder();
    instance->deallocate(held);
}

void ReleaseScriptObject(luabind::wrap_base& object)
{
    luabind::wrapped_self_t& self = luabind::detail::wrap_access::ref(object);
    if (ScriptValue::IsStateOpen(self.state()))
    {
        ForgetScriptObject(object);
        return;
    }
    // Left to the binding, the weak reference and the strong one would be
    // unreferenced in the closed state's registry. Moved into a keeper that is
    // never destroyed (and never moves its elements), they give nothing back.
    if (!self.state() && !self.m_strong_ref.interpreter())
        return;
    static std::deque<luabind::wrapped_self_t>* abandoned = new std::deque<luabind::wrapped_self_t>();
    abandoned->emplace_back();
    abandoned->back().swap(self);
    abandoned->back().m_strong_ref.swap(self.m_strong_ref);
}

} // namespace wf
