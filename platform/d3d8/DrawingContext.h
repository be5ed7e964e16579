#pragma once
// The device's OpenGL context on the drawing thread, and the frame on its way
// to the display. While the present thread shows a frame, nothing else may
// touch the window's framebuffer or the context's state. The context is
// therefore reached only through Settle, which first waits for that frame:
// the device's code that calls OpenGL asks for the Settled it returns, and
// nothing else makes one, so an entry point cannot draw before the frame on
// its way is on the display. A Settled cannot be copied, and Show uses it up:
// once a frame is on its way, the next call needs a new Settle.
#include "platform/d3d8/PresentThread.h"

#include <SDL.h>

#include <memory>

namespace d3d8
{

class DrawingContext
{
public:
    // Proof that no frame is on its way, as of the Settle that made it.
    class Settled
    {
    public:
        Settled(Settled&& other) noexcept : m_live(other.m_live) { other.m_live = false; }
        Settled(const Settled&) = delete;
        Settled& operator=(const Settled&) = delete;
        Settled& operator=(Settled&&) = delete;

        // Whether the context is still there (the device has not let go);
        // false for a Settled moved from or used up.
        bool Live() const { return m_live; }

    private:
        friend class DrawingContext;
        explicit Settled(bool live) : m_live(live) {}
        bool m_live;
    };

    DrawingContext(SDL_Window* window, SDL_GLContext context) : m_window(window), m_context(context) {}
    DrawingContext(const DrawingContext&) = delete;
    DrawingContext& operator=(const DrawingContext&) = delete;

    // Presents from a thread of its own from now on (where the driver's swap
    // makes the caller wait for a copy of the frame: see DriverProfile).
    void StartPresentThread();
    // Returns once the frame handed over last is on the display.
    Settled Settle();
    // Shows the frame drawn: hands it to the present thread and returns at
    // once, or swaps here. Either way the Settled is used up.
    void Show(Settled&&);
    // Ends the present thread once the frame on its way is shown; what the
    // context holds can then be deleted, and the context with Close.
    Settled StopPresenting();
    void Close();

private:
    SDL_Window* m_window;
    SDL_GLContext m_context;
    std::unique_ptr<PresentThread> m_presenter;
    bool m_pending = false;
};

} // namespace d3d8
