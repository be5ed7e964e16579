// Linked into the test binaries of the framework and the game: after each
// case the framework's singletons go (the console, the script host and its
// state), the file system forgets its base folder and archive, and the
// pending window events, the platform's input state and the window's last
// mouse move are emptied. The next case, run in the same process, then starts
// from what a process of its own would give it: a class registered twice on
// one state would make every overloaded call ambiguous, a console would keep
// the lines and input of earlier cases, and an event or a move left by an
// earlier window would reach, or hide from, the next one.
#include "foundation/FileSystem.h"
#include "framework/script/ScriptHost.h"
#include "framework/shell/ApplicationWin32.h"
#include "framework/ui/Console.h"
#include "platform/win32/Win32Input.h"
#include "platform/win32/Win32Messages.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace
{

class FreshFrameworkState : public ::testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        wf::Console::ResetInstance();
        wf::ScriptHost::ResetInstance();
        ph::FileSystem* files = ph::FileSystem::Instance();
        files->UnmountArchive();
        files->SetBasePath("");
        if (SDL_WasInit(SDL_INIT_EVENTS))
        {
            SDL_PumpEvents();
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        }
        Win32ClearMessageQueue();
        Win32ResetInputState();
        wf::ApplicationWin32::ForgetLastMove();
    }
};

const bool installed = []
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshFrameworkState());
    return true;
}();

} // namespace
