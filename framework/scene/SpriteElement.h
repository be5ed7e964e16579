#pragma once
// An element that draws a frame animation with its own transform and answers
// hit tests by its world rectangle and, unless told otherwise, by the alpha
// of the texture under the point.
#include "foundation/Pointer.h"
#include "foundation/Rect.h"
#include "framework/scene/Element.h"

#include <cstdint>

namespace pr
{
class Animation;
}

namespace wf
{

class SpriteElement : public Element
{
public:
    enum
    {
        SpriteFlagBlendColor = 1,
        SpriteFlagHitTestBoundsOnly = 2
    };

    SpriteElement();
    ~SpriteElement() override;

    // Advances the animation of a visible sprite, then updates the children.
    bool Update(float dt) override;
    void RenderSelf() override;
    bool UpdateTransform(unsigned stamp) override;
    bool HitTest(ph::Vector<float> point) override;
    // The element's hot spot is the animation's: a new one is copied into it.
    void OnCenterChanged(const ph::Vector<float>& oldCenter) override;
    // Overrides the drawn colour from now on (there is no way back).
    virtual void SetBlendColor(uint32_t colour);

    // Holds the animation and takes its hot spot as the element's.
    void SetAnimation(pr::Animation* animation);
    pr::Animation* GetAnimation() const { return m_animation.get(); }

    uint32_t GetBlendColor() const { return m_blendColor; }
    // The animation's blend flags (shared by every element that draws it); -1
    // without an animation.
    int GetBlendMode() const;
    void SetBlendMode(int flags);

    bool GetHitTestBoundsOnly() const { return (m_spriteFlags & SpriteFlagHitTestBoundsOnly) != 0; }
    void SetHitTestBoundsOnly(bool boundsOnly);

    // (0, 0, frame width, frame height), the sizes truncated to whole units.
    const ph::Rect& GetBounds() const { return m_localBounds; }
    // The frame's corners in layout coordinates, from the last transform update.
    const ph::Vector<float>* GetCorners() const { return m_corners; }
    const ph::Rect& GetWorldBounds() const { return m_worldBounds; }

protected:
    unsigned m_spriteFlags;
    ph::Pointer<pr::Animation> m_animation;
    ph::Vector<float> m_corners[4];
    uint32_t m_blendColor;
    ph::Rect m_localBounds;
    ph::Rect m_worldBounds;
};

} // namespace wf
