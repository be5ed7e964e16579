#pragma once
// Invocations that call into the scripts: a script function or a script
// object's method, held as a script value or named by a string.
//
// What each form does with a failing call is fixed: the forms that call a global
// by name log it as any call by name does ("script call function NAME runtime
// error"); the others drop it, leaving only the message handler's line. Nothing
// ever leaves Invoke: not a script error, not an exception of the binding
// library, not one thrown while an argument is converted.
#include "foundation/LuaApi.h"
#include "foundation/String.h"
#include "framework/script/Invocation.h"
#include "framework/script/ScriptHost.h"

namespace wf
{

// A handle to a script value that keeps the value referenced while it lives,
// and that knows when its state has been closed: a handle that outlives the
// state (held by a pool or a static drained at exit) is then dropped without
// touching the freed state, and calls through it are not made.
//
// A state is known by its serial, a number given when it is first watched and
// never given again: a handle asks about the serial it was made with, so it
// reads nothing of a state that may be gone, and a later state that happens to
// get the same addresses is not taken for it.
class ScriptValue
{
public:
    ScriptValue();
    explicit ScriptValue(const luabind::object& value);
    ScriptValue(const ScriptValue& other);
    ScriptValue& operator=(const ScriptValue& other);
    ~ScriptValue();

    // Bound to a state that is still open.
    bool IsLive() const;
    // Live, and neither nil nor false.
    bool IsTrue() const;
    // The value itself; only meaningful while IsLive().
    const luabind::object& Get() const { return m_value; }

    // The serial of the state that `L` (open, any of its threads) belongs to,
    // watched from now on if it was not yet; 0 for a null `L`.
    static unsigned long Watch(lua_State* L);
    // Whether the state of that serial is still open (never for 0).
    static bool IsStateOpen(unsigned long serial);

private:
    void Reset(const luabind::object& value);
    void Drop();

    // The serial of the value's state; 0 for an unbound value.
    unsigned long m_state;

    // A union, so that a handle of a closed state can be abandoned without
    // running its destructor (which would unreference into freed memory).
    union
    {
        luabind::object m_value;
    };
};

namespace invocation_detail
{

inline void PushArgument(lua_State* L, const luabind::object& value)
{
    value.push(L);
}
inline void PushArgument(lua_State* L, const ScriptValue& value)
{
    value.Get().push(L);
}
template <class T> void PushArgument(lua_State* L, const T& value)
{
    luabind::object(L, value).push(L);
}

// function(args...) in a protected call with the script host's message handler;
// the stack is restored. The status of the call (0 on success).
template <class... A> int CallValue(const ScriptValue& function, const A&... args)
{
    if (!function.IsLive())
        return LUA_ERRRUN;
    lua_State* L = function.Get().interpreter();
    ScriptHost::StackGuard guard(L);
    lua_pushcfunction(L, &ScriptHost::OnScriptError);
    const int handler = lua_gettop(L);
    function.Get().push(L);
    (PushArgument(L, args), ...);
    return ScriptHost::ProtectedCall(L, static_cast<int>(sizeof...(A)), 0, handler);
}

// object[method](object, args...), the lookup inside the protected call.
template <class... A> int CallMethod(const ScriptValue& object, const ph::string& method, const A&... args)
{
    if (!object.IsLive() || !ScriptHost::Instance()->IsOpen())
        return LUA_ERRRUN;
    return ScriptHost::Instance()->CallMethod(object.Get(), method.c_str(), args...);
}

// The road of the forms that drop errors: the message handler has logged the
// script's message already; nothing more is logged and nothing escapes.
template <class F> void Dropped(F&& call) noexcept
{
    try
    {
        call();
    }
    catch (...)
    {
    }
}

// The road of the calls by name: a failure adds the line naming the function.
void LogNamedFailure(const ph::string& name, const char* what) noexcept;

template <class F> void Logged(const ph::string& name, F&& call) noexcept
{
    try
    {
        call();
    }
    catch (const luabind::cast_failed&)
    {
        LogNamedFailure(name, " cast failed error");
    }
    catch (...)
    {
        LogNamedFailure(name, " runtime error");
    }
}

} // namespace invocation_detail

// function()
class ScriptInvocation : public Invocation
{
public:
    explicit ScriptInvocation(const luabind::object& function) : m_function(function) {}
    void Invoke() override;
    const luabind::object& GetFunction() const { return m_function.Get(); }

private:
    ScriptValue m_function;
};

// function(target)
class ScriptInvocationTarget : public Invocation
{
public:
    ScriptInvocationTarget(const luabind::object& function, const luabind::object& target)
        : m_function(function), m_target(target)
    {
    }
    void Invoke() override;

private:
    ScriptValue m_function;
    ScriptValue m_target;
};

// _G[name]()
class ScriptNamedInvocation : public Invocation
{
public:
    explicit ScriptNamedInvocation(const ph::string& name) : m_name(name) {}
    void Invoke() override;
    const ph::string& GetName() const { return m_name; }

private:
    ph::string m_name;
};

// object[method](object), the method looked up at the time of the call.
class ScriptNamedInvocationTarget : public Invocation
{
public:
    ScriptNamedInvocationTarget(const ph::string& method, const luabind::object& object)
        : m_method(method), m_object(object)
    {
    }
    void Invoke() override;

private:
    ph::string m_method;
    ScriptValue m_object;
};

// function(arg); the function is not tested first, so a nil one fails as a
// call of nil (dropped).
template <class T> class ScriptInvocationArg : public InvocationArg<T>
{
public:
    explicit ScriptInvocationArg(const luabind::object& function) : m_function(function) {}
    void Invoke(T arg) override
    {
        invocation_detail::Dropped([&] { invocation_detail::CallValue(m_function, arg); });
    }

private:
    ScriptValue m_function;
};

// function(target, arg)
template <class T> class ScriptInvocationTargetArg : public InvocationArg<T>
{
public:
    ScriptInvocationTargetArg(const luabind::object& function, const luabind::object& target)
        : m_function(function), m_target(target)
    {
    }
    void Invoke(T arg) override
    {
        if (!m_function.IsTrue() || !m_target.IsTrue())
            return;
        invocation_detail::Dropped([&] { invocation_detail::CallValue(m_function, m_target, arg); });
    }

private:
    ScriptValue m_function;
    ScriptValue m_target;
};

// _G[name](arg)
template <class T> class ScriptNamedInvocationArg : public InvocationArg<T>
{
public:
    explicit ScriptNamedInvocationArg(const ph::string& name) : m_name(name) {}
    void Invoke(T arg) override
    {
        invocation_detail::Logged(m_name, [&] { ScriptHost::Instance()->CallGlobal(m_name.c_str(), arg); });
    }
    const ph::string& GetName() const { return m_name; }

private:
    ph::string m_name;
};

// object[method](object, arg), the method looked up at the time of the call.
template <class T> class ScriptNamedInvocationTargetArg : public InvocationArg<T>
{
public:
    ScriptNamedInvocationTargetArg(const ph::string& method, const luabind::object& object)
        : m_method(method), m_object(object)
    {
    }
    void Invoke(T arg) override
    {
        if (!m_object.IsTrue())
            return;
        invocation_detail::Dropped([&] { invocation_detail::CallMethod(m_object, m_method, arg); });
    }
    const ph::string& GetMethodName() const { return m_method; }
    // The script object, for listeners that are looked up by it.
    const luabind::object& GetObject() const { return m_object.Get(); }

private:
    ph::string m_method;
    ScriptValue m_object;
};

} // namespace wf
