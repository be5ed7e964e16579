#include "platform/win32/Win32MessageBox.h"

#include "platform/win32/Win32Window.h"

#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// While a box waits for its click the frame loop does not run, so the quit
// that the video layer makes of SIGINT and SIGTERM would wait with it: a
// supervisor, a logout or Ctrl+C could not end the program. The box restores
// their default action while it is up.
class DefaultStopSignals
{
public:
    DefaultStopSignals()
    {
        struct sigaction stop = {};
        stop.sa_handler = SIG_DFL;
        sigemptyset(&stop.sa_mask);
        for (int i = 0; i < kCount; ++i)
            sigaction(kSignals[i], &stop, &m_saved[i]);
    }
    ~DefaultStopSignals()
    {
        for (int i = 0; i < kCount; ++i)
            sigaction(kSignals[i], &m_saved[i], nullptr);
    }
    DefaultStopSignals(const DefaultStopSignals&) = delete;
    DefaultStopSignals& operator=(const DefaultStopSignals&) = delete;

private:
    static constexpr int kCount = 2;
    static constexpr int kSignals[kCount] = {SIGINT, SIGTERM};
    struct sigaction m_saved[kCount];
};

} // namespace

bool MessageBoxIsHeadless()
{
    if (std::getenv("MORVEX_HEADLESS") || *Win32DisplayProblem())
        return true;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(display && *display) && !(wayland && *wayland);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    const char* t = text ? text : "";
    const char* c = caption ? caption : "";
    if (!MessageBoxIsHeadless())
    {
        Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
        const UINT icon = type & 0xF0u;
        if (icon == MB_ICONERROR)
            flags = SDL_MESSAGEBOX_ERROR;
        else if (icon == MB_ICONWARNING)
            flags = SDL_MESSAGEBOX_WARNING;
        // The owner is an opaque handle here; the box is shown without a parent,
        // which keeps it usable before the window exists and after it is gone.
        (void)owner;
        DefaultStopSignals stoppable;
        if (SDL_ShowSimpleMessageBox(flags, c, t, nullptr) == 0)
            return IDOK;
    }
    std::fprintf(stderr, "%s: %s\n", c, t);
    std::fflush(stderr);
    return IDOK;
}
