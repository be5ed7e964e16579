#pragma once
// Turns the engine's blocking frame loop into frames and input events for a
// delegate. The loop installs one frame function in the engine; each engine
// frame it hands the frame time to its delegate, then every input event the
// engine queued since the last frame, converted to logical units, in queue
// order. Loops nest on a process-wide stack, and the frame function always
// steps the loop on top of it.
#include "engine/EngineTypes.h"
#include "foundation/RefCounter.h"
#include "framework/shell/InputEvent.h"

#include <cstddef>
#include <cstdint>

namespace wf
{

class RunLoop;

// The receiver of a run loop's callbacks. The order of the operations is
// fixed.
class RunLoopDelegate
{
public:
    // Once per input event, after the frame; the event lives for the call only.
    virtual void HandleRunLoopEvent(RunLoop* loop, InputEvent* event) = 0;
    virtual void RunLoopWillStart(RunLoop* loop);
    // Only when the loop stops on request.
    virtual void RunLoopDidStop(RunLoop* loop);
    // Once per engine frame, dt in seconds.
    virtual void RunLoopFrame(RunLoop* loop, float dt) = 0;

protected:
    ~RunLoopDelegate() {}
};

class RunLoop : public ph::RefCounter
{
public:
    enum
    {
        FlagRunning = 0x1,
        FlagStopRequested = 0x2
    };

    RunLoop();
    ~RunLoop() override;

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Blocks until the engine's frame loop ends: on a stop request, or when
    // the window's quit message arrives. Either way the loop leaves the stack.
    void Run();
    // One step of this loop; true ends the engine's frame loop.
    bool Frame();
    // The engine's frame function: one step of the loop on top of the stack.
    // With no loop running it ends the engine's frame loop.
    static bool FrameCallback();

    // The loop ends at its next frame.
    void RequestStop() { m_flags |= FlagStopRequested; }
    bool IsRunning() const { return (m_flags & FlagRunning) != 0; }
    bool IsStopRequested() const { return (m_flags & FlagStopRequested) != 0; }
    uint32_t GetFlags() const { return m_flags; }

    // Not owned.
    RunLoopDelegate* GetDelegate() const { return m_delegate; }
    void SetDelegate(RunLoopDelegate* delegate) { m_delegate = delegate; }

    // The engine event in the framework's form, its position divided by the
    // default render context's scale (window pixels to logical units).
    static InputEvent ConvertInputEvent(const engInputEvent& event);

    // The loop on top of the stack, or null.
    static RunLoop* Current();
    static size_t StackDepth();

private:
    // Takes this loop off the stack wherever it stands.
    void LeaveStack();

    uint32_t m_flags;
    RunLoopDelegate* m_delegate;
};

} // namespace wf
