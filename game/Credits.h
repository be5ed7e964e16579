#pragma once
// The game's credits, handed to a display that the scripts build: the list is
// the engine's, the layout and look are the script object's.
#include "foundation/LuaApi.h"

// Calls, as methods of the display, "addImage" with the logo, then for each
// section "addTitle" and one "addHeading2" per entry, with "addSpace" between
// the parts, and ends with the closing line. False without any call when the
// display is not a userdata (a script class instance or an engine object),
// and false as soon as one call fails (its error is logged by the script
// host); what was added before stays in the display.
bool FillCredits(const luabind::object& display);
