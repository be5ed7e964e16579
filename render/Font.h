#pragma once
// Text drawn from a bitmap font: a texture holding the glyph images and an
// "[ENGFONT]" description giving each glyph's rectangle and spacing.
#include "foundation/Pointer.h"
#include "foundation/RefCounter.h"
#include "foundation/String.h"

#include <cstdint>

namespace pr
{

class Sprite;
class Texture;

class Font : public ph::RefCounter
{
public:
    // Alignment: bits 0-1 horizontal, bits 2-3 vertical (PrintfBox only).
    enum
    {
        AlignLeft = 0,
        AlignRight = 1,
        AlignCenter = 2,
        AlignHorizontal = 3,
        AlignTop = 0,
        AlignBottom = 4,
        AlignMiddle = 8,
        AlignVertical = 12
    };

    // Reads the description through the engine core's resource loader; its
    // "Bitmap" line names the glyph sheet beside it.
    explicit Font(const ph::string& fileName);
    // The built-in form: the description in memory, drawn from `texture`.
    Font(Texture* texture, const ph::string& name, const ph::string& text);
    ~Font() override;

    void Render(float x, float y, int align, const char* text);
    void Printf(float x, float y, int align, const char* format, ...) __attribute__((format(printf, 5, 6)));
    void PrintfBox(float x, float y, float width, float height, int align, const char* format, ...)
        __attribute__((format(printf, 7, 8)));
    // The first line's width, or with `multiLine` the widest line's.
    float GetStringWidth(const char* text, bool multiLine = false) const;

    void SetColor(uint32_t colour);
    uint32_t GetColor() const { return m_colour; }
    float GetHeight() const { return m_height; }
    void SetScale(float scale) { m_scale = scale; }
    float GetScale() const { return m_scale; }
    void SetProportion(float proportion) { m_proportion = proportion; }
    float GetProportion() const { return m_proportion; }
    void SetRotation(float radians) { m_rotation = radians; }
    float GetRotation() const { return m_rotation; }
    void SetTracking(float tracking) { m_tracking = tracking; }
    float GetTracking() const { return m_tracking; }
    void SetSpacing(float spacing) { m_spacing = spacing; }
    float GetSpacing() const { return m_spacing; }
    float GetZ() const { return m_z; }
    int GetBlendMode() const { return m_blend; }

    Texture* GetTexture() const { return m_texture.get(); }
    bool HasGlyph(unsigned char c) const { return m_glyphs[c] != nullptr; }
    Sprite* GetGlyph(unsigned char c) const { return m_glyphs[c]; }

private:
    void Load(Texture* texture, const ph::string& name, const char* text, size_t size, bool builtIn);
    void ClearGlyphs();
    // The glyph drawn for byte c ('?' stands in for a missing one), or -1.
    int GlyphIndex(unsigned char c) const;
    float RawLineWidth(const char* text) const;
    float LineStartX(float x, int align, const char* line) const;
    void WrapToWidth(char* text, float width) const;

    ph::Pointer<Texture> m_texture;
    Sprite* m_glyphs[256];
    float m_pre[256];
    float m_post[256];
    float m_height;
    float m_scale;
    float m_proportion;
    float m_rotation;
    float m_tracking;
    float m_spacing;
    uint32_t m_colour;
    float m_z;
    int m_blend;
};

} // namespace pr
