/*
 * Binds the console to Lua and installs its built-in commands. Registration declares the class,
 * publishes the one console as a global, registers names for Tab completion, then runs a Lua chunk
 * that defines the handlers. A line entered later reaches that chunk's ProcessConsoleCommand, so
 * "exit now" becomes params {"exit", "now"} and the handler stored under "exit" runs.
 */
#include "framework/ui/ConsoleLuaApi.h"

#include "foundation/Log.h"
#include "foundation/LuaApi.h"
#include "framework/ui/Console.h"

extern "C"
{
#include <lauxlib.h>
#include <lua.h>
}

#include <cstring>

namespace
{

// The console's commands live in the scripts: a table of handlers by name, and
// the function that splits an entered line into words and runs the handler
// named by the first. Scripts add entries to the table, or replace the function.
const char* const kBuiltInCommands = "ConsoleCommands = {}\n"
                                     "ConsoleCommands['exit'] = function(params)\n"
                                     "  GetApplication():PerformExit()\n"
                                     "  return \"exiting.\"\n"
                                     "end\n"
                                     "ConsoleCommands['collectGarbage'] = function(params)\n"
                                     "  collectgarbage()\n"
                                     "  return \"calling garbage collector\"\n"
                                     "end\n"
                                     "ConsoleCommands['dropTextureCache'] = function(params)\n"
                                     "  GetApplication():DropTextureCache()\n"
                                     "  return \"dropping texture cahce\"\n"
                                     "end\n"
                                     "function ProcessConsoleCommand(console, command)\n"
                                     "  local params = {}\n"
                                     "  for word in string.gmatch(command, \"%w+\") do\n"
                                     "    table.insert(params, word)\n"
                                     "  end\n"
                                     "  for name, handler in pairs(ConsoleCommands) do\n"
                                     "    if name == params[1] then\n"
                                     "      local result = handler(params)\n"
                                     "      if result == nil then\n"
                                     "        return \"\"\n"
                                     "      end\n"
                                     "      return result\n"
                                     "    end\n"
                                     "  end\n"
                                     "  return \"Command not found: '\" .. command .. \"'\"\n"
                                     "end\n";

// Kept for scripts that call it: the console is shown by making it visible.
void ShowConsole() {}

// Leaves the Lua stack as it found it, whether or not the chunk loads. A failure is only logged,
// so registration still completes.
void RunBuiltInCommands(lua_State* L)
{
    const int top = lua_gettop(L);
    // The source text doubles as the chunk name, so Lua's error messages quote its beginning.
    int rc = luaL_loadbuffer(L, kBuiltInCommands, std::strlen(kBuiltInCommands), kBuiltInCommands);
    if (rc == 0)
        rc = lua_pcall(L, 0, 0, 0);
    // Loading and running both leave one error value on the stack when they fail, so one branch
    // handles either.
    if (rc != 0)
    {
        // Null when the error value is neither a string nor a number. The text belongs to Lua, so
        // it is logged before the stack is cut back.
        const char* message = lua_tostring(L, -1);
        LOG(0) << "Console: the built-in commands did not load: " << (message ? message : "");
    }
    lua_settop(L, top);
}

} // namespace

void RegisterConsoleLuaApi(lua_State* L)
{
    using namespace luabind;
    using wf::Console;
    // The class has to be registered before the console is assigned below, because luabind needs
    // it to convert the pointer.
    module(L)[def("ShowConsole", &ShowConsole), class_<Console, wf::Element>("Console")
                                                    .def("Log", &Console::Log)
                                                    .def("BlockExecution", &Console::BlockExecution)
                                                    .def("RegisterCommand", &Console::RegisterCommand)];

    Console* console = Console::Instance();
    // Replaces the class object that the registration stored under the same name, so scripts write
    // Console:Log(...) on the instance.
    globals(L)["Console"] = console;
    // These names only feed completion; what runs is decided by the ConsoleCommands table, so keep
    // both in step.
    for (const char* name : {"exit", "collectGarbage", "dropTextureCache"})
        console->RegisterCommand(name);
    RunBuiltInCommands(L);
}
