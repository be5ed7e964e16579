#include "game/SimpleButton.h"

#include "foundation/AffineTransform.h"
#include "foundation/Log.h"
#include "framework/media/AudioManager.h"
#include "framework/shell/Application.h"
#include "framework/shell/InputEvent.h"
#include "render/ScaledAlpha.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

namespace
{

// Restarts a sound from its beginning; nothing without one. The track is held
// for the call: nothing it runs can free it under the restart.
void Restart(wf::AudioTrack* sound)
{
    if (!sound)
        return;
    const ph::Pointer<wf::AudioTrack> keep(sound);
    sound->Stop();
    sound->Play();
}

} // namespace

SimpleButton::SimpleButton(const ph::string& name)
    : m_buttonFlags(0), m_currentFrame(0), m_normalFrame(0), m_pressedFrame(0), m_hoverFrame(0),
      m_disabledFrame(0), m_switched(false), m_doubleClickLatch(false)
{
    m_caption = ph::Pointer<SimpleLabel>(new SimpleLabel("caption:" + name), ph::Adopt);
    SetName(name);
    Insert(m_caption.get(), GetChildCount());
    m_caption->SetTextColor(0xFF, 0, 0, 0);
    m_caption->SetBgColor(0, 0, 0, 0);
    m_caption->SetVisible(false);
    m_caption->SetEnabled(false);
    m_caption->SetIgnoresMouse(true);
    m_caption->SetSuspended(true);
}

SimpleButton::~SimpleButton()
{
    m_rightAction = nullptr;
    m_doubleAction = nullptr;
    m_hoverSound = nullptr;
    m_actionSound = nullptr;
    m_caption = nullptr;
    m_texture = nullptr;
}

void SimpleButton::SetTexture(const ph::string& texturePath, int normal, int pressed, int hover, int disabled)
{
    const ph::Pointer<pr::Animation> animation(new pr::Animation(texturePath), ph::Adopt);
    if (!animation->GetTexture())
        LOG(1) << "SimpleButton \"" << m_name << "\": texture \"" << texturePath
               << "\" not found; the button draws nothing";
    SetAnimation(animation.get(), normal, pressed, hover, disabled);
}

void SimpleButton::SetAnimation(pr::Animation* animation, int normal, int pressed, int hover, int disabled)
{
    if (!animation)
        return;
    // A negative index would make the band count zero or less and the band
    // height a division by it.
    int* const frames[4] = {&normal, &pressed, &hover, &disabled};
    for (int* frame : frames)
    {
        const int kept = std::min(std::max(*frame, 0), kMaxFrameIndex);
        if (kept != *frame)
            LOG(1) << "SimpleButton \"" << m_name << "\": frame index " << *frame << " is out of range; "
                   << kept << " is used";
        *frame = kept;
    }

    m_texture = animation;
    pr::Texture* texture = m_texture->GetTexture();
    if (texture)
        texture->GenerateAlphaTestCache(1);
    const int bands = std::max(std::max(normal, pressed), std::max(hover, disabled)) + 1;
    m_texture->SetFrames(bands);
    const float imageHeight =
        texture ? static_cast<float>(texture->GetImageHeight()) : m_texture->GetHeight();
    const float w = m_texture->GetWidth();
    const float h = imageHeight / static_cast<float>(bands);
    m_texture->SetHotSpot(w * 0.5f, h * 0.5f);
    m_texture->SetTextureRect(0, 0, w, h);
    m_texture->SetFrame(m_texture->GetFrame());

    SetCenter(ph::Vector<float>(w * 0.5f, h * 0.5f));
    SetBounds(0, 0, w, h);
    SetButtonFlag(ButtonHoverFrame, true);
    MarkTransformDirty();

    m_normalFrame = normal;
    m_pressedFrame = pressed;
    m_hoverFrame = hover;
    m_disabledFrame = disabled;
    m_currentFrame = normal;
}

SimpleLabel* SimpleButton::GetCaption()
{
    SetButtonFlag(ButtonCentreCaption, true);
    return m_caption.get();
}

void SimpleButton::SetActionSound(const ph::string& soundName)
{
    m_actionSound = wf::AudioManager::Instance()->GetSound(soundName);
}

void SimpleButton::SetHoverSound(const ph::string& soundName)
{
    m_hoverSound = wf::AudioManager::Instance()->GetSound(soundName);
}

void SimpleButton::attachToMouse()
{
    SetButtonFlag(ButtonAttachedToMouse, true);
    FollowMouse();
}

void SimpleButton::FollowMouse()
{
    // The frame's centre is the hot spot: one unit right of and above the
    // pointer, the pointer itself never hits the button it drags.
    const ph::Vector<float> mouse = wf::Application::GetMousePosition();
    const float halfW = m_worldBounds.size.x * 0.5f, halfH = m_worldBounds.size.y * 0.5f;
    const ph::Vector<float> place(mouse.x + halfW + 1.0f, mouse.y - (halfH + 1.0f));
    // A scale that is not a number gives no place: the button stays put.
    if (std::isfinite(place.x) && std::isfinite(place.y))
        SetPosition(place);
}

