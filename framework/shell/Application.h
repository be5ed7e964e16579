#pragma once
// The one application object of the process: the root of the scene tree
// (every screen is its child), the delegate of its run loop (each frame and
// each input event come to it), the end of the responder chain, and the
// window shell. It owns the run loop, the current cursor, the hovered element
// and the drag callbacks, and it makes and ends the renderer, the resource
// cache, the render context and the audio device around the engine core.
//
// The order of the virtual operations is fixed: the game's application
// derives from this one and appends its own behind them.
#include "foundation/Pointer.h"
#include "foundation/String.h"
#include "foundation/Vector.h"
#include "framework/scene/CompositeObject.h"
#include "framework/scene/Element.h"
#include "framework/script/Invocation.h"
#include "framework/shell/ApplicationWin32.h"
#include "framework/shell/Responder.h"
#include "framework/shell/RunLoop.h"
#include "framework/ui/Cursor.h"

#include <cstdint>
#include <memory>

class ENG;

namespace wf
{

class ControlHost;

class Application : public CompositeObject, public RunLoopDelegate, public Responder, public ApplicationWin32
{
public:
    // m_appFlags.
    enum : uint32_t
    {
        FlagFullScreenForced = 0x1,
        FlagForcingFullScreen = 0x2,
        FlagCursorVisible = 0x4,
        FlagMouseTracking = 0x8,
        FlagWindowActive = 0x10,
        FlagCursorAutoHidden = 0x20,
    };

    typedef InvocationArg<ph::Vector<float>> TrackingCallback;

    // Installs the keyboard hook, takes the engine core, makes the run loop
    // and registers itself as the current application.
    Application();
    ~Application() override;

    // One frame step; false stops the run loop at the next frame.
    bool Update(float dt) override;

    // Both answer false.
    virtual bool OnFocusLost();
    virtual bool OnFocusGained();
    // The system message; the game's application shows a script screen.
    virtual void DisplayMessage(const ph::string& caption, const ph::string& text);
    // After every windowed/full-screen switch: the mode goes to the ini copy.
    virtual void FullScreenChanged();
    // The console when it is visible, else this application.
    virtual void UpdateFirstResponder();
    virtual void BeginScaledRender(unsigned stamp);
    virtual void EndScaledRender(unsigned stamp);

    // The engine start-up with the renderer, the resource cache, the audio
    // device and the render context; false (logged) when it cannot start.
    bool Init() override;
    // Returns when the run loop stops or the window closes.
    void Run();
    // The run loop ends at its next frame.
    void PerformExit();

    // Run loop: the frame (hover, update, garbage collection) and one event.
    void RunLoopFrame(RunLoop* loop, float dt) override;
    void HandleRunLoopEvent(RunLoop* loop, InputEvent* event) override;
    // The frame's drawing, through the engine's render function.
    void RenderFrame();

    // A key that comes this far is consumed.
    bool HandleKeyDown(InputEvent* event) override;
    bool BecomeKeyFocus() override;
    bool ResignKeyFocus() override;

    // Full screen.
    bool IsFullScreen();
    void SetFullScreen(bool full);
    // Full screen is forced when the requested size covers the desktop.
    void CheckForcedFullScreen();
    bool IsFullScreenForced() const { return (m_appFlags & FlagFullScreenForced) != 0; }
    // Asked by the engine before Alt+Enter switches.
    bool CanToggleWindowed();

    // Cursor. Null is allowed.
    void SetCursor(Cursor* cursor);
    Cursor* GetCursor() const { return m_cursor.get(); }
    void SetCursorDisplayMode(ECursorDisplayMode mode);
    ECursorDisplayMode GetCursorDisplayMode() const { return m_cursorDisplayMode; }
    void SetCursorVisible(bool visible);
    bool GetCursorVisible() const { return (m_appFlags & FlagCursorVisible) != 0; }
    // Hides the cursor until the next input event.
    void autohideCursor();
    void RestoreAutohiddenCursor();

    // A warning box with the caption and text, owned by the engine window
    // once it exists. Without a display, or with MORVEX_HEADLESS set, the
    // text goes to the log and to standard error instead of blocking.
    static void ShowSystemMessage(const ph::string& caption, const ph::string& text);
    // The current application's mouse position in logical units; (0, 0)
    // when no application exists.
    static ph::Vector<float> GetMousePosition();
    // The current application, or null.
    static Application* GetApplication();

    // Drag capture: until the tracked button is released, every move calls
    // `move` and nothing else receives mouse input; the release calls
    // `release` once. `keepAlive`, when given, is the owner of the callbacks'
    // target, retained while tracking so that the callbacks never reach a
    // freed object.
    void BeginMouseTracking(TrackingCallback* move, TrackingCallback* release,
                            ph::RefCounter* keepAlive = nullptr);
    void TrackMouse(InputEvent* event);
    void EndMouseTracking();
    bool IsTrackingMouse() const { return (m_appFlags & FlagMouseTracking) != 0; }

    // Empties the cache's textures; fonts stay.
    void DropTextureCache();
    void Minimize();
    void UpdateMousePosition();

    uint32_t GetAppFlags() const { return m_appFlags; }
    float GetMouseX() const { return m_mouseX; }
    float GetMouseY() const { return m_mouseY; }
    Responder* GetFirstResponder() const { return m_firstResponder; }
    Element* GetHoveredElement() const { return m_hoveredElement.get(); }
    RunLoop* GetRunLoop() const { return m_runLoop.get(); }
    void SetIconResource(uint16_t resource) { m_iconResource = resource; }
    const ph::string& GetIniFileName() const { return m_iniFileName; }
    void SetIniFileName(const ph::string& name) { m_iniFileName = name; }

protected:
    // The engine reference the application holds from construction to
    // destruction.
    ENG* Engine() const;

    uint32_t m_appFlags;
    ph::Pointer<RunLoop> m_runLoop;
    float m_mouseX;
    float m_mouseY;
    ph::Pointer<Cursor> m_cursor;
    ECursorDisplayMode m_cursorDisplayMode;
    ECursorDisplayMode m_savedCursorDisplayMode;
    Responder* m_firstResponder;
    ph::Pointer<Element> m_hoveredElement;
    ph::Pointer<TrackingCallback> m_trackMove;
    ph::Pointer<TrackingCallback> m_trackRelease;
    int m_trackedButton;
    uint16_t m_iconResource;
    ph::string m_iniFileName;

    // The text of the key in the default string table.
    static ph::string Localised(const char* key);

private:
    // The hovered element while it lives and still hangs in this
    // application's tree, else null: one taken out takes no more input, but
    // stays hovered until the next hit test gives it its exit.
    Element* LiveHoveredElement() const;
    // Hit-tests at the mouse position; when the element under it changed,
    // the old one gets the exit (also when it has left the tree since) and
    // the new one the entry. True on a change.
    bool UpdateHover(InputEvent* event);
    void RouteEvent(InputEvent* event);
    void ApplyCursorMode(ECursorDisplayMode mode);
    void InstallEngineCallbacks();
    // The debug console's two links: added as a child that passes unhandled
    // input on to the application, and the first responder while it is
    // visible. There is no console in this engine yet, so neither does
    // anything.
    void AttachConsole();
    Responder* VisibleConsole() const;

    ph::Pointer<ph::RefCounter> m_trackKeepAlive;
    // What the GUI controls ask for the mouse position and the slider's
    // drag, installed while the application lives.
    std::unique_ptr<ControlHost> m_controlHost;
};

} // namespace wf
