/*
 * Keeps a ready-to-submit quad for each sprite and rewrites its corner positions on each draw.
 * Texture coordinates change only when the rectangle or the texture does: they are the pixel
 * rectangle divided by the surface size. Drawing goes through an engine pointer shared by all
 * sprites in EngineContext, for which each sprite takes one reference at construction and gives it
 * back at destruction. Colour, depth and blend flags stay in the quad between draws.
 */
#include "render/Sprite.h"

#include "engine/ENG.h"
#include "foundation/EngineContext.h"
#include "render/EngineBorrow.h"
#include "render/ResourceCache.h"
#include "render/ScaledAlpha.h"
#include "render/Texture.h"

#include <cmath>

namespace pr
{
namespace
{

const float kDefaultZ = 0.5f;
const uint32_t kDefaultColour = 0xFFFFFFFF;
const int kSpriteBlend = ENG_BLEND_ALPHA;
const int kFillBlend = ENG_BLEND_COLOUR_ADD | ENG_BLEND_ALPHA;

// Writes the rectangle (x1, y1)-(x2, y2) into two fields of the four corners,
// in the order top-left, top-right, bottom-right, bottom-left.
void SetAxisAligned(engQuad& quad, float engVertex::*fx, float engVertex::*fy, float x1, float y1, float x2,
                    float y2)
{
    quad.v[0].*fx = x1;
    quad.v[0].*fy = y1;
    quad.v[1].*fx = x2;
    quad.v[1].*fy = y1;
    quad.v[2].*fx = x2;
    quad.v[2].*fy = y2;
    quad.v[3].*fx = x1;
    quad.v[3].*fy = y2;
}

} // namespace

Sprite::Sprite(const ph::string& textureName)
    : m_texX(0), m_texY(0), m_width(1), m_height(1), m_surfaceWidth(1), m_surfaceHeight(1), m_hotX(0),
      m_hotY(0)
{
    // The quad is prepared first and the coordinates are computed last, once the sizes are known.
    // Without a texture all sizes stay 1, giving coordinates from 0 to 1.
    InitQuad();
    if (EngineContext::resourceCache)
        m_texture = EngineContext::resourceCache->GetTexture(textureName);
    if (m_texture)
    {
        m_quad.tex = m_texture->GetHandle();
        m_surfaceWidth = static_cast<float>(m_texture->GetSurfaceWidth());
        m_surfaceHeight = static_cast<float>(m_texture->GetSurfaceHeight());
        m_width = static_cast<float>(m_texture->GetImageWidth());
        m_height = static_cast<float>(m_texture->GetImageHeight());
        // Whole pixels, so that an odd-sized image drawn at a whole position
        // stays on the pixel grid.
        m_hotX = static_cast<float>(m_texture->GetImageWidth() / 2);
        m_hotY = static_cast<float>(m_texture->GetImageHeight() / 2);
    }
    UpdateTextureCoords();
}

Sprite::Sprite(Texture* texture, float x, float y, float width, float height)
    : m_texX(x), m_texY(y), m_width(width), m_height(height), m_surfaceWidth(1), m_surfaceHeight(1),
      m_hotX(0), m_hotY(0), m_texture(texture)
{
    InitQuad();
    if (m_texture)
    {
        m_quad.tex = m_texture->GetHandle();
        // An empty surface leaves the divisors at 1, which avoids a division by zero and keeps the
        // coordinates in plain pixels. SetTexture can rescale them later: 32 on size 1 becomes 0.5
        // on a surface 64 wide.
        if (m_texture->GetSurfaceWidth() > 0 && m_texture->GetSurfaceHeight() > 0)
        {
            m_surfaceWidth = static_cast<float>(m_texture->GetSurfaceWidth());
            m_surfaceHeight = static_cast<float>(m_texture->GetSurfaceHeight());
        }
    }
    UpdateTextureCoords();
}

Sprite::~Sprite()
{
    if (EngineContext::spriteEngine)
        EngineContext::spriteEngine->Release();
}

void Sprite::InitQuad()
{
    EngineContext::spriteEngine = engCreate();
    for (engVertex& v : m_quad.v)
    {
        v.z = kDefaultZ;
        v.col = kDefaultColour;
    }
    m_quad.blend = kSpriteBlend;
}

void Sprite::SetTextureCoords(float uLeft, float vTop, float uRight, float vBottom)
{
    SetAxisAligned(m_quad, &engVertex::tx, &engVertex::ty, uLeft, vTop, uRight, vBottom);
}

// The divisor is the surface size, not the image size: a 48-pixel-wide image at x 0 on a surface
// 64 pixels wide ends at 0.75.
void Sprite::UpdateTextureCoords()
{
    SetTextureCoords(m_texX / m_surfaceWidth, m_texY / m_surfaceHeight, (m_texX + m_width) / m_surfaceWidth,
                     (m_texY + m_height) / m_surfaceHeight);
}

void Sprite::SetCorners(float x1, float y1, float x2, float y2)
{
    SetAxisAligned(m_quad, &engVertex::x, &engVertex::y, x1, y1, x2, y2);
}

void Sprite::Submit()
{
    if (ENG* engine = EngineContext::spriteEngine)
        engine->Gfx_RenderMaskedQuad(&m_quad);
}

void Sprite::Render(float x, float y)
{
    const float left = x - m_hotX, top = y - m_hotY;
    SetCorners(left, top, left + m_width, top + m_height);
    Submit();
}

// The faded colour goes into the quad and the old one is put back after the draw, so repeated
// calls do not fade further. With alpha 255 and factor 0.5 the quad is drawn with alpha 127.
void Sprite::RenderWithAlpha(float x, float y, float factor)
{
    const uint32_t colour = m_quad.v[0].col;
    SetAllColors(ScaledAlpha(colour, factor));
    Render(x, y);
    SetAllColors(colour);
}

void Sprite::RenderEx(float x, float y, float rotation, float hscale, float vscale)
{
    if (vscale == 0.0f)
        vscale = hscale;
    // Corner offsets are measured from the hot spot, which therefore lands on (x, y) at any scale
    // or angle. Width 10, hot spot 5 and scale 2 give offsets -10 and 10, so at x 100 the sprite
    // spans 90 to 110.
    const float tx1 = -m_hotX * hscale, ty1 = -m_hotY * vscale;
    const float tx2 = (m_width - m_hotX) * hscale, ty2 = (m_height - m_hotY) * vscale;
    if (rotation == 0.0f)
        SetCorners(tx1 + x, ty1 + y, tx2 + x, ty2 + y);
    else
    {
        // With y growing downwards, a positive angle turns the sprite clockwise.
        const float c = std::cos(rotation), s = std::sin(rotation);
        const float corners[4][2] = {{tx1, ty1}, {tx2, ty1}, {tx2, ty2}, {tx1, ty2}};
        for (int i = 0; i < 4; ++i)
        {
            m_quad.v[i].x = corners[i][0] * c - corners[i][1] * s + x;
            m_quad.v[i].y = corners[i][0] * s + corners[i][1] * c + y;
        }
    }
    Submit();
}

// The hot spot and the sprite's own size play no part here; the texture rectangle is stretched
// over the given corners.
void Sprite::RenderStretch(float x1, float y1, float x2, float y2)
{
    SetCorners(x1, y1, x2, y2);
    Submit();
}

void Sprite::RenderStretchWithAlpha(float x1, float y1, float x2, float y2, float factor)
{
    const uint32_t colour = m_quad.v[0].col;
    SetAllColors(ScaledAlpha(colour, factor));
    RenderStretch(x1, y1, x2, y2);
    SetAllColors(colour);
}

void Sprite::GetLocalQuad(engQuad* quad) const
{
    *quad = m_quad;
    quad->v[1].x = m_width;
    quad->v[2].x = m_width;
    quad->v[2].y = m_height;
    quad->v[3].y = m_height;
}

void Sprite::SetTexture(Texture* texture)
{
    m_texture = texture;
    m_quad.tex = texture ? texture->GetNativeTexture() : nullptr;
    // Texture coordinates keep their pixel meaning on the new surface. A
    // missing or empty texture has no surface to rescale to: the old size stays.
    if (!texture || texture->GetSurfaceWidth() <= 0 || texture->GetSurfaceHeight() <= 0)
        return;
    const float w = static_cast<float>(texture->GetSurfaceWidth());
    const float h = static_cast<float>(texture->GetSurfaceHeight());
    if (w == m_surfaceWidth && h == m_surfaceHeight)
        return;
    // Multiplying by old size over new size keeps each corner on the same pixel: 0.5 on a surface
    // 64 wide is pixel 32, and on one 128 wide it becomes 0.25. The rectangle, its size and the
    // hot spot are not changed.
    for (engVertex& v : m_quad.v)
    {
        v.tx *= m_surfaceWidth / w;
        v.ty *= m_surfaceHeight / h;
    }
    m_surfaceWidth = w;
    m_surfaceHeight = h;
}

// The hot spot stays where it was, even if the new rectangle has another size.
void Sprite::SetTextureRect(float x, float y, float width, float height)
{
    m_texX = x;
    m_texY = y;
    m_width = width;
    m_height = height;
    UpdateTextureCoords();
}

void Sprite::SetAllColors(uint32_t colour)
{
    for (engVertex& v : m_quad.v)
        v.col = colour;
}

void Sprite::SetColor(uint32_t colour)
{
    SetAllColors(colour);
}

void Sprite::SetZ(float z)
{
    for (engVertex& v : m_quad.v)
        v.z = z;
}

bool Sprite::HitTestPixel(float x, float y)
{
    // The comparisons are written negated so that a NaN position fails them and counts as a miss.
    if (!m_texture || !(x >= 0.0f) || !(y >= 0.0f) || !(x < m_width) || !(y < m_height))
        return false;
    const int surfaceW = m_texture->GetSurfaceWidth(), surfaceH = m_texture->GetSurfaceHeight();
    if (surfaceW <= 0 || surfaceH <= 0)
        return false;
    // Texture coordinates may lie outside 0..1 (wrapped addressing): bring the
    // texel back onto the surface.
    float tx = std::fmod(x + m_surfaceWidth * m_quad.v[0].tx, static_cast<float>(surfaceW));
    // The quad's first corner supplies the offset, and fmod keeps the sign of its input, hence the
    // additions below. With height 64, y 10 and a top coordinate of -0.25, the sum is -6, which
    // wraps to row 58.
    float ty = std::fmod(y + m_surfaceHeight * m_quad.v[0].ty, static_cast<float>(surfaceH));
    if (tx < 0.0f)
        tx += surfaceW;
    if (ty < 0.0f)
        ty += surfaceH;
    // Converting a NaN or infinite float to int is undefined, so such coordinates are turned away
    // before the casts.
    if (!std::isfinite(tx) || !std::isfinite(ty))
        return false;
    // A threshold of 1 rejects only alpha 0.
    return m_texture->TestAlpha(static_cast<int>(tx), static_cast<int>(ty), 1);
}

// Position and size become two corners: a rectangle at (10, 20) of size 30 by 40 runs to (40, 60).
// No sprite is involved, so the engine is borrowed for this call and nothing is drawn without one.
void FillRect(const ph::Rect& rect, uint32_t colour)
{
    engQuad quad;
    SetAxisAligned(quad, &engVertex::x, &engVertex::y, rect.GetX(), rect.GetY(),
                   rect.GetX() + rect.GetWidth(), rect.GetY() + rect.GetHeight());
    for (engVertex& v : quad.v)
        v.col = colour;
    quad.blend = kFillBlend;
    EngineBorrow engine;
    if (engine)
        engine->Gfx_RenderMaskedQuad(&quad);
}

} // namespace pr
