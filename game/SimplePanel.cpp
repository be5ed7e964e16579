/*
 * Draws a rectangle as a plain colour fill or as a texture stretched over it, and decides whether
 * a point hits it. Drawing takes the textured path only when the flag is set and an animation is
 * held. Giving the panel a background can also supply a missing size, so the order of setting
 * bounds and texture matters.
 */
#include "game/SimplePanel.h"

#include "foundation/AffineTransform.h"
#include "render/ScaledAlpha.h"
#include "render/Sprite.h"
#include "render/Texture.h"

SimplePanel::SimplePanel(const ph::string& name) : m_panelFlags(PanelColourUsed), m_colour(0xFFFFFFFFu)
{
    SetName(name);
}

SimplePanel::~SimplePanel() {}

void SimplePanel::SetBgTexture(const ph::string& texturePath)
{
    // The local pointer owns the creation reference and drops it on return; the panel holds a
    // reference of its own by then.
    const ph::Pointer<pr::Animation> animation(new pr::Animation(texturePath), ph::Adopt);
    SetBgAnimation(animation.get());
}

void SimplePanel::SetBgAnimation(pr::Animation* animation)
{
    if (!animation)
        return;
    m_texture = animation;
    if (pr::Texture* texture = m_texture->GetTexture())
        texture->GenerateAlphaTestCache(1);
    // Each side is filled in separately: a panel of 200 by 0 with an image of 64 by 32 becomes 200
    // by 32. The bounds are written directly here, so the transform is marked dirty by hand.
    if (m_bounds.size.x == 0)
    {
        m_bounds.size.x = m_texture->GetWidth();
        MarkTransformDirty();
    }
    if (m_bounds.size.y == 0)
    {
        m_bounds.size.y = m_texture->GetHeight();
        MarkTransformDirty();
    }
    m_panelFlags |= PanelTextured;
}

void SimplePanel::SetBgColor(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    m_panelFlags |= PanelColourUsed;
    m_colour = PackColour(a, r, g, b);
}

void SimplePanel::RenderSelf()
{
    const float opacity = GetWorldOpacity();
    if (opacity < 0.01f)
        return;
    const bool textured = (m_panelFlags & PanelTextured) && m_texture;
    uint32_t base = textured ? m_texture->GetColor() : 0;
    if (m_panelFlags & PanelColourUsed)
        base = m_colour;
    const uint32_t colour = pr::ScaledAlpha(base, opacity);
    if (!textured)
    {
        pr::FillRect(m_worldBounds, colour);
        return;
    }
    RenderSpriteOverRect(m_texture.get(), m_worldBounds, colour);
}

bool SimplePanel::HitTest(ph::Vector<float> point)
{
    // The rectangle is tested first, so a point outside it never costs a matrix mapping or a texel
    // lookup.
    if (!m_worldBounds.Contains(point))
        return false;
    if (!m_texture)
        return true;
    ph::Vector<float> local;
    // A point that cannot be mapped back into local space counts as a miss.
    return ph::MapToLocal(local, point, m_worldMatrix) && m_texture->HitTestPixel(local.x, local.y);
}

SimplePanel* CreateSimplePanelSolid(const ph::string& name, float width, float height, uint32_t r, uint32_t g,
                                    uint32_t b, uint32_t a)
{
    SimplePanel* panel = new SimplePanel(name);
    panel->SetBounds(0, 0, width, height);
    // The alpha comes last in this function's parameters but first in SetBgColor.
    panel->SetBgColor(a, r, g, b);
    panel->Autorelease();
    return panel;
}

SimplePanel* CreateSimplePanelTextured(const ph::string& name, float width, float height,
                                       const ph::string& texturePath)
{
    SimplePanel* panel = new SimplePanel(name);
    // The bounds go in before the texture, so that a width or height of 0 is replaced by the
    // image's. The other way round, the zero would overwrite the size taken from the image.
    panel->SetBounds(0, 0, width, height);
    panel->SetBgTexture(texturePath);
    panel->Autorelease();
    return panel;
}
