// Registrations whose classes are not built yet. Each is an empty function until
// its class lands; the class's own *LuaApi.cpp then defines it and its line here
// goes away.
#include "game/ScriptRegistrations.h"

