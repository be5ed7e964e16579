#pragma once
struct lua_State;

// "ShowConsole", the class "Console" (needs "Element" first) with "Log",
// "BlockExecution" and "RegisterCommand", the global "Console", the commands
// "exit", "collectGarbage" and "dropTextureCache", and the built-in
// "ConsoleCommands" table with "ProcessConsoleCommand".
void RegisterConsoleLuaApi(lua_State* L);
