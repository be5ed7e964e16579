/*
 * Measures and draws a text in a font shared through the resource cache. Setting a text only marks
 * it as changed; the next transform update measures it and stores the size as the bounds before
 * the base class's update runs. Measuring and drawing both put their own settings into the shared
 * font and restore the old ones afterwards. Measuring uses a fixed scale, so the label's font
 * scale affects the drawing but not the bounds.
 */
#include "game/SimpleLabel.h"

#include "foundation/AffineTransform.h"
#include "foundation/EngineContext.h"
#include "render/Font.h"
#include "render/ResourceCache.h"
#include "render/ScaledAlpha.h"
#include "render/Sprite.h"

#include <algorithm>

namespace
{

// The scale at which texts are measured, whatever the label's font scale:
// drawn at font scale 1, a text is twice the size of its bounds.
const float kMeasureScale = 0.5f;

// Saves a shared font's drawing state and puts it back.
class FontStateScope
{
public:
    // The font must not be null and must outlive the scope: it is read here, written again in the
    // destructor, and not retained.
    explicit FontStateScope(pr::Font* font)
        : m_font(font), m_scale(font->GetScale()), m_tracking(font->GetTracking()),
          m_spacing(font->GetSpacing()), m_colour(font->GetColor())
    {
    }
    ~FontStateScope()
    {
        m_font->SetScale(m_scale);
        m_font->SetTracking(m_tracking);
        m_font->SetSpacing(m_spacing);
        m_font->SetColor(m_colour);
    }
    // A copy would restore the state a second time at the end of its own life, over whatever had
    // been set since.
    FontStateScope(const FontStateScope&) = delete;
    FontStateScope& operator=(const FontStateScope&) = delete;

private:
    pr::Font* m_font;
    float m_scale, m_tracking, m_spacing;
    uint32_t m_colour;
};

} // namespace

SimpleLabel::SimpleLabel(const ph::string& name)
    : m_textColour(0xFFFFFFFFu), m_bgColour(0), m_fontName("SystemFont"), m_fontScale(1.0f),
      m_fontTracking(0.0f), m_fontSpacing(1.0f), m_alignment(0), m_textFlags(0)
{
    // The text is measured here without waiting for a transform update, so a new label has its
    // bounds at once. Measure also clears the mark that SetText leaves.
    SetName(name);
    SetText(name);
    Measure();
    SetBounds(0, 0, m_textRect.size.x, m_textRect.size.y);
}

SimpleLabel::~SimpleLabel() {}

pr::Font* SimpleLabel::Font() const
{
    return EngineContext::resourceCache ? EngineContext::resourceCache->GetFont(m_fontName) : nullptr;
}

void SimpleLabel::SetText(const ph::string& text)
{
    m_text = text;
    // Loads and caches the font before it is first measured or drawn.
    Font();
    // Marked even when the text is the same, so setting it again after SetFont brings the bounds
    // up to date.
    m_textFlags |= TextChanged;
}

void SimpleLabel::Measure()
{
    // Both are reset before the early return, so an empty text or a missing font gives a label of
    // zero size, and the measure is not repeated at each update.
    m_textRect = ph::Rect(0, 0, 0, 0);
    m_textFlags &= ~TextChanged;
    pr::Font* font = Font();
    if (!font || m_text.empty())
        return;
    // Other users of the shared font set their own scale, but it costs
    // nothing to leave it as it was.
    FontStateScope keep(font);
    font->SetScale(kMeasureScale);
    const float width = font->GetStringWidth(m_text.c_str(), true);
    // There is one line more than there are line breaks, so a break at the end adds an empty line.
    // Two lines in a font of height 20 give 2 * 20 * 0.5 = 20.
    const float lines = 1.0f + static_cast<float>(std::count(m_text.begin(), m_text.end(), '\n'));
    m_textRect = ph::Rect(0, 0, width, lines * font->GetHeight() * kMeasureScale);
}

bool SimpleLabel::UpdateTransform(unsigned stamp)
{
    if (m_textFlags & TextChanged)
    {
        Measure();
        SetBounds(0, 0, m_textRect.size.x, m_textRect.size.y);
    }
    return MorvexGUIElement::UpdateTransform(stamp);
}

void SimpleLabel::RenderSelf()
{
    pr::Font* font = Font();
    if (!font)
        return;
    FontStateScope keep(font);
    const float opacity = GetWorldOpacity();
    font->SetColor(pr::ScaledAlpha(m_textColour, opacity));
    ph::Vector<float> anchor;
    ph::TransformPoint(anchor, ph::Vector<float>(0, 0), m_worldMatrix);
    const float m = GetScale();
    // Tracking and spacing take the element's scale as well, so the text keeps its proportions: a
    // font scale of 1.5 in an element of scale 2 draws at 3.
    font->SetScale(m_fontScale * m);
    font->SetTracking(m_fontTracking * m);
    font->SetSpacing(m_fontSpacing * m);
    // Filled before the text is rendered, or it would cover the text.
    pr::FillRect(m_worldBounds, pr::ScaledAlpha(m_bgColour, opacity));
    font->Render(anchor.x, anchor.y, static_cast<int>(m_alignment), m_text.c_str());
}

void SimpleLabel::SetTextAlignment(const ph::string& horizontal, const ph::string& vertical)
{
    if (horizontal.empty() || vertical.empty())
        return;
    // The horizontal choice is 0, 1 or 2 and the vertical one adds 0, 4 or 8, so the two never
    // overlap: "right" with "center" gives 1 + 8 = 9.
    unsigned alignment = horizontal == "center" ? 2u : (horizontal == "right" ? 1u : 0u);
    if (vertical == "center")
        alignment += 8u;
    else if (vertical == "bottom")
        alignment += 4u;
    m_alignment = alignment;
}

SimpleLabel* CreateSimpleLabel(const ph::string& name)
{
    SimpleLabel* label = new SimpleLabel(name);
    label->Autorelease();
    return label;
}
