#pragma once
// The one Lua state of the process, the ways of running script text, and the
// writer of every script-error log line.
//
// Every road into the scripts restores the Lua stack to where it was, and looks
// names up inside the protected call, so that a bad global or a missing method
// is a logged error, never a panic.
#include "foundation/LuaApi.h"
#include "foundation/String.h"

extern "C"
{
#include <lua.h>
}

#include <exception>

namespace wf
{

// An error of a script that the engine called for another script (a hook run
// by a "Push", a message screen made for a "DisplayMessage"). Thrown through
// the engine code between the two, it reaches the calling script as the very
// value the called one raised: the same string, the same table.
class ScriptError : public std::exception
{
public:
    // The value at `index` of the stack.
    ScriptError(lua_State* L, int index);
    // A message of the engine's own, raised as a plain string.
    ScriptError(lua_State* L, const ph::string& message);

    const char* what() const noexcept override { return m_text.c_str(); }
    // Pushes the value onto L's stack.
    void Push(lua_State* L) const;

private:
    luabind::object m_value;
    ph::string m_text;
};

class ScriptHost
{
public:
    // Creates the state on the first call (standard libraries, the binding
    // library, the error handler).
    static ScriptHost* Instance();

    // The state, or null once it has been closed.
    lua_State* GetState() const { return m_state; }
    bool IsOpen() const { return m_state != nullptr; }
    // Whether a script is running on the state, i.e. whether an error raised
    // now has a calling script to rise to.
    bool IsScriptRunning() const;

    bool DoFile(const ph::string& name);
    bool DoString(const ph::string& text);
    // Calls the global function `name` with no arguments; errors are logged.
    void CallFunction(const ph::string& name);

    // Writes the text to the log at level 0; a text over 64 KB is cut there,
    // and the line says how long it was.
    static void LogError(const ph::string& text);
    // Logs prefix, a blank and the text on top of the stack: one line, the
    // cause beside the prefix. The text is kept as the last script error.
    void LogLuaError(const ph::string& prefix);
    // What the last failed DoFile or DoString said (empty before any).
    const ph::string& GetLastScriptError() const { return m_lastScriptError; }
    // Message handler of every protected call into the scripts.
    static int OnScriptError(lua_State* L);
    // lua_pcall with OnScriptError at stack index `handler`. An error that the
    // handler never saw (Lua runs no handler for a memory error, and an error
    // inside the handler replaces its message) is logged here with its text,
    // so that every failed call leaves its line. The status of the call.
    static int ProtectedCall(lua_State* L, int nargs, int nresults, int handler);
    // The text of the value at `index`: strings as they are, numbers converted,
    // any other value described by its type and, when it has one, its
    // __tostring text.
    static ph::string ErrorText(lua_State* L, int index);

    // Closes the state; later calls find no state and do nothing.
    void Close();

    // Deletes the host and its state; the next Instance() opens a fresh state.
    // For a process that runs one case after another, each on a clean state.
    static void ResetInstance();

    // Road 1: the global `name` called with the arguments; errors are logged as
    // "script call function NAME runtime error". True when the call succeeded.
    template <class... A> bool CallGlobal(const char* name, const A&... args);

    // Road 1 with one result: false (and the error or " cast failed error" line)
    // when the call fails or the result does not convert to R.
    template <class R, class... A> bool CallGlobalResult(const char* name, R& result, const A&... args);

    // Road 2: the global `name` called with the arguments for one result, for a
    // caller that chooses its own road. `read`(L, status) runs before the stack
    // is restored, with the result (status 0) or the error message on top; the
    // message handler has logged an error, nothing else is logged.
    template <class F, class... A> int CallGlobalThen(const char* name, const F& read, const A&... args);

    // The method `method` of the script object `self`, called with self and the
    // arguments. The status of the protected call: 0 on success, else the error
    // has been logged by the message handler. Nothing is logged beyond that, so
    // each caller chooses its own road.
    template <class... A> int CallMethod(const luabind::object& self, const char* method, const A&... args);

