#pragma once
// The game's image button: one texture cut into frames stacked top to bottom
// (normal, pressed, hover, disabled), drawn unrotated over its world bounds.
// It runs a click action, a double-click action and a right-click action,
// plays a sound on a click and on the mouse's entry, carries a caption label
// and can follow the mouse pointer.
#include "foundation/Pointer.h"
#include "foundation/String.h"
#include "framework/media/AudioTrack.h"
#include "framework/script/Invocation.h"
#include "game/MorvexGUIElement.h"
#include "game/SimpleLabel.h"
#include "render/Animation.h"

#include <cstdint>

class SimpleButton : public MorvexGUIElement
{
public:
    enum
    {
        ButtonSwitchMode = 1,
        ButtonHoverFrame = 2,
        ButtonCentreCaption = 4,
        ButtonHitTestBoundsOnly = 8,
        ButtonAttachedToMouse = 16
    };

    // Frame indices above this are taken as this: a larger one would cut the
    // image into bands far thinner than a pixel.
    static constexpr int kMaxFrameIndex = 4095;

    typedef wf::InvocationArg<wf::GUIElement*> Action;

    // Untextured; the caption "caption:" + name is a hidden child that the
    // mouse never hits.
    explicit SimpleButton(const ph::string& name);
    ~SimpleButton() override;

    // Chooses the frame from the state, follows the mouse when attached, then
    // updates the children.
    bool Update(float dt) override;
    void RenderSelf() override;
    // Centres the caption when asked and takes the frame's size as bounds.
    bool UpdateTransform(unsigned stamp) override;
    // Inside the world bounds, and on a visible texel unless only the bounds
    // count. Suspension is not looked at.
    bool HitTest(ph::Vector<float> point) override;

    bool HandleLeftMouseDown(wf::InputEvent* event) override;
    bool HandleLeftMouseUp(wf::InputEvent* event) override;
    bool HandleRightMouseUp(wf::InputEvent* event) override;
    bool HandleMouseEntered(wf::InputEvent* event) override;

    // The image of that texture name, cut into max(frames) + 1 bands. A name
    // that gives no image is logged; the button then draws nothing and is hit
    // only while hitTestBoundsOnly is set. Negative indices count as 0.
    void SetTexture(const ph::string& texturePath, int normal, int pressed, int hover, int disabled);
    // The same with an animation already made (retained; null is ignored).
    void SetAnimation(pr::Animation* animation, int normal, int pressed, int hover, int disabled);
    pr::Animation* GetTexture() const { return m_texture.get(); }

    // Asks for the caption to be centred at the next transform change.
    SimpleLabel* GetCaption();

    void SetSwitchMode(bool on) { SetButtonFlag(ButtonSwitchMode, on); }
    bool IsSwitch() const { return (m_buttonFlags & ButtonSwitchMode) != 0; }
    void SetHoverState(bool on) { SetButtonFlag(ButtonHoverFrame, on); }
    bool HasHoverState() const { return (m_buttonFlags & ButtonHoverFrame) != 0; }
    // Only scripts change it; in switch mode it chooses the pressed frame.
    void SetSwitch(bool on) { m_switched = on; }
    bool GetSwitch() const { return m_switched; }
    void SetHitTestBoundsOnly(bool on) { SetButtonFlag(ButtonHitTestBoundsOnly, on); }
    bool GetHitTestBoundsOnly() const { return (m_buttonFlags & ButtonHitTestBoundsOnly) != 0; }

    // The audio manager's sound of that name; an unknown name silences it.
    void SetActionSound(const ph::string& soundName);
    void SetHoverSound(const ph::string& soundName);
    // The same with a track already found (retained; null silences).
    void SetActionTrack(wf::AudioTrack* track) { m_actionSound = track; }
    void SetHoverTrack(wf::AudioTrack* track) { m_hoverSound = track; }
    wf::AudioTrack* GetActionSound() const { return m_actionSound.get(); }
    wf::AudioTrack* GetHoverSound() const { return m_hoverSound.get(); }

    // Moves the button just right of and above the pointer, now and at each
    // update until detached; detaching leaves it where it is.
    void attachToMouse();
    void detachFromMouse() { SetButtonFlag(ButtonAttachedToMouse, false); }

    // Retained; null clears. The double action runs in place of the click
    // action on the release after a double click.
    void SetDoubleAction(Action* action) { m_doubleAction = action; }
    void SetRightAction(Action* action) { m_rightAction = action; }
    Action* GetDoubleAction() const { return m_doubleAction.get(); }
    Action* GetRightAction() const { return m_rightAction.get(); }

    uint32_t GetButtonFlags() const { return m_buttonFlags; }
    int GetCurrentFrame() const { return m_currentFrame; }

private:
    void SetButtonFlag(uint32_t bit, bool on)
    {
        m_buttonFlags = on ? (m_buttonFlags | bit) : (m_buttonFlags & ~bit);
    }
    void FollowMouse();
    void ReportUnreadableCaptionFont();
    // The frame shown by a textured button: an image to draw.
    bool HasImage() const { return m_texture && m_texture->GetTexture(); }

    uint32_t m_buttonFlags;
    int m_currentFrame;
    int m_normalFrame;
    int m_pressedFrame;
    int m_hoverFrame;
    int m_disabledFrame;
    ph::Pointer<pr::Animation> m_texture;
    // Also a child of the button: this reference keeps it alive as long as
    // the button whatever is done to the child list.
    ph::Pointer<SimpleLabel> m_caption;
    // The caption font last reported as showing nothing.
    ph::string m_reportedCaptionFont;
    bool m_switched;
    bool m_doubleClickLatch;
    ph::Pointer<wf::AudioTrack> m_actionSound;
    ph::Pointer<wf::AudioTrack> m_hoverSound;
    ph::Pointer<Action> m_doubleAction;
    ph::Pointer<Action> m_rightAction;
};

// A new button with the texture cut into normal 0, pressed 1, hover 2 and
// disabled 3; its creation reference goes to the current autorelease pool.
SimpleButton* CreateSimpleButton(const ph::string& name, const ph::string& texturePath);
