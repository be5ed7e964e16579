#pragma once
// Presents frames on a thread of its own, for drivers whose swap copies the
// whole frame to the display while the caller waits (a software rasteriser
// putting its image to the X server). The thread holds a second context on
// the same window, since a swap needs a current context on the thread that
// makes it; the frame itself stays in the window's framebuffer, which both
// contexts share.
#include <SDL.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace d3d8
{

class PresentThread
{
public:
    // Makes the second context and the thread. The drawing context stays
    // current on the calling thread. Null when either cannot be made.
    static std::unique_ptr<PresentThread> Start(SDL_Window* window, SDL_GLContext drawing);

    // Shows the frame handed over last, if it is not on the display yet,
    // then ends the thread.
    ~PresentThread();
    PresentThread(const PresentThread&) = delete;
    PresentThread& operator=(const PresentThread&) = delete;

    // Hands the finished frame over and returns at once; the caller draws
    // nothing into the window until Wait has returned.
    void Swap();
    // Returns once the frame handed over last is on the display.
    void Wait();

private:
    PresentThread(SDL_Window* window, SDL_GLContext context);
    void Run();

    SDL_Window* m_window;
    SDL_GLContext m_context;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ready = false;
    bool m_current = false;
    bool m_pending = false;
    bool m_quit = false;
    std::string m_error;
    // Last: the thread starts in the initialiser list and at once uses the
    // members above, which are made in the order they are declared here.
    std::thread m_thread;
};

} // namespace d3d8
