/*
 * Draws an animation's current frame as a quad placed by the element's world matrix, and hit-tests
 * that same quad. UpdateTransform turns the frame size into corners and bounds, which RenderSelf
 * and HitTest then read, so both depend on the last transform update. The hot spot is kept equal
 * in element and animation.
 */
#include "framework/scene/SpriteElement.h"

#include "engine/ENG.h"
#include "render/Animation.h"
#include "render/EngineBorrow.h"
#include "render/ScaledAlpha.h"

#include <cmath>

namespace wf
{

SpriteElement::SpriteElement() : m_spriteFlags(0), m_blendColor(0xFFFFFFFFu) {}

SpriteElement::~SpriteElement() {}

bool SpriteElement::Update(float dt)
{
    if (m_visible && m_animation)
        m_animation->Update(dt);
    if (m_dead)
        return false;
    // A child's update may destroy this sprite, so the flag is read again afterwards and the
    // parent learns of it in the same pass.
    UpdateChildren(dt);
    return !m_dead;
}

bool SpriteElement::UpdateTransform(unsigned stamp)
{
    const bool changed = Element::UpdateTransform(stamp);
    if (!m_animation)
        return changed;
    const float w = m_animation->GetWidth(), h = m_animation->GetHeight();
    if (changed)
    {
        // The corners start from the untransformed frame each time, because TransformQuad
        // overwrites them in place; reusing the old ones would apply the matrix twice.
        m_corners[0] = ph::Vector<float>(0, 0);
        m_corners[1] = ph::Vector<float>(w, 0);
        m_corners[2] = ph::Vector<float>(w, h);
        m_corners[3] = ph::Vector<float>(0, h);
        ph::TransformQuad(m_corners, m_worldMatrix);
        m_worldBounds = ph::BoundingRect(m_corners);
    }
    // Refreshed even when the matrix is unchanged. A frame of 31.7 by 20.2 gives bounds of 31 by
    // 20.
    m_localBounds.origin = ph::Vector<float>(0, 0);
    m_localBounds.size = ph::Vector<float>(std::trunc(w), std::trunc(h));
    return changed;
}

void SpriteElement::RenderSelf()
{
    if (!m_animation)
        return;
    const float opacity = GetWorldOpacity();
    if (opacity < 0.01f)
        return;
    const uint32_t base = (m_spriteFlags & SpriteFlagBlendColor) ? m_blendColor : m_animation->GetColor();
    const uint32_t colour = pr::ScaledAlpha(base, opacity);

    engQuad quad;
    m_animation->GetLocalQuad(&quad);
    pr::DrawQuadAt(quad, m_corners, colour);
}

bool SpriteElement::HitTest(ph::Vector<float> point)
{
    // The upright world rectangle is a cheap first test. A 100 by 100 sprite turned by 45 degrees
    // has one about 141 wide, whose corners lie outside the sprite; the local test below rejects
    // those points.
    if (!m_worldBounds.Contains(point))
        return false;
    // A sprite squashed flat has no local space and is never hit.
    ph::Vector<float> local;
    if (!ph::MapToLocal(local, point, m_worldMatrix) || !m_localBounds.Contains(local))
        return false;
    if (GetHitTestBoundsOnly())
        return true;
    if (!m_animation || !m_animation->GetTexture())
        return true;
    return m_animation->HitTestPixel(local.x, local.y);
}

void SpriteElement::OnCenterChanged(const ph::Vector<float>&)
{
    if (m_animation)
        m_animation->SetHotSpot(m_center.x, m_center.y);
    MarkTransformDirty();
}

void SpriteElement::SetBlendColor(uint32_t colour)
{
    m_blendColor = colour;
    m_spriteFlags |= SpriteFlagBlendColor;
}

void SpriteElement::SetAnimation(pr::Animation* animation)
{
    // Stored before SetCenter, whose change notification writes the hot spot into m_animation and
    // must find the new animation there, not the previous one.
    m_animation = animation;
    if (!animation)
        return;
    SetCenter(ph::Vector<float>(animation->GetHotX(), animation->GetHotY()));
    // A frame of another size changes the corners and bounds even when the hot
    // spot stays the same.
    MarkTransformDirty();
}

int SpriteElement::GetBlendMode() const
{
    return m_animation ? m_animation->GetBlendMode() : -1;
}

void SpriteElement::SetBlendMode(int flags)
{
    if (m_animation)
        m_animation->SetBlendMode(flags);
}

void SpriteElement::SetHitTestBoundsOnly(bool boundsOnly)
{
    m_spriteFlags = boundsOnly ? (m_spriteFlags | SpriteFlagHitTestBoundsOnly)
                               : (m_spriteFlags & ~static_cast<unsigned>(SpriteFlagHitTestBoundsOnly));
}

} // namespace wf
