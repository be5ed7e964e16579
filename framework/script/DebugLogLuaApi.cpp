#include "framework/script/DebugLogLuaApi.h"

#include "foundation/LuaApi.h"
#include "framework/ui/Console.h"

namespace
{

// Lines from scripts for the console only; the log file does not get them.
void DebugLog(const ph::string& text)
{
    if (wf::Console* console = wf::Console::Instance())
        console->AddLines(text);
}

} // namespace

void RegisterDebugLogLuaApi(lua_State* L)
{
    using namespace luabind;
    module(L)[def("DebugLog", &DebugLog)];
}
