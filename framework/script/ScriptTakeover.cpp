// The script side of script-made objects (see ScriptTakeover.h).
//
// Written against the layout of luabind 0.9.1 as tools/setup.sh builds it:
// an instance (object_rep) keeps its holder in the private m_instance, which
// is read here so that an emptied value can destroy and free its holder as
// the binding's own object_rep does; the holder of a counted pointer is found
// by registered_class<Holder>::id; the wrapper's self is a weak reference
// with a strong handle (m_strong_ref) beside it.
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

// Pushes the script value of `self` and answers its instance, with the
// instance's holder in `holder`; null when there is none (no script side, a
// value being collected) or it holds no counted pointer.
luabind::detail::object_rep* PushInstance(lua_State* L, const luabind::wrapped_self_t& self, Holder*& holder)
{
    self.get(L);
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

unsigned long ScriptTakeover::s_scriptConstructions = 0;

void ScriptTakeover::OnScriptConstructed(lua_State* L)
{
    lua_State* main = luabind::get_main_thread(L);
    luabind::weak_ref(main, L, 1).swap(luabind::detail::wrap_access::ref(*this));
    m_state = ScriptValue::Watch(main);
    m_hasScriptSelf = true;
    m_creationReferenceFree = true;
    m_construction = ++s_scriptConstructions;
}

bool ScriptTakeover::TakeCreationReference(unsigned long since)
{
    if (!m_creationReferenceFree || m_construction <= since)
        return false;
    m_creationReferenceFree = false;
    return true;
}

void ScriptTakeover::OnScriptRelease()
{
    if (m_scriptReferences > 0)
        --m_scriptReferences;
    else
        m_creationReferenceFree = false;
}

bool ScriptTakeover::PushScriptSelf(lua_State* L) const
{
    if (!m_hasScriptSelf || !ScriptValue::IsStateOpen(m_state))
        return false;
    luabind::detail::wrap_access::ref(*this).get(L);
    if (!lua_isnil(L, -1))
        return true;
    lua_pop(L, 1);
    return false;
}

luabind::object ScriptTakeover::ScriptSelf() const
{
    if (!m_hasScriptSelf || !ScriptValue::IsStateOpen(m_state))
        return luabind::object();
    lua_State* L = luabind::detail::wrap_access::ref(*this).state();
    ScriptHost::StackGuard guard(L);
    if (!PushScriptSelf(L))
        return luabind::object();
    return luabind::object(luabind::from_stack(L, -1));
}

void ScriptTakeover::TakeOverScriptSide()
{
    if (!m_hasScriptSelf || !ScriptValue::IsStateOpen(m_state))
        return;
    luabind::wrapped_self_t& self = luabind::detail::wrap_access::ref(*this);
    lua_State* L = self.state();
    ScriptHost::StackGuard guard(L);
    Holder* holder = nullptr;
    luabind::detail::object_rep* instance = PushInstance(L, self, holder);
    // Releasing again would empty the holder's plain pointer too.
    if (!instance || !holder->get())
        return;
    self.m_strong_ref.pop(L);
    instance->release();
}

ScriptTakeover::~ScriptTakeover()
{
    if (!m_hasScriptSelf)
        return;
    if (ScriptValue::IsStateOpen(m_state))
        Forget();
    else
        Abandon();
}

void ScriptTakeover::Forget()
{
    const luabind::wrapped_self_t& self = luabind::detail::wrap_access::ref(*this);
    lua_State* L = self.state();
    ScriptHost::StackGuard guard(L);
    Holder* holder = nullptr;
    luabind::detail::object_rep* instance = PushInstance(L, self, holder);
    // A holder that still counts the object is the one deleting it.
    if (!instance || holder->get())
        return;
    luabind::detail::instance_holder* held = instance->*Member(InstanceHolderOf());
    instance->set_instance(nullptr);
    held->~instance_holder();
    instance->deallocate(held);
}

void ScriptTakeover::Abandon()
{
    // Left to the binding, the weak reference and the strong one would be
    // unreferenced in the closed state's registry. Moved into a keeper that is
    // never destroyed (and never moves its elements), they give nothing back.
    luabind::wrapped_self_t& self = luabind::detail::wrap_access::ref(*this);
    if (!self.state() && !self.m_strong_ref.interpreter())
        return;
    static std::deque<luabind::wrapped_self_t>* abandoned = new std::deque<luabind::wrapped_self_t>();
    abandoned->emplace_back();
    abandoned->back().swap(self);
    abandoned->back().m_strong_ref.swap(self.m_strong_ref);
}

} // namespace wf
