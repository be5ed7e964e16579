#include "framework/ui/ListView.h"

#include "foundation/EngineContext.h"
#include "foundation/Log.h"
#include "foundation/StringHelpers.h"
#include "framework/shell/InputEvent.h"
#include "render/Font.h"
#include "render/ResourceCache.h"
#include "render/ScaledAlpha.h"

#include <algorithm>
#include <cmath>

namespace wf
{

namespace
{

const char* const kFontName = "Font name";
const char* const kFontSize = "Font size";

bool EmptySized(const ph::Rect_t<float>& r)
{
    return r.size.x == 0.0f && r.size.y == 0.0f;
}

// The overlap of two rectangles; one that has no size stands for the other.
ph::Rect_t<float> Intersect(const ph::Rect_t<float>& a, const ph::Rect_t<float>& b)
{
    if (EmptySized(a))
        return b;
    if (EmptySized(b))
        return a;
    const float left = std::max(a.origin.x, b.origin.x), top = std::max(a.origin.y, b.origin.y);
    const float width = std::min(a.GetMaxX(), b.GetMaxX()) - left;
    const float height = std::min(a.GetMaxY(), b.GetMaxY()) - top;
    if (width < 0.0f || height < 0.0f)
        return ph::Rect_t<float>();
    return ph::Rect_t<float>(left, top, width, height);
}

} // namespace

ListView::ListView()
    : m_listFlags(FlagNeedsLayout), m_selected(-1), m_selectionColour(0x64646464), m_lineHeight(0),
      m_fontMissingLogged(false)
{
}

ListView::~ListView() {}

void ListView::AddItem(const ph::string& text, int id)
{
    if (text.empty())
        return;
    m_items.push_back(ph::Pointer<ListItem>(new ListItem(id, text), ph::Adopt));
    m_listFlags |= FlagNeedsLayout;
}

void ListView::RemoveAllItems()
{
    m_selected = -1;
    m_items.clear();
    m_listFlags |= FlagNeedsLayout;
}

void ListView::SelectItem(const ph::string& text)
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->text == text)
        {
            m_selected = static_cast<int>(i);
            return;
        }
}

void ListView::SelectItem(int id)
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->id == id)
        {
            m_selected = static_cast<int>(i);
            return;
        }
}

const ph::string& ListView::GetSelectedItem() const
{
    if (m_selected >= 0 && static_cast<size_t>(m_selected) < m_items.size())
        return m_items[static_cast<size_t>(m_selected)]->text;
    return ph::EmptyString();
}

void ListView::SetSelectedPos(int index)
{
    if (index >= 0 && static_cast<size_t>(index) < m_items.size())
        m_selected = index;
}

void ListView::OnAttributeChanged(const ph::string& name)
{
    if (name != kFontName && name != kFontSize)
        return;
    ph::string fontName;
    float size = 1.0f;
    GetTextAttribute(kFontName, fontName);
    GetNumericAttribute(kFontSize, size);
    if (fontName.empty() || !EngineContext::resourceCache)
        return;
    const float height = EngineContext::resourceCache->GetFont(fontName)->GetHeight() * size;
    if (height != m_lineHeight)
    {
        m_lineHeight = height;
        m_listFlags |= FlagNeedsLayout;
    }
}

bool ListView::Update(float dt)
{
    if (m_listFlags & FlagNeedsLayout)
    {
        m_rect.size.y = m_items.empty() ? 1.0f : m_lineHeight * static_cast<float>(m_items.size());
        m_listFlags &= ~static_cast<unsigned>(FlagNeedsLayout);
    }
    return GUIControl::Update(dt);
}

void ListView::RenderSelf()
{
    BeginClip();
    if (!m_items.empty())
    {
        const ph::Rect_t<float> r = GetDrawnRect();
        const float opacity = GetWorldOpacity();
        const bool hasImage = m_selectionImage != nullptr;

        ph::string fontName;
        float size = 1.0f;
        GetTextAttribute(kFontName, fontName);
        GetNumericAttribute(kFontSize, size);
        pr::Font* font =
            EngineContext::resourceCache ? EngineContext::resourceCache->GetFont(fontName) : nullptr;
        if ((!font || !font->GetTexture()) && !m_fontMissingLogged)
        {
            LOG(1) << "ListView: font \"" << fontName << "\" not available; the rows are not drawn";
            m_fontMissingLogged = true;
        }
        if (font && !font->GetTexture())
            font = nullptr;

        float savedScale = 1.0f;
        uint32_t savedColour = 0xFFFFFFFFu;
        if (font)
        {
            savedScale = font->GetScale();
            savedColour = font->GetColor();
            font->SetScale(size);
            font->SetColor(pr::ScaledAlpha(0xFFFFFFFFu, opacity));
        }
        for (size_t i = 0; i < m_items.size(); ++i)
        {
            const float y = r.origin.y + static_cast<float>(i) * m_lineHeight;
            if (static_cast<int>(i) == m_selected && !hasImage)
                pr::FillRect(ph::Rect(r.origin.x, y, r.size.x, m_lineHeight),
                             pr::ScaledAlpha(m_selectionColour, opacity));
            if (font)
                font->Render(r.origin.x + r.size.x / 2, y, pr::Font::AlignCenter, m_items[i]->text.c_str());
        }
        // The font is shared: what other text draws in stays as it was.
        if (font)
        {
            font->SetColor(savedColour);
            font->SetScale(savedScale);
        }
        if (hasImage && m_selected >= 0 && static_cast<size_t>(m_selected) < m_items.size() &&
            m_selectionImage->GetTexture())
            m_selectionImage->RenderWithAlpha(r.origin.x + r.size.x / 2,
                                              r.origin.y + static_cast<float>(m_selected + 1) * m_lineHeight,
                                              opacity);
    }
    EndClip();
}

ph::Rect_t<float> ListView::GetSelectableRect() const
{
    const ph::Rect_t<float> r = GetDrawnRect();
    if (!IsClipping())
        return r;
    return Intersect(r, ph::Rect_t<float>(static_cast<float>(m_x), static_cast<float>(m_y),
                                          static_cast<float>(m_width), static_cast<float>(m_height)));
}

bool ListView::HandleLeftMouseUp(InputEvent* event)
{
    // The application's mouse position; without an application, the event's.
    ControlHost* host = ControlHost::Get();
    const ph::Vector<float> p =
        host ? host->GetMousePosition() : (event ? event->GetPosition() : ph::Vector<float>(0, 0));
    const ph::Rect_t<float> r = GetDrawnRect();
    if (m_lineHeight != 0.0f && GetSelectableRect().Contains(p))
    {
        const float row = std::trunc((p.y - r.origin.y) / m_lineHeight);
        if (row >= 0.0f && row < static_cast<float>(m_items.size()))
            m_selected = static_cast<int>(row);
    }
    GUIControl::HandleLeftMouseUp(event);
    return true;
}

} // namespace wf
