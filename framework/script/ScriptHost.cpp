#include "framework/script/ScriptHost.h"

#include "foundation/FileSystem.h"
#include "foundation/Log.h"

#include <luabind/exception_handler.hpp>

extern "C"
{
#include <lauxlib.h>
#include <lualib.h>
}

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace wf
{
namespace
{

// [name, args...] -> results of _G[name](args...). Runs inside the protected
// call, so a missing or non-callable global raises an ordinary Lua error.
int GlobalTrampoline(lua_State* L)
{
    const char* name = lua_tostring(L, 1);
    lua_getfield(L, LUA_GLOBALSINDEX, name ? name : "");
    lua_replace(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// [method, self, args...] -> results of self[method](self, args...). Indexing
// a value that is no table raises inside the protected call as well.
int MethodTrampoline(lua_State* L)
{
    const char* name = lua_tostring(L, 1);
    lua_getfield(L, 2, name ? name : "");
    lua_replace(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Stack: ... [name] [args x nargs]. The handler and the trampoline go below the
// name; the trampoline receives the name and the arguments.
int PCallThrough(lua_State* L, lua_CFunction trampoline, int nargs, int nresults)
{
    const int base = lua_gettop(L) - nargs;
    lua_pushcfunction(L, &ScriptHost::OnScriptError);
    lua_insert(L, base);
    lua_pushcfunction(L, trampoline);
    lua_insert(L, base + 1);
    return ScriptHost::ProtectedCall(L, nargs + 1, nresults, base);
}

ScriptHost* hostInstance = nullptr;

// The longest error text that goes into the log whole: a script may raise a
// string of any size, and a line of hundreds of megabytes takes the log (and
// the memory of the logging) with it. The value raised stays whole.
const size_t LoggedErrorLimit = 64 * 1024;

void LogErrorLine(const ph::string& prefix, const char* text, size_t length)
{
    if (length <= LoggedErrorLimit)
        LOG(0) << prefix << std::string_view(text, length);
    else
        LOG(0) << prefix << std::string_view(text, LoggedErrorLimit) << "... (cut: the error text is "
               << length << " bytes long)";
}

// The text of the error value at `index` into the log, after `prefix`, as
// LogError writes it but without a copy of a long string.
void LogErrorAt(lua_State* L, int index, const ph::string& prefix)
{
    const int type = lua_type(L, index);
    size_t length = 0;
    const char* text = type == LUA_TSTRING ? lua_tolstring(L, index, &length) : nullptr;
    if (text)
        LogErrorLine(prefix, text, length);
    else
        ScriptHost::LogError(prefix + ScriptHost::ErrorText(L, index));
}

void RaiseScriptError(lua_State* L, const ScriptError& error)
{
    error.Push(L);
}

} // namespace

ScriptError::ScriptError(lua_State* L, int index)
    : m_value(luabind::from_stack(L, index)), m_text(ScriptHost::ErrorText(L, index))
{
}

ScriptError::ScriptError(lua_State* L, const ph::string& message) : m_value(L, message), m_text(message) {}

void ScriptError::Push(lua_State* L) const
{
    if (m_value.is_valid())
        m_value.push(L);
    else
        lua_pushlstring(L, m_text.data(), m_text.size());
}

ScriptHost::ScriptHost() : m_state(nullptr), m_created(false)
{
    m_state = luaL_newstate();
    luaL_openlibs(m_state);
    luabind::open(m_state);
    luabind::set_pcall_callback(&ScriptHost::OnScriptError);
    // The binding library keeps its handlers for the whole process.
    static bool scriptErrorsRaised = false;
    if (!scriptErrorsRaised)
        luabind::register_exception_handler<ScriptError>(&RaiseScriptError);
    scriptErrorsRaised = true;
    m_created = true;
}

ScriptHost::~ScriptHost()
{
    Close();
}

void ScriptHost::DestroyInstance()
{
    ResetInstance();
}

void ScriptHost::ResetInstance()
{
    delete hostInstance;
    hostInstance = nullptr;
}

ScriptHost* ScriptHost::Instance()
{
    static bool exitHandlerSet = false;
    if (!hostInstance)
    {
        hostInstance = new ScriptHost();
        if (!exitHandlerSet)
            std::atexit(&ScriptHost::DestroyInstance);
        exitHandlerSet = true;
    }
    return hostInstance;
}

void ScriptHost::Close()
{
    if (m_state)
    {
        lua_State* L = m_state;
        m_state = nullptr;
        lua_close(L);
    }
}

bool ScriptHost::IsScriptRunning() const
{
    lua_Debug frame;
    return m_state && lua_getstack(m_state, 0, &frame);
}

ph::string ScriptHost::ErrorText(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    if (type == LUA_TSTRING || type == LUA_TNUMBER)
    {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return text ? ph::string(text, length) : ph::string();
    }
    // A script may raise any value: the line says what it was, with the
    // value's own text when it has one, rather than nothing.
    ph::string text = ph::string("(error object is a ") + lua_typename(L, type) + " value";
    if (type != LUA_TNONE && luaL_getmetafield(L, index, "__tostring"))
    {
        lua_pushvalue(L, index < 0 && index > LUA_REGISTRYINDEX ? index - 1 : index);
        // A failing __tostring must not raise again from here.
        if (lua_pcall(L, 1, 1, 0) == 0 && lua_type(L, -1) == LUA_TSTRING)
        {
            size_t length = 0;
            const char* own = lua_tolstring(L, -1, &length);
            text += ": " + ph::string(own, length);
        }
        lua_pop(L, 1);
    }
    return text + ")";
}

void ScriptHost::LogError(const ph::string& text)
{
    LogErrorLine(ph::string(), text.data(), text.size());
}

void ScriptHost::LogLuaError(const ph::string& prefix)
{
    if (!m_state)
        return;
    // Kept for the caller as far as it is logged.
    size_t length = 0;
    const char* text = lua_type(m_state, -1) == LUA_TSTRING ? lua_tolstring(m_state, -1, &length) : nullptr;
    m_lastScriptError = text ? ph::string(text, std::min(length, LoggedErrorLimit)) : ErrorText(m_state, -1);
    LogErrorAt(m_state, -1, prefix + " ");
}

int ScriptHost::OnScriptError(lua_State* L)
{
    LogErrorAt(L, -1, ph::string());
    return 1;
}

int ScriptHost::ProtectedCall(lua_State* L, int nargs, int nresults, int handler)
{
    const int status = lua_pcall(L, nargs, nresults, handler);
    if (status == LUA_ERRMEM || status == LUA_ERRERR)
        LogErrorAt(L, -1, ph::string());
    return status;
}

int ScriptHost::PCallGlobal(int nargs, int nresults)
{
    return PCallThrough(m_state, &GlobalTrampoline, nargs, nresults);
}

int ScriptHost::PCallMethod(int nargs, int nresults)
{
    return PCallThrough(m_state, &MethodTrampoline, nargs, nresults);
}

void ScriptHost::LogCallFailure(const char* name, const char* what)
{
    LogError(ph::string("script call function ") + (name ? name : "") + what);
}

bool ScriptHost::DoString(const ph::string& text)
{
    if (!m_state)
        return false;
    StackGuard guard(m_state);
    try
    {
        int rc = luaL_loadbuffer(m_state, text.data(), text.size(), text.c_str());
        if (rc == 0)
            rc = lua_pcall(m_state, 0, LUA_MULTRET, 0);
        if (rc != 0)
        {
            LogLuaError("Lua do string error:");
            return false;
        }
    }
    catch (const luabind::error&)
    {
        LogError("script do string runtime error:");
        return false;
    }
    catch (const luabind::cast_failed&)
    {
        LogError("script do string cast failed error:");
        return false;
    }
    return true;
}

bool ScriptHost::DoFile(const ph::string& name)
{
    if (!m_state)
        return false;
    ph::FileSystem* fs = ph::FileSystem::Instance();
    if (fs->IsArchiveMounted())
    {
        ph::IInputStream* stream = fs->OpenInput(name);
        if (!stream)
            return false;
        // The whole entry, at its exact length: nothing of the script is cut.
        const char* data = static_cast<const char*>(stream->GetData());
        const int size = stream->GetSize();
        const bool ok =
            DoString(data && size > 0 ? ph::string(data, static_cast<size_t>(size)) : ph::string());
        stream->Release();
        return ok;
    }
    StackGuard guard(m_state);
    const ph::string path = fs->ResolvePath(name);
    int rc = luaL_loadfile(m_state, path.c_str());
    if (rc == 0)
        rc = lua_pcall(m_state, 0, LUA_MULTRET, 0);
    if (rc != 0)
    {
        LogLuaError("Lua do file error:");
        return false;
    }
    return true;
}

void ScriptHost::CallFunction(const ph::string& name)
{
    try
    {
        CallGlobal(name.c_str());
    }
    catch (const luabind::cast_failed&)
    {
        LogCallFailure(name.c_str(), " cast failed error");
    }
    catch (const luabind::error&)
    {
        LogCallFailure(name.c_str(), " runtime error");
    }
}

} // namespace wf
