#pragma once
// The base of the framework's controls: a scene element that is also a clip
// rectangle, with a control rectangle, an enabled / hover / pressed state that
// follows the mouse, an action fired by a click or a key equivalent, an action
// sound and an over sound, a tag, and named attributes (numbers and texts)
// that the subclasses read when they draw. The control itself draws nothing.
#include "foundation/Pointer.h"
#include "foundation/Rect.h"
#include "foundation/String.h"
#include "framework/media/AudioTrack.h"
#include "framework/scene/Element.h"
#include "framework/script/Invocation.h"
#include "render/RenderClipper.h"

#include <map>

class ENG;

namespace wf
{

// What the controls ask of the application: the mouse position in layout
// units and the mouse tracking that a slider drag runs on. The application
// installs itself; with none installed (tests, tools, start-up) a drag does
// not start and the mouse is taken to be at (0, 0).
class ControlHost
{
public:
    virtual ~ControlHost() {}
    virtual ph::Vector<float> GetMousePosition() = 0;
    // Calls `move` at once with the current mouse position and then with each
    // mouse move, and `end` once at the release; keeps both alive meanwhile.
    virtual void BeginMouseTracking(InvocationArg<ph::Vector<float>>* move,
                                    InvocationArg<ph::Vector<float>>* end) = 0;

    // Null when no application is running.
    static ControlHost* Get();
    // Not owned; null uninstalls.
    static void Set(ControlHost* host);
};

class GUIControl : public Element, public pr::RenderClipper
{
public:
    enum
    {
        StateEnabled = 1,
        StateHover = 2,
        StateLeftPressed = 4,
        StateRightPressed = 8
    };

    typedef InvocationArg<GUIControl*> Action;

    GUIControl();
    ~GUIControl() override;

    // Polls the key equivalent, then updates the children.
    bool Update(float dt) override;
    // The drawn rectangle (see GetDrawnRect) takes the point, edges included.
    bool HitTest(ph::Vector<float> point) override;
    // The rect's origin follows the element's position.
    void OnPositionChanged(const ph::Vector<float>& oldPosition) override;
    // Called after either SetAttribute stored its value.
    virtual void OnAttributeChanged(const ph::string& name);

    bool HandleLeftMouseDown(InputEvent* event) override;
    bool HandleLeftMouseUp(InputEvent* event) override;
    bool HandleRightMouseDown(InputEvent* event) override;
    bool HandleRightMouseUp(InputEvent* event) override;
    bool HandleMouseEntered(InputEvent* event) override;
    bool HandleMouseExited(InputEvent* event) override;

    // The click: nothing while disabled; else the action sound restarts and
    // the action is invoked with the control.
    void PerformClick();

    // Replaces the rect; the element's position stays.
    void SetRect(float x, float y, float width, float height);
    ph::Rect_t<float> GetRect() const { return m_rect; }

    int GetTag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // The control holds one reference to each action; null clears.
    Action* GetAction() const { return m_action.get(); }
    void SetAction(Action* action) { m_action = action; }
    Action* GetSecondaryAction() const { return m_secondaryAction.get(); }
    void SetSecondaryAction(Action* action) { m_secondaryAction = action; }

    bool IsEnabled() const { return (m_state & StateEnabled) != 0; }
    void SetEnabled(bool enabled) { SetState(StateEnabled, enabled); }
    void Enable() { SetEnabled(true); }
    void Disable() { SetEnabled(false); }
    unsigned GetState() const { return m_state; }

    // The sound the audio manager holds under the name; an unknown name
    // leaves the control silent.
    void SetActionSound(const ph::string& name);
    void SetOverSound(const ph::string& name);
    void SetActionSound(AudioTrack* sound) { m_actionSound = sound; }
    void SetOverSound(AudioTrack* sound) { m_overSound = sound; }
    AudioTrack* GetActionSound() const { return m_actionSound.get(); }
    AudioTrack* GetOverSound() const { return m_overSound.get(); }

    void SetAttribute(const ph::string& name, float value);
    void SetAttribute(const ph::string& name, const ph::string& value);
    // Whether the attribute is set, and its value into `value`.
    bool GetNumericAttribute(const ph::string& name, float& value) const;
    bool GetTextAttribute(const ph::string& name, ph::string& value) const;

    int GetKeyEquivalent() const { return m_keyEquivalent; }
    // Values of 0 or less mean none.
    void SetKeyEquivalent(int key) { m_keyEquivalent = key; }

protected:
    void SetState(unsigned bits, bool on) { m_state = on ? (m_state | bits) : (m_state & ~bits); }
    // Stops the sound and plays it from the start.
    static void Restart(AudioTrack* sound);
    // The rect with its origin mapped through the world matrix, size unchanged.
    ph::Rect_t<float> GetDrawnRect() const;
    // Clip this control's own drawing to the clipper's rectangle while it is
    // enabled; every BeginClip is paired with an EndClip.
    void BeginClip() const;
    void EndClip() const;
    // Restarts the action sound and invokes the action, keeping the control
    // and the action alive through the call (an action may destroy either).
    void FireAction();

    std::map<ph::string, float> m_numericAttributes;
    std::map<ph::string, ph::string> m_textAttributes;
    unsigned m_state;
    ph::Pointer<Action> m_action;
    ph::Pointer<Action> m_secondaryAction;
    ph::Pointer<AudioTrack> m_actionSound;
    ph::Pointer<AudioTrack> m_overSound;
    int m_tag;
    int m_keyEquivalent;
    ph::Rect_t<float> m_rect;
};

} // namespace wf