    // As CallMethod with one result kept: `read`(L, status) runs before the
    // stack is restored, with the result (status 0) or the error message on top.
    template <class F, class... A>
    int CallMethodThen(const luabind::object& self, const char* method, const F& read, const A&... args);

    // Restores the stack top when a road ends, whatever way it ends.
    class StackGuard
    {
    public:
        explicit StackGuard(lua_State* L) : m_L(L), m_top(L ? lua_gettop(L) : 0) {}
        ~StackGuard()
        {
            if (m_L)
                lua_settop(m_L, m_top);
        }
        int Top() const { return m_top; }

    private:
        lua_State* m_L;
        int m_top;
    };

private:
    ScriptHost();
    ~ScriptHost();
    // Exit-time destructor of the singleton: closes the state if still open.
    static void DestroyInstance();

    // Calls, protected and with OnScriptError as handler, the global named by
    // the string pushed first followed by `nargs` arguments.
    int PCallGlobal(int nargs, int nresults);
    int PCallMethod(int nargs, int nresults);
    void LogCallFailure(const char* name, const char* what);

    template <class T> void Push(const T& value) { luabind::object(m_state, value).push(m_state); }
    void Push(const char* value) { lua_pushstring(m_state, value); }
    void Push(const ph::string& value) { lua_pushlstring(m_state, value.data(), value.size()); }
    void Push(const luabind::object& value) { value.push(m_state); }

    lua_State* m_state;
    bool m_created;
    ph::string m_lastScriptError;
};

template <class... A> bool ScriptHost::CallGlobal(const char* name, const A&... args)
{
    if (!m_state)
        return false;
    StackGuard guard(m_state);
    lua_pushstring(m_state, name);
    (Push(args), ...);
    if (PCallGlobal(static_cast<int>(sizeof...(A)), 0) != 0)
    {
        LogCallFailure(name, " runtime error");
        return false;
    }
    return true;
}

template <class R, class... A>
bool ScriptHost::CallGlobalResult(const char* name, R& result, const A&... args)
{
    if (!m_state)
        return false;
    bool converted = false;
    const int status = CallGlobalThen(
        name,
        [&](lua_State* L, int code)
        {
            if (code != 0)
                return;
            luabind::object value(luabind::from_stack(L, -1));
            boost::optional<R> cast = luabind::object_cast_nothrow<R>(value);
            if (cast)
            {
                result = *cast;
                converted = true;
            }
        },
        args...);
    if (status != 0)
    {
        LogCallFailure(name, " runtime error");
        return false;
    }
    if (!converted)
    {
        LogCallFailure(name, " cast failed error");
        return false;
    }
    return true;
}

template <class F, class... A>
int ScriptHost::CallGlobalThen(const char* name, const F& read, const A&... args)
{
    if (!m_state)
        return LUA_ERRRUN;
    StackGuard guard(m_state);
    lua_pushstring(m_state, name);
    (Push(args), ...);
    const int status = PCallGlobal(static_cast<int>(sizeof...(A)), 1);
    read(m_state, status);
    return status;
}

template <class... A>
int ScriptHost::CallMethod(const luabind::object& self, const char* method, const A&... args)
{
    if (!m_state)
        return LUA_ERRRUN;
    StackGuard guard(m_state);
    lua_pushstring(m_state, method);
    Push(self);
    (Push(args), ...);
    return PCallMethod(static_cast<int>(sizeof...(A)) + 1, 0);
}

template <class F, class... A>
int ScriptHost::CallMethodThen(const luabind::object& self, const char* method, const F& read,
                               const A&... args)
{
    if (!m_state)
        return LUA_ERRRUN;
    StackGuard guard(m_state);
    lua_pushstring(m_state, method);
    Push(self);
    (Push(args), ...);
    const int status = PCallMethod(static_cast<int>(sizeof...(A)) + 1, 1);
    read(m_state, status);
    return status;
}

} // namespace wf
