/*
 * Keeps a text, edits it from the engine's input and draws it with a font from the shared resource
 * cache. While the field is editable, each update passes one character code to Type, which edits
 * through SetText or performs a click; SetText stores a change before announcing it. Drawing looks
 * up font name, size and alignment afresh each time, so attribute changes need no further call
 * here.
 */
#include "framework/ui/TextField.h"

#include "engine/ENG.h"
#include "foundation/EngineContext.h"
#include "foundation/Log.h"
#include "foundation/StringHelpers.h"
#include "framework/shell/NotificationCenter.h"
#include "render/EngineBorrow.h"
#include "render/Font.h"
#include "render/ResourceCache.h"
#include "render/ScaledAlpha.h"

#include <cmath>
#include <cstring>

namespace wf
{

namespace
{

const char* const kFontName = "Font name";
const char* const kFontSize = "Font size";
const char* const kTextAlignment = "Text alignment";
// Centred both ways: horizontal centre (2) + vertical middle (8).
const int kDefaultAlignment = 10;

const int kBackspace = 8;
const int kEnter = 13;
const int kEscape = 27;

// The alignment bits of a script's number, truncated. One no int holds (not a
// number, an infinity, or past the range) aligns to the top left: the
// processor's conversion of such a value, 0x80000000, has no alignment bit.
int AlignmentBits(float alignment)
{
    // Written as a negated range test because a NaN fails both comparisons and so lands here too.
    // Both bounds are exclusive; a value inside them loses its fraction, so 10.9 gives 10.
    if (!(alignment > -2147483648.0f && alignment < 2147483648.0f))
        return 0;
    return static_cast<int>(alignment);
}

} // namespace

TextField::TextField() : TextField(ph::string()) {}

// The text is set directly, not through SetText, so construction posts no notification.
TextField::TextField(const ph::string& text)
    : m_fieldFlags(FlagAcceptsSeparators), m_text(text), m_maxLength(-1), m_fontMissingLogged(false)
{
    m_textAttributes[kFontName] = "SystemFont";
    OnAttributeChanged(kFontName);
}

TextField::~TextField() {}

void TextField::SetText(const ph::string& text)
{
    // This also ends a loop in which a listener sets the same text again.
    if (text == m_text)
        return;
    m_text = text;
    PostTextChanged();
}

void TextField::PostTextChanged()
{
    ph::Pointer<Notification> notification(new Notification(kTextChangedNotification, this), ph::Adopt);
    NotificationCenter::Instance()->PostNotification(notification.get());
}

bool TextField::AcceptsCharacter(int c) const
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    // The range check must come before strchr, which would find the terminator for 0 and narrows
    // its argument to a char: 296 (256 + 40) would pass as '('.
    return GetAcceptsSeparatorCharacters() && c > 0 && c < 128 && std::strchr("()-[]_ .", c) != nullptr;
}

void TextField::Type(int c)
{
    switch (c)
    {
    case kBackspace:
        if (!m_text.empty())
            SetText(m_text.substr(0, m_text.size() - 1));
        break;
    case kEnter:
        PerformClick();
        break;
    case kEscape:
    case 0:
        break;
    default:
        // The limit applies to typing only, not to SetText. With a limit of 3, a text of size 2
        // takes one more character and a text of size 3 takes none; 0 refuses all typing.
        if ((m_maxLength < 0 || m_text.size() < static_cast<size_t>(m_maxLength)) && AcceptsCharacter(c))
            SetText(m_text + static_cast<char>(c));
        break;
    }
}

bool TextField::Update(float dt)
{
    // A click or a text listener may drop the last outside reference while this update is still
    // running.
    ph::Pointer<TextField> keepSelf(this);
    const bool alive = GUIControl::Update(dt);
    if (!IsEditable())
        return true;
    pr::EngineBorrow engine;
    if (engine)
        Type(engine->Input_GetChar());
    return alive;
}

void TextField::RenderSelf()
{
    BeginClip();
    const ph::Rect_t<float> r = GetDrawnRect();
    const bool editable = IsEditable();
    if (!m_text.empty() || editable)
    {
        ph::string fontName;
        GetTextAttribute(kFontName, fontName);
        pr::Font* font =
            EngineContext::resourceCache ? EngineContext::resourceCache->GetFont(fontName) : nullptr;
        if (!font || !font->GetTexture())
        {
            if (!m_fontMissingLogged)
                LOG(1) << "TextField: font \"" << fontName << "\" not available; the text is not drawn";
            m_fontMissingLogged = true;
        }
        else
        {
            float size = 1.0f, alignment = kDefaultAlignment;
            GetNumericAttribute(kFontSize, size);
            GetNumericAttribute(kTextAlignment, alignment);
            const int align = AlignmentBits(alignment);

            // The font is shared, so its scale and colour are put back after the print; otherwise
            // other users would inherit them and the opacity would compound from draw to draw.
            const float savedScale = font->GetScale();
            const uint32_t savedColour = font->GetColor();
            font->SetScale(size);
            font->SetColor(pr::ScaledAlpha(savedColour, GetWorldOpacity()));

            // The text goes in as an argument, so a percent sign in it is printed as it stands.
            const char* format = editable ? "%s|" : "%s";
            if (r.size.x != 0.0f && r.size.y != 0.0f)
            {
                // Scales the box about its centre: origin 100, width 200 and scale 0.5 give w =
                // 100 and left = 100 + 100 - 50 = 150.
                const float w = r.size.x * m_scale.x, h = r.size.y * m_scale.y;
                const float left = r.origin.x + r.size.x / 2 - w / 2, top = r.origin.y + r.size.y / 2 - h / 2;
                font->PrintfBox(left, top, w, h, align, format, m_text.c_str());
            }
            else
            {
                // Half the height of all lines, read after SetScale: height 20, scale 0.5 and
                // three lines give 15, so the block is centred vertically on the anchor.
                const float halfHeight =
                    font->GetHeight() * font->GetScale() * static_cast<float>(ph::CountLines(m_text)) * 0.5f;
                float x = r.origin.x + r.size.x / 2, y = r.origin.y + r.size.y / 2 - halfHeight;
                if (!editable)
                {
                    x = std::floor(x);
                    y = std::floor(y);
                }
                font->Printf(x, y, align, format, m_text.c_str());
            }
            font->SetColor(savedColour);
            font->SetScale(savedScale);
        }
    }
    EndClip();
}

} // namespace wf
