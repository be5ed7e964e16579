#include "framework/Application.h"

#include "foundation/Log.h"
#include "platform/win32/Win32MessageBox.h"

namespace wf
{

void Application::ShowSystemMessage(const ph::string& caption, const ph::string& text)
{
    if (EngineContext::logVerbosity >= 2)
    {
        LOG(2) << "Displaying system message " << caption << " : " << text;
    }
    else if (MessageBoxIsHeadless())
    {
        // Nobody sees a box here: keep the message in the log whatever the verbosity.
        ph::LogMessage(0).stream() << "Displaying system message " << caption << " : " << text;
    }
    // The engine window does not exist yet wherever this runs so far: no owner.
    MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
}

} // namespace wf
