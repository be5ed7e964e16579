#pragma once
// The game's text label: one text, possibly of several lines, in a bitmap font
// of the resource cache, over a background rectangle. Its bounds are the
// measured size of the text.
#include "foundation/Rect.h"
#include "foundation/String.h"
#include "game/MorvexGUIElement.h"

#include <cstdint>

namespace pr
{
class Font;
} // namespace pr

class SimpleLabel : public MorvexGUIElement
{
public:
    // The text is the name until set; opaque white on transparent, left and
    // top aligned, in "SystemFont".
    explicit SimpleLabel(const ph::string& name);
    ~SimpleLabel() override;

    void RenderSelf() override;
    // Measures a changed text first; its bounds follow it.
    bool UpdateTransform(unsigned stamp) override;

    // Loads the font and asks for a new measure at the next transform update.
    void SetText(const ph::string& text);
    const ph::string& GetText() const { return m_text; }
    // Stored only: the text is measured again at the next SetText.
    void SetFont(const ph::string& fontName) { m_fontName = fontName; }
    const ph::string& GetFont() const { return m_fontName; }
    void SetFontScale(float scale) { m_fontScale = scale; }
    void SetFontTracking(float tracking) { m_fontTracking = tracking; }
    void SetFontSpacing(float spacing) { m_fontSpacing = spacing; }
    float GetFontScale() const { return m_fontScale; }
    float GetFontTracking() const { return m_fontTracking; }
    float GetFontSpacing() const { return m_fontSpacing; }

    // Alpha first; see PackColour.
    void SetTextColor(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
    {
        m_textColour = PackColour(a, r, g, b);
    }
    void SetBgColor(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { m_bgColour = PackColour(a, r, g, b); }
    uint32_t GetTextColor() const { return m_textColour; }
    uint32_t GetBgColor() const { return m_bgColour; }

    // "left", "right" or "center", and "top", "bottom" or "center"; other
    // words choose left and top, and an empty word changes nothing. Only the
    // horizontal part shows: the font aligns lines horizontally only.
    void SetTextAlignment(const ph::string& horizontal, const ph::string& vertical);
    unsigned GetTextAlignment() const { return m_alignment; }
    // (0, 0, width, height) of the last measure.
    const ph::Rect& GetTextRect() const { return m_textRect; }

private:
    enum
    {
        TextChanged = 1
    };

    pr::Font* Font() const;
    void Measure();

    ph::string m_text;
    uint32_t m_textColour;
    uint32_t m_bgColour;
    ph::string m_fontName;
    float m_fontScale;
    float m_fontTracking;
    float m_fontSpacing;
    unsigned m_alignment;
    unsigned m_textFlags;
    ph::Rect m_textRect;
};

// A new label whose creation reference goes to the current autorelease pool.
SimpleLabel* CreateSimpleLabel(const ph::string& name);