bool SimpleButton::Update(float dt)
{
    if (!IsEnabled())
        m_currentFrame = m_disabledFrame;
    else if ((m_buttonFlags & ButtonHoverFrame) && (m_state & StateHover) && !(m_state & StateLeftPressed))
        m_currentFrame = m_hoverFrame;
    else if (m_buttonFlags & ButtonSwitchMode)
        m_currentFrame = m_switched ? m_pressedFrame : m_normalFrame;
    else
        m_currentFrame = (m_state & StateLeftPressed) ? m_pressedFrame : m_normalFrame;

    if (m_buttonFlags & ButtonAttachedToMouse)
        FollowMouse();
    if (m_dead)
        return false;
    UpdateChildren(dt);
    return !m_dead;
}

bool SimpleButton::UpdateTransform(unsigned stamp)
{
    if (!wf::GUIElement::UpdateTransform(stamp))
        return false;
    if (m_buttonFlags & ButtonCentreCaption)
    {
        m_caption->UpdateTransform(stamp);
        ReportUnreadableCaptionFont();
        const ph::Rect captionBounds = m_caption->GetBounds();
        const ph::Vector<float> place(
            (m_bounds.size.x - m_caption->GetScaleX() * captionBounds.size.x) * 0.5f,
            (m_bounds.size.y - m_caption->GetScaleY() * captionBounds.size.y) * 0.5f);
        // A scale that is not a number gives no place: the caption stays put.
        if (std::isfinite(place.x) && std::isfinite(place.y))
            m_caption->SetPosition(place);
        SetButtonFlag(ButtonCentreCaption, false);
    }
    if (m_texture)
    {
        const float w = m_texture->GetWidth(), h = m_texture->GetHeight();
        const ph::Vector<float> corners[4] = {ph::Vector<float>(0, 0), ph::Vector<float>(w, 0),
                                              ph::Vector<float>(w, h), ph::Vector<float>(0, h)};
        m_bounds = ph::BoundingRect(corners);
    }
    return true;
}

void SimpleButton::ReportUnreadableCaptionFont()
{
    // A text that measures nothing was laid out in a font without glyphs for
    // it: the caption shows nothing, and says so once for each font.
    const ph::Rect& measured = m_caption->GetTextRect();
    if (m_caption->GetText().empty() || measured.size.x > 0.0f || measured.size.y > 0.0f)
        return;
    if (m_reportedCaptionFont == m_caption->GetFont())
        return;
    m_reportedCaptionFont = m_caption->GetFont();
    LOG(1) << "SimpleButton \"" << m_name << "\": caption font \"" << m_reportedCaptionFont
           << "\" has no glyphs for its text; the caption shows nothing";
}

void SimpleButton::RenderSelf()
{
    // An animation without an image would draw a plain white rectangle.
    if (!HasImage())
        return;
    const float opacity = GetWorldOpacity();
    if (opacity < 0.01f)
        return;
    // Squashed flat (or placed by numbers that are not numbers) there is
    // nothing to see.
    if (!(m_worldBounds.size.x > 0.0f && m_worldBounds.size.y > 0.0f))
        return;
    const uint32_t colour = pr::ScaledAlpha(m_texture->GetColor(), opacity);
    m_texture->SetFrame(m_currentFrame);
    RenderSpriteOverRect(m_texture.get(), m_worldBounds, colour);
}

bool SimpleButton::HitTest(ph::Vector<float> point)
{
    if (!m_worldBounds.Contains(point))
        return false;
    if (m_buttonFlags & ButtonHitTestBoundsOnly)
        return true;
    // Without an image no texel is visible.
    if (!HasImage())
        return false;
    ph::Vector<float> local;
    return ph::MapToLocal(local, point, m_worldMatrix) && m_texture->HitTestPixel(local.x, local.y);
}

bool SimpleButton::HandleLeftMouseDown(wf::InputEvent* event)
{
    m_doubleClickLatch = event && (event->flags & wf::InputEventFlag::Repeat) != 0;
    SetState(StateLeftPressed, true);
    return IsEnabled();
}

bool SimpleButton::HandleLeftMouseUp(wf::InputEvent*)
{
    if (!(m_state & StateLeftPressed))
        return false;
    SetState(StateLeftPressed, false);
    if (!IsEnabled())
        return false;
    // The action may remove or release the button, or replace itself: both
    // stay alive until it returns.
    const ph::Pointer<SimpleButton> keep(this);
    const ph::Pointer<Action> action =
        (m_doubleClickLatch && m_doubleAction) ? m_doubleAction : ph::Pointer<Action>(m_action.get());
    if (action)
        action->Invoke(this);
    Restart(m_actionSound.get());
    return true;
}

bool SimpleButton::HandleRightMouseUp(wf::InputEvent*)
{
    if (!(m_state & StateRightPressed))
        return false;
    SetState(StateRightPressed, false);
    if (!IsEnabled())
        return false;
    const ph::Pointer<SimpleButton> keep(this);
    const ph::Pointer<Action> action = m_rightAction;
    if (action)
        action->Invoke(this);
    return true;
}

bool SimpleButton::HandleMouseEntered(wf::InputEvent* event)
{
    if (IsEnabled())
        Restart(m_hoverSound.get());
    return MorvexGUIElement::HandleMouseEntered(event);
}

SimpleButton* CreateSimpleButton(const ph::string& name, const ph::string& texturePath)
{
    SimpleButton* button = new SimpleButton(name);
    button->SetTexture(texturePath, 0, 1, 2, 3);
    button->Autorelease();
    return button;
}
