/*
 * Moves buffer swaps to a second thread, steered by flags that one mutex guards and one condition
 * variable announces. Start blocks until Run has reported whether its context became current. From
 * then on Swap sets m_pending, Run swaps the window and clears it, and Wait sleeps until it is
 * clear. The destructor drains the last frame, sets m_quit and joins.
 */
#include "platform/d3d8/PresentThread.h"

#include <pthread.h>

#include <cstdio>

namespace d3d8
{

std::unique_ptr<PresentThread> PresentThread::Start(SDL_Window* window, SDL_GLContext drawing)
{
    // Making a context makes it current: the drawing one comes back at once.
    SDL_GLContext context = SDL_GL_CreateContext(window);
    SDL_GL_MakeCurrent(window, drawing);
    if (!context)
    {
        std::fprintf(stderr, "d3d8: frames are presented on the drawing thread: no second context: %s\n",
                     SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<PresentThread> presenter(new PresentThread(window, context));
    std::unique_lock<std::mutex> lock(presenter->m_mutex);
    // Run sets m_ready on failure too, so this wait ends either way.
    presenter->m_changed.wait(lock, [&] { return presenter->m_ready; });
    const bool current = presenter->m_current;
    const std::string why = presenter->m_error;
    // Released before a failed presenter is destroyed, since its destructor locks the same mutex.
    lock.unlock();
    if (!current)
    {
        std::fprintf(stderr, "d3d8: frames are presented on the drawing thread: %s\n", why.c_str());
        return nullptr;
    }
    return presenter;
}

PresentThread::PresentThread(SDL_Window* window, SDL_GLContext context)
    : m_window(window), m_context(context), m_thread(&PresentThread::Run, this)
{
}

PresentThread::~PresentThread()
{
    // A frame handed over is shown before the thread goes.
    Wait();
    {
        // Quitting must come after the wait: Run tests m_quit first and would drop a pending
        // frame.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
    SDL_GL_DeleteContext(m_context);
}

void PresentThread::Swap()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending = true;
    }
    m_changed.notify_all();
}

void PresentThread::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return !m_pending; });
}

void PresentThread::Run()
{
    pthread_setname_np(pthread_self(), "d3d8 present");
    const bool current = SDL_GL_MakeCurrent(m_window, m_context) == 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_current = current;
    if (!current)
        m_error = SDL_GetError();
    m_ready = true;
    m_changed.notify_all();
    while (current)
    {
        m_changed.wait(lock, [&] { return m_pending || m_quit; });
        if (m_quit)
            break;
        // The mutex is free during the slow swap, while m_pending stays true and keeps Wait
        // blocked.
        lock.unlock();
        SDL_GL_SwapWindow(m_window);
        lock.lock();
        m_pending = false;
        m_changed.notify_all();
    }
    lock.unlock();
    if (current)
        SDL_GL_MakeCurrent(m_window, nullptr);
}

} // namespace d3d8
