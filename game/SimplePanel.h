#pragma once
// The game's plain rectangle: a GUI element of a given size filled with one
// colour, or covered by a texture stretched over it and tinted by that colour.
// A textured panel is hit only where its texture is opaque.
#include "foundation/Pointer.h"
#include "foundation/String.h"
#include "game/MorvexGUIElement.h"
#include "render/Animation.h"

#include <cstdint>

class SimplePanel : public MorvexGUIElement
{
public:
    enum
    {
        PanelColourUsed = 2,
        PanelTextured = 4
    };

    // White, untextured, bounds (0, 0, 0, 0) until set.
    explicit SimplePanel(const ph::string& name);
    ~SimplePanel() override;

    // Nothing below an effective opacity of 0.01.
    void RenderSelf() override;
    // Inside the world bounds, and on an opaque texel of the texture when
    // there is one (at the texture's own size). Suspension is not looked at.
    bool HitTest(ph::Vector<float> point) override;

    // The image of that texture name becomes the background; a zero bounds
    // width or height takes the image's. A name that gives no image leaves a
    // textured panel that draws untextured and is never hit.
    void SetBgTexture(const ph::string& texturePath);
    // The same with an animation already made (retained; null is ignored).
    void SetBgAnimation(pr::Animation* animation);
    pr::Animation* GetBgTexture() const { return m_texture.get(); }
    // Alpha first; see PackColour. Also the texture's tint.
    void SetBgColor(uint32_t a, uint32_t r, uint32_t g, uint32_t b);
    uint32_t GetBgColor() const { return m_colour; }
    uint32_t GetPanelFlags() const { return m_panelFlags; }

private:
    uint32_t m_panelFlags;
    uint32_t m_colour;
    ph::Pointer<pr::Animation> m_texture;
};

// Both autoreleased. The solid one takes its colour red, green, blue, alpha.
SimplePanel* CreateSimplePanelSolid(const ph::string& name, float width, float height, uint32_t r, uint32_t g,
                                    uint32_t b, uint32_t a);
SimplePanel* CreateSimplePanelTextured(const ph::string& name, float width, float height,
                                       const ph::string& texturePath);
