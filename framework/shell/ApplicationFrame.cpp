// One frame of the application: the hover test and the update, the drawing,
// and the routing of each input event to the hovered element, the first
// responder or the drag capture. Each of the three opens its own pool, so
// that what a script or a factory autoreleases there ends with that step.
#include "framework/shell/Application.h"

#include "engine/ENG.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/EngineContext.h"
#include "framework/media/AudioManager.h"
#include "framework/script/ScriptHost.h"
#include "render/RenderContext.h"

namespace wf
{

void Application::RunLoopFrame(RunLoop* loop, float dt)
{
    ph::AutoreleasePool pool;
    UpdateMousePosition();
    if (!IsTrackingMouse())
    {
        InputEvent hover(ph::Vector<float>(m_mouseX, m_mouseY), 0, InputEventType::MouseMove, 0, 0, 0);
        UpdateHover(&hover);
    }
    if (!Update(dt))
        (loop ? loop : m_runLoop.get())->RequestStop();
    if (lua_State* L = ScriptHost::Instance()->GetState())
        lua_gc(L, LUA_GCCOLLECT, 0);
}

bool Application::Update(float dt)
{
    // Fades first: a movie sets its own track's volume again later in the
    // same frame.
    AudioManager::Instance()->Update(dt);
    UpdateChildren(dt);
    if (m_cursor && m_cursor->GetAnimation())
        m_cursor->GetAnimation()->Update(dt);
    return true;
}

void Application::RenderFrame()
{
    pr::RenderContext* context = EngineContext::defaultRenderContext;
    if (!context)
        return;
    const bool begun = context->BeginFrame();
    // The reference the context took for this frame, given back at its end.
    ENG* frameEngine = EngineContext::renderEngine;
    EngineContext::renderEngine = nullptr;
    if (!begun)
    {
        if (frameEngine)
            frameEngine->Release();
        return;
    }
    const unsigned stamp = static_cast<unsigned>(context->GetFrameStamp());
    SortChildrenIfNeeded();
    BeginScaledRender(stamp);
    RenderChildren(stamp);
    if (m_cursor && (m_appFlags & FlagCursorVisible) && (m_appFlags & FlagWindowActive) && frameEngine &&
        frameEngine->Input_IsMouseOver())
        Cursor::Draw(m_cursorDisplayMode, m_cursor.get(), m_mouseX, m_mouseY);
    EndScaledRender(stamp);
    if (frameEngine)
    {
        frameEngine->Gfx_EndScene();
        frameEngine->Release();
    }
}

void Application::BeginScaledRender(unsigned)
{
    if (!IsScaled())
        return;
    if (ENG* eng = Engine())
        eng->Gfx_SetTransform(0, 0, 0, 0, 0, m_xScale, m_yScale);
}

void Application::EndScaledRender(unsigned)
{
    if (!IsScaled())
        return;
    if (ENG* eng = Engine())
        eng->Gfx_SetTransform();
}

void Application::UpdateMousePosition()
{
    ENG* eng = Engine();
    if (!eng)
        return;
    float x = 0, y = 0;
    eng->Input_GetMousePos(&x, &y);
    if (IsScaled() && m_xScale > 0 && m_yScale > 0)
    {
        x /= m_xScale;
        y /= m_yScale;
    }
    m_mouseX = x;
    m_mouseY = y;
}

Element* Application::LiveHoveredElement() const
{
    Element* hovered = m_hoveredElement.get();
    if (!hovered)
        return nullptr;
    const CompositeObject* root = this;
    for (const Object* node = hovered; node && !node->IsDead(); node = node->Parent())
        if (node->Parent() == root)
            return hovered;
    return nullptr;
}

bool Application::UpdateHover(InputEvent* event)
{
    // An element taken out of the tree since it was found (an item picked up
    // by its own click) is told it was left, so that it can put back what its
    // entry changed: the counted reference has kept it alive.
    ph::Pointer<Element> previous(m_hoveredElement);
    ph::Pointer<Element> found(FindElementAt(this, ElementHitTestPredicate(m_mouseX, m_mouseY)));
    if (found == previous.get())
        return false;
    if (previous)
        previous->HandleMouseExited(event);
    m_hoveredElement = found;
    if (found)
        found->HandleMouseEntered(event);
    return true;
}

void Application::HandleRunLoopEvent(RunLoop*, InputEvent* event)
{
    ph::AutoreleasePool pool;
    if (IsTrackingMouse())
    {
        TrackMouse(event);
        return;
    }
    RestoreAutohiddenCursor();
    RouteEvent(event);
}

namespace
{

// Where each kind of event starts: mouse events at the hovered element, keys
// at the first responder. Other types (a middle button) go nowhere.
struct Route
{
    int type;
    Responder::Handler handler;
    bool fromHovered;
};

const Route kRoutes[] = {
    {InputEventType::LeftMouseDown, &Responder::HandleLeftMouseDown, true},
    {InputEventType::LeftMouseUp, &Responder::HandleLeftMouseUp, true},
    {InputEventType::RightMouseDown, &Responder::HandleRightMouseDown, true},
    {InputEventType::RightMouseUp, &Responder::HandleRightMouseUp, true},
    {InputEventType::MouseMove, &Responder::HandleMouseMoved, true},
    {InputEventType::MouseWheel, &Responder::HandleMouseWheel, true},
    {InputEventType::KeyDown, &Responder::HandleKeyDown, false},
    {InputEventType::KeyUp, &Responder::HandleKeyUp, false},
};

} // namespace

void Application::RouteEvent(InputEvent* event)
{
    const Route* route = nullptr;
    for (const Route& r : kRoutes)
        if (r.type == event->type)
            route = &r;
    if (!route)
        return;
    if (event->type == InputEventType::MouseMove)
    {
        UpdateMousePosition();
        // A move that changes the hovered element is only that change.
        if (UpdateHover(event))
            return;
    }
    Responder* start = route->fromHovered ? LiveHoveredElement() : m_firstResponder;
    // With nothing hovered (or no first responder yet) the application's own
    // handlers take the event.
    Responder::DispatchToChain(start ? start : static_cast<Responder*>(this), route->handler, event);
}

void Application::BeginMouseTracking(TrackingCallback* move, TrackingCallback* release,
                                     ph::RefCounter* keepAlive)
{
    if (IsTrackingMouse())
        return;
    m_trackedButton = 1;
    m_appFlags |= FlagMouseTracking;
    m_trackMove = move;
    m_trackRelease = release;
    m_trackKeepAlive = keepAlive;
    if (m_trackMove)
        m_trackMove->Invoke(ph::Vector<float>(m_mouseX, m_mouseY));
}

void Application::TrackMouse(InputEvent* event)
{
    ENG* eng = Engine();
    if (!eng || !eng->Input_GetKeyState(m_trackedButton))
    {
        EndMouseTracking();
        return;
    }
    UpdateMousePosition();
    if ((event->type == InputEventType::LeftMouseUp && m_trackedButton == 1) ||
        (event->type == InputEventType::RightMouseUp && m_trackedButton == 2))
        EndMouseTracking();
    else if (event->type == InputEventType::MouseMove && m_trackMove)
    {
        // Held for the call: the callback may end the tracking itself.
        ph::Pointer<TrackingCallback> move(m_trackMove);
        move->Invoke(event->GetPosition());
    }
}

void Application::EndMouseTracking()
{
    if (!IsTrackingMouse())
        return;
    // The state is cleared before the call, so that the release callback may
    // start a new drag; what it calls stays alive until it returns.
    ph::Pointer<TrackingCallback> release(m_trackRelease);
    ph::Pointer<ph::RefCounter> keepAlive(m_trackKeepAlive);
    m_appFlags &= ~FlagMouseTracking;
    m_trackMove = nullptr;
    m_trackRelease = nullptr;
    m_trackKeepAlive = nullptr;
    if (release)
        release->Invoke(ph::Vector<float>(m_mouseX, m_mouseY));
}

} // namespace wf
