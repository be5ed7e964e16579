#pragma once
// A textured rectangle cut from a texture, with a hot spot, a colour, a depth
// and blend flags, drawn through the engine core's quad submission.
#include "engine/EngineTypes.h"
#include "foundation/Pointer.h"
#include "foundation/Rect.h"
#include "foundation/RefCounter.h"
#include "foundation/String.h"

#include <cstdint>

namespace pr
{

class Texture;

class Sprite : public ph::RefCounter
{
public:
    // The whole image of the cache's texture of that name, hot spot at its
    // centre; without such a texture an untextured 1x1 rectangle.
    explicit Sprite(const ph::string& textureName);
    // The rectangle of `texture` (retained; may be null), hot spot (0, 0).
    Sprite(Texture* texture, float x, float y, float width, float height);
    ~Sprite() override;

    // Corners at (x, y) minus the hot spot.
    void Render(float x, float y);
    // Render with the alpha of the colour scaled by `factor` for this call only.
    void RenderWithAlpha(float x, float y, float factor);
    // Scaled about the hot spot and rotated by `rotation` radians; vscale 0
    // scales both axes by hscale.
    void RenderEx(float x, float y, float rotation, float hscale, float vscale = 0.0f);
    void RenderStretch(float x1, float y1, float x2, float y2);
    void RenderStretchWithAlpha(float x1, float y1, float x2, float y2, float factor);
    // The sprite's quad with its corners at (0, 0) and (width, height).
    void GetLocalQuad(engQuad* quad) const;

    void SetTexture(Texture* texture);
    Texture* GetTexture() const { return m_texture.get(); }
    virtual void SetTextureRect(float x, float y, float width, float height);
    ph::Rect GetTextureRect() const { return ph::Rect(m_texX, m_texY, m_width, m_height); }

    void SetHotSpot(float x, float y)
    {
        m_hotX = x;
        m_hotY = y;
    }
    float GetHotX() const { return m_hotX; }
    float GetHotY() const { return m_hotY; }
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }

    void SetColor(uint32_t colour);
    uint32_t GetColor() const { return m_quad.v[0].col; }
    void SetZ(float z);
    float GetZ() const { return m_quad.v[0].z; }
    void SetBlendMode(int blend) { m_quad.blend = blend; }
    int GetBlendMode() const { return m_quad.blend; }

    // Whether the texel under (x, y), relative to the rectangle's top-left
    // corner, is not fully transparent.
    bool HitTestPixel(float x, float y);

protected:
    void SetTextureCoords(float uLeft, float vTop, float uRight, float vBottom);
    void UpdateTextureCoords();
    void Submit();

    engQuad m_quad;
    float m_texX, m_texY, m_width, m_height;
    float m_surfaceWidth, m_surfaceHeight;
    float m_hotX, m_hotY;
    ph::Pointer<Texture> m_texture;

private:
    void InitQuad();
    void SetCorners(float x1, float y1, float x2, float y2);
    void SetAllColors(uint32_t colour);
};

// An untextured rectangle in `colour`, blended over what is below.
void FillRect(const ph::Rect& rect, uint32_t colour);

} // namespace pr
