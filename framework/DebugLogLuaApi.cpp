#include "framework/DebugLogLuaApi.h"

// The debug console does not exist yet; "DebugLog" is registered with it.
void RegisterDebugLogLuaApi(lua_State*) {}
