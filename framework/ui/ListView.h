#pragma once
// A vertical list of text rows drawn centred in a bitmap font, one line per
// row, with one selected row shown by a fill colour or an image. A left
// release over the list selects the row under the mouse. The control's
// rectangle is as tall as all rows together; there is no scrolling.
#include "foundation/RefCounter.h"
#include "framework/ui/GUIControl.h"
#include "render/Animation.h"

#include <cstdint>
#include <vector>

namespace wf
{

class ListView : public GUIControl
{
public:
    class ListItem : public ph::RefCounter
    {
    public:
        ListItem(int id_, const ph::string& text_) : id(id_), text(text_) {}
        int id;
        ph::string text;
    };

    enum
    {
        FlagNeedsLayout = 1
    };

    ListView();
    ~ListView() override;

    // Lays the rect out when rows or the line height changed, then the
    // control update.
    bool Update(float dt) override;
    void RenderSelf() override;
    // "Font name" and "Font size" set the line height.
    void OnAttributeChanged(const ph::string& name) override;
    // Selects the row under the mouse, then the control's click rule.
    bool HandleLeftMouseUp(InputEvent* event) override;

    // An empty text is ignored.
    void AddItem(const ph::string& text, int id);
    void RemoveAllItems();
    // The first row from the top with that text (or id); no match changes nothing.
    void SelectItem(const ph::string& text);
    void SelectItem(int id);
    // The selected row's text, or "".
    const ph::string& GetSelectedItem() const;
    void SetSelectionColor(uint32_t colour) { m_selectionColour = colour; }
    uint32_t GetSelectionColor() const { return m_selectionColour; }
    int GetSelectedPos() const { return m_selected; }
    // Only a valid row index is taken.
    void SetSelectedPos(int index);
    pr::Animation* GetSelectionAnimation() const { return m_selectionImage.get(); }
    void SetSelectionAnimation(pr::Animation* animation) { m_selectionImage = animation; }

    size_t GetItemCount() const { return m_items.size(); }
    float GetLineHeight() const { return m_lineHeight; }

private:
    // The drawn rectangle cut by the clip rectangle while clipping is on.
    ph::Rect_t<float> GetSelectableRect() const;

    unsigned m_listFlags;
    std::vector<ph::Pointer<ListItem>> m_items;
    int m_selected;
    uint32_t m_selectionColour;
    float m_lineHeight;
    ph::Pointer<pr::Animation> m_selectionImage;
    // Set once a missing font has been logged.
    bool m_fontMissingLogged;
};

} // namespace wf
