#pragma once
// The framework application. Only the system message exists so far.
#include "foundation/String.h"

namespace wf
{

class Application
{
public:
    // A modal warning box with the caption and text (logged at level 2 first).
    // Without a display, or with MORVEX_HEADLESS set, the text goes to the log
    // and to standard error instead of blocking.
    static void ShowSystemMessage(const ph::string& caption, const ph::string& text);
};

} // namespace wf
