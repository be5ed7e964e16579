#include "foundation/LogLuaApi.h"

#include "foundation/Log.h"
#include "foundation/LuaApi.h"

namespace
{

void MLog(int level, const ph::string& text)
{
    // The library level is clamped inside LogMessage, so any number is safe.
    LOG(level) << text;
}

void MSetLogLevel(int level)
{
    EngineContext::logVerbosity = level;
}

} // namespace

void RegisterLogLuaApi(lua_State* L)
{
    using namespace luabind;
    module(L)[def("MLog", &MLog), def("MSetLogLevel", &MSetLogLevel)];
}
