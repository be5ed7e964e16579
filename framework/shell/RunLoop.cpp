#include "framework/shell/RunLoop.h"

#include "engine/ENG.h"
#include "foundation/EngineContext.h"
#include "render/RenderContext.h"

#include <algorithm>
#include <deque>

namespace wf
{
namespace
{

// Not counted: a loop is on the stack only while its Run holds a reference.
std::deque<RunLoop*>& LoopStack()
{
    static std::deque<RunLoop*> stack;
    return stack;
}

// A scale that is not positive would put every position at infinity.
float UsableScale(float scale)
{
    return scale > 0 ? scale : 1.0f;
}

int ConvertedType(const engInputEvent& event)
{
    switch (event.type)
    {
    case ENG_EVENT_KEYDOWN:
        return InputEventType::KeyDown;
    case ENG_EVENT_KEYUP:
        return InputEventType::KeyUp;
    case ENG_EVENT_MBUTTONDOWN:
        return event.key == 1 ? InputEventType::LeftMouseDown
                              : (event.key == 2 ? InputEventType::RightMouseDown : InputEventType::None);
    case ENG_EVENT_MBUTTONUP:
        return event.key == 1 ? InputEventType::LeftMouseUp
                              : (event.key == 2 ? InputEventType::RightMouseUp : InputEventType::None);
    case ENG_EVENT_MOUSEMOVE:
        return InputEventType::MouseMove;
    case ENG_EVENT_MOUSEWHEEL:
        return InputEventType::MouseWheel;
    default:
        return InputEventType::None;
    }
}

} // namespace

void RunLoopDelegate::RunLoopWillStart(RunLoop*) {}

void RunLoopDelegate::RunLoopDidStop(RunLoop*) {}

RunLoop::RunLoop() : m_flags(0), m_delegate(nullptr) {}

RunLoop::~RunLoop()
{
    // Run keeps its loop alive, so this only matters for a loop that never
    // got to leave: the stack must not point at freed memory.
    LeaveStack();
}

void RunLoop::Run()
{
    if (m_delegate)
        m_delegate->RunLoopWillStart(this);
    Retain();
    LoopStack().push_back(this);
    m_flags |= FlagRunning;

    if (ENG* eng = engCreate())
    {
        eng->System_SetStateFunc(ENG_FRAMEFUNC, &RunLoop::FrameCallback);
        eng->System_Start();
        eng->Release();
    }

    // The engine's loop ended without a stop request (the window closed, or
    // the loop could not start): the loop leaves the stack all the same, so
    // that no later frame steps a loop that has returned.
    if (IsRunning())
    {
        LeaveStack();
        m_flags &= ~static_cast<uint32_t>(FlagRunning | FlagStopRequested);
    }
    Release();
}

bool RunLoop::Frame()
{
    if (IsStopRequested())
    {
        LeaveStack();
        m_flags &= ~static_cast<uint32_t>(FlagRunning | FlagStopRequested);
        if (m_delegate)
            m_delegate->RunLoopDidStop(this);
        return true;
    }

    ENG* eng = engCreate();
    if (!eng)
        return true;
    // The frame updates first and only then routes the input queued for it.
    if (m_delegate)
        m_delegate->RunLoopFrame(this, eng->Timer_GetDelta());

    engInputEvent queued;
    while (eng->Input_GetEvent(&queued))
    {
        // The delegate is read again for each event: a frame may hand the
        // loop to another receiver, or take the receiver away.
        if (!m_delegate)
            continue;
        InputEvent event = ConvertInputEvent(queued);
        m_delegate->HandleRunLoopEvent(this, &event);
    }
    eng->Release();
    return false;
}

bool RunLoop::FrameCallback()
{
    RunLoop* top = Current();
    return top ? top->Frame() : true;
}

InputEvent RunLoop::ConvertInputEvent(const engInputEvent& event)
{
    float scaleX = 1, scaleY = 1;
    if (const pr::RenderContext* context = EngineContext::defaultRenderContext)
    {
        scaleX = UsableScale(context->GetScaleX());
        scaleY = UsableScale(context->GetScaleY());
    }
    const ph::Vector<float> position(event.x / scaleX, event.y / scaleY);
    return InputEvent(position, event.wheel, ConvertedType(event), event.key, event.chr, event.flags);
}

RunLoop* RunLoop::Current()
{
    return LoopStack().empty() ? nullptr : LoopStack().back();
}

size_t RunLoop::StackDepth()
{
    return LoopStack().size();
}

void RunLoop::LeaveStack()
{
    std::deque<RunLoop*>& stack = LoopStack();
    const auto found = std::find(stack.rbegin(), stack.rend(), this);
    if (found != stack.rend())
        stack.erase(std::next(found).base());
}

} // namespace wf
