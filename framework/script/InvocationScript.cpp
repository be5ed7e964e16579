#include "framework/script/InvocationScript.h"

#include "foundation/Log.h"

#include <algorithm>
#include <new>
#include <vector>

namespace wf
{
namespace
{

// A state is known by its registry table, which all its threads share.
typedef const void* StateKey;

StateKey KeyOf(lua_State* L)
{
    return lua_topointer(L, LUA_REGISTRYINDEX);
}

// Never destroyed: handles are released during static destruction too.
std::vector<StateKey>& OpenStates()
{
    static std::vector<StateKey>* states = new std::vector<StateKey>();
    return *states;
}

// Registry key of the sentinel userdata whose finaliser runs when the state is
// closed (lua_close finalises every userdata, the registry's included).
char sentinelKey;

int OnStateClosed(lua_State* L)
{
    const StateKey key = *static_cast<StateKey*>(lua_touserdata(L, 1));
    std::vector<StateKey>& states = OpenStates();
    states.erase(std::remove(states.begin(), states.end(), key), states.end());
    return 0;
}

void WatchState(lua_State* L)
{
    lua_pushlightuserdata(L, &sentinelKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool watched = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (watched)
        return;
    const StateKey key = KeyOf(L);
    lua_pushlightuserdata(L, &sentinelKey);
    *static_cast<StateKey*>(lua_newuserdata(L, sizeof(StateKey))) = key;
    lua_newtable(L);
    lua_pushcfunction(L, &OnStateClosed);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    OpenStates().push_back(key);
}

} // namespace

void ScriptValue::Watch(lua_State* L)
{
    if (L)
        WatchState(L);
}

bool ScriptValue::IsStateOpen(lua_State* L)
{
    if (!L)
        return false;
    const std::vector<StateKey>& states = OpenStates();
    return std::find(states.begin(), states.end(), KeyOf(L)) != states.end();
}

ScriptValue::ScriptValue()
{
    new (&m_value) luabind::object();
}

ScriptValue::ScriptValue(const luabind::object& value)
{
    Reset(value);
}

ScriptValue::ScriptValue(const ScriptValue& other)
{
    if (other.IsLive())
        Reset(other.m_value);
    else
        new (&m_value) luabind::object();
}

ScriptValue& ScriptValue::operator=(const ScriptValue& other)
{
    if (this != &other)
    {
        Drop();
        if (other.IsLive())
            Reset(other.m_value);
        else
            new (&m_value) luabind::object();
    }
    return *this;
}

ScriptValue::~ScriptValue()
{
    Drop();
}

void ScriptValue::Reset(const luabind::object& value)
{
    if (lua_State* L = value.interpreter())
        WatchState(L);
    new (&m_value) luabind::object(value);
}

void ScriptValue::Drop()
{
    // A handle of a closed state is abandoned: its destructor would write into
    // the freed registry. An unbound handle owns nothing either way.
    lua_State* L = m_value.interpreter();
    if (!L || IsStateOpen(L))
        m_value.~object();
}

bool ScriptValue::IsLive() const
{
    return IsStateOpen(m_value.interpreter());
}

bool ScriptValue::IsTrue() const
{
    return IsLive() && m_value;
}

namespace invocation_detail
{

void LogNamedFailure(const ph::string& name, const char* what) noexcept
{
    try
    {
        ScriptHost::LogError("script call function " + name + what);
    }
    catch (...)
    {
    }
}

} // namespace invocation_detail

void ScriptInvocation::Invoke()
{
    if (!m_function.IsTrue())
        return;
    invocation_detail::Dropped([&] { invocation_detail::CallValue(m_function); });
}

void ScriptInvocationTarget::Invoke()
{
    if (!m_function.IsTrue() || !m_target.IsTrue())
        return;
    invocation_detail::Dropped([&] { invocation_detail::CallValue(m_function, m_target); });
}

void ScriptNamedInvocation::Invoke()
{
    // The host's call by name logs the failure itself.
    invocation_detail::Logged(m_name, [&] { ScriptHost::Instance()->CallFunction(m_name); });
}

void ScriptNamedInvocationTarget::Invoke()
{
    if (!m_object.IsTrue())
        return;
    invocation_detail::Dropped([&] { invocation_detail::CallMethod(m_object, m_method); });
}

} // namespace wf
