/*
 * Shows an image whose frame follows the control's state, and hit-tests the same image. SetTexture
 * stores the animation and SetMode cuts it into frames, so a texture has to be there before the
 * mode is set. After that Update picks the frame, UpdateTransform places its corners, and
 * RenderSelf draws at those corners. HitTest goes the other way, from a layout point back into the
 * frame.
 */
#include "framework/ui/Button.h"

#include "engine/ENG.h"
#include "foundation/Log.h"
#include "framework/ui/TextField.h"
#include "render/EngineBorrow.h"
#include "render/ScaledAlpha.h"
#include "render/Texture.h"

#include <cmath>

namespace wf
{

Button::Button(const ph::string& name, const ph::string& textureName)
    : m_mode(ButtonSingleFrame), m_caption(nullptr), m_hint(nullptr)
{
    // These pointers own the creation references until the constructor ends; by then the tree
    // holds both fields, and the raw members rely on that.
    ph::Pointer<TextField> caption(new TextField(), ph::Adopt);
    ph::Pointer<TextField> hint(new TextField(), ph::Adopt);
    m_caption = caption.get();
    m_hint = hint.get();
    SetName(name);
    if (!textureName.empty())
    {
        // The texture goes first: without an image SetMode would only store the mode, and a second
        // call with the same mode returns early.
        SetTexture(textureName);
        SetMode(ButtonFourStates);
    }
    Add(m_caption);
    Add(m_hint);
    m_hint->Hide();
}

Button::~Button() {}

const ph::string& Button::GetTitle() const
{
    return m_caption->GetText();
}

void Button::SetTitle(const ph::string& title)
{
    m_caption->SetText(title);
}

void Button::SetTexture(const ph::string& textureName)
{
    ph::Pointer<pr::Animation> animation(new pr::Animation(textureName), ph::Adopt);
    if (!animation->GetTexture())
        LOG(1) << "Button \"" << m_name << "\": texture \"" << textureName
               << "\" not found; the button draws nothing";
    SetTexture(animation.get());
}

void Button::SetTexture(pr::Animation* animation)
{
    m_texture = animation;
    if (m_texture && m_texture->GetTexture())
        m_texture->GetTexture()->GenerateAlphaTestCache(1);
    // The corners follow the new frame's size at the next transform update.
    MarkTransformDirty();
}

void Button::SetMode(int mode)
{
    if (mode == m_mode)
        return;
    // Stored even when there is no image to lay out, so GetMode reports the last value set.
    m_mode = mode;
    if (!HasImage())
        return;
    const float w = static_cast<float>(m_texture->GetTexture()->GetImageWidth());
    const float h = static_cast<float>(m_texture->GetTexture()->GetImageHeight());
    ph::Vector<float> hotSpot;
    if (mode == ButtonFourStates)
    {
        // The frames are stacked vertically, each a quarter of the height. A 64 by 128 image gives
        // frames of 64 by 32 and the hot spot (32, 16), the middle of one frame.
        m_texture->SetFrames(4);
        m_texture->SetTextureRect(0, 0, w, h * 0.25f);
        hotSpot = ph::Vector<float>(w * 0.5f, h * 0.125f);
    }
    else if (mode == ButtonSingleFrame)
    {
        m_texture->SetFrames(1);
        m_texture->SetTextureRect(0, 0, w, h);
        hotSpot = ph::Vector<float>(w * 0.5f, h * 0.5f);
    }
    else
        return;
    m_texture->SetHotSpot(hotSpot.x, hotSpot.y);
    // The control's centre and the animation's hot spot are kept at the same point.
    SetCenter(hotSpot);
    m_texture->SetFrame(0);
    MarkTransformDirty();
}

bool Button::Update(float dt)
{
    m_hint->SetVisible(IsEnabled() && (m_state & StateHover));
    if (HasImage())
    {
        // Disabled wins over pressed, and pressed over hover: a button both hovered and pressed
        // shows frame 2.
        int frame = 0;
        if (!IsEnabled())
            frame = 3;
        else if (m_state & StateLeftPressed)
            frame = 2;
        else if (m_state & StateHover)
            frame = 1;
        if (frame != m_texture->GetFrame())
            m_texture->SetFrame(frame);
    }
    return GUIControl::Update(dt);
}

bool Button::UpdateTransform(unsigned stamp)
{
    // The base goes first, because its answer decides whether the corners are stale. SetTexture
    // and SetMode mark the transform dirty to get a new frame size through here.
    const bool changed = GUIControl::UpdateTransform(stamp);
    if (changed && m_texture)
    {
        const float w = m_texture->GetWidth(), h = m_texture->GetHeight();
        m_corners[0] = ph::Vector<float>(0, 0);
        m_corners[1] = ph::Vector<float>(w, 0);
        m_corners[2] = ph::Vector<float>(w, h);
        m_corners[3] = ph::Vector<float>(0, h);
        // Converts the corners in place, from the frame's own units to layout coordinates.
        ph::TransformQuad(m_corners, m_worldMatrix);
    }
    return changed;
}

void Button::RenderSelf()
{
    BeginClip();
    if (HasImage())
    {
        // White keeps the image's own colours, so only the opacity alters the drawing.
        const uint32_t colour = pr::ScaledAlpha(0xFFFFFFFFu, GetWorldOpacity());
        engQuad quad;
        m_texture->GetLocalQuad(&quad);
        pr::DrawQuadAt(quad, m_corners, colour);
    }
    EndClip();
}

// Without an image nothing is ever hit, and a point that cannot be mapped back through the world
// matrix counts as a miss.
bool Button::HitTest(ph::Vector<float> point)
{
    if (!HasImage())
        return false;
    ph::Vector<float> local;
    return ph::MapToLocal(local, point, m_worldMatrix) && m_texture->HitTestPixel(local.x, local.y);
}

} // namespace wf
