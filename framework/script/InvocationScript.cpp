#include "framework/script/InvocationScript.h"

#include "foundation/Log.h"

#include <algorithm>
#include <new>
#include <vector>

namespace wf
{
namespace
{

// The open states by serial, and the last serial given. Never destroyed:
// handles are released during static destruction too.
struct StateBook
{
    std::vector<unsigned long> open;
    unsigned long last = 0;
};

StateBook& States()
{
    static StateBook* book = new StateBook();
    return *book;
}

// Registry key of the sentinel userdata that holds the state's serial; its
// finaliser runs when the state is closed (lua_close finalises every
// userdata, the registry's included).
char sentinelKey;

int OnStateClosed(lua_State* L)
{
    const unsigned long serial = *static_cast<unsigned long*>(lua_touserdata(L, 1));
    std::vector<unsigned long>& open = States().open;
    open.erase(std::remove(open.begin(), open.end(), serial), open.end());
    return 0;
}

} // namespace

unsigned long ScriptValue::Watch(lua_State* L)
{
    if (!L)
        return 0;
    lua_pushlightuserdata(L, &sentinelKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (const void* sentinel = lua_touserdata(L, -1))
    {
        const unsigned long serial = *static_cast<const unsigned long*>(sentinel);
        lua_pop(L, 1);
        return serial;
    }
    lua_pop(L, 1);
    StateBook& book = States();
    const unsigned long serial = ++book.last;
    lua_pushlightuserdata(L, &sentinelKey);
    *static_cast<unsigned long*>(lua_newuserdata(L, sizeof(unsigned long))) = serial;
    lua_newtable(L);
    lua_pushcfunction(L, &OnStateClosed);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    book.open.push_back(serial);
    return serial;
}

bool ScriptValue::IsStateOpen(unsigned long serial)
{
    if (serial == 0)
        return false;
    const std::vector<unsigned long>& open = States().open;
    return std::find(open.begin(), open.end(), serial) != open.end();
}

ScriptValue::ScriptValue() : m_state(0)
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
    {
        m_state = 0;
        new (&m_value) luabind::object();
    }
}

ScriptValue& ScriptValue::operator=(const ScriptValue& other)
{
    if (this != &other)
    {
        Drop();
        if (other.IsLive())
            Reset(other.m_value);
        else
        {
            m_state = 0;
            new (&m_value) luabind::object();
        }
    }
    return *this;
}

ScriptValue::~ScriptValue()
{
    Drop();
}

void ScriptValue::Reset(const luabind::object& value)
{
    m_state = Watch(value.interpreter());
    new (&m_value) luabind::object(value);
}

void ScriptValue::Drop()
{
    // A handle of a closed state is abandoned: its destructor would write into
    // the freed registry. An unbound handle owns nothing either way.
    if (!m_value.interpreter() || IsStateOpen(m_state))
        m_value.~object();
}

bool ScriptValue::IsLive() const
{
    return IsStateOpen(m_state);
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
