#pragma once
// The framework's text control: a text in a bitmap font, laid out in the
// control's rectangle or anchored at its centre, and, while editable, a line
// that the user types into. Typed characters are not routed by focus: every
// editable field reads the engine's character of the frame in its update.
// Every change of the text posts "TextChanged" with the field as its object.
#include "framework/ui/GUIControl.h"

namespace wf
{

class TextField : public GUIControl
{
public:
    enum
    {
        FlagEditable = 1,
        FlagAcceptsSeparators = 2
    };

    // Not editable, accepting separators, no length limit, font "SystemFont".
    TextField();
    explicit TextField(const ph::string& text);
    ~TextField() override;

    bool Update(float dt) override;
    void RenderSelf() override;
    bool AcceptsKeyFocus() override { return IsEditable(); }

    const ph::string& GetText() const { return m_text; }
    // A changed text is stored and announced; an equal one changes nothing.
    void SetText(const ph::string& text);
    void PostTextChanged();

    bool IsEditable() const { return (m_fieldFlags & FlagEditable) != 0; }
    void SetEditable(bool on) { SetFieldFlag(FlagEditable, on); }
    // Negative means unlimited.
    int GetMaxLength() const { return m_maxLength; }
    void SetMaxLength(int length) { m_maxLength = length; }
    bool GetAcceptsSeparatorCharacters() const { return (m_fieldFlags & FlagAcceptsSeparators) != 0; }
    void SetAcceptsSeparatorCharacters(bool on) { SetFieldFlag(FlagAcceptsSeparators, on); }

    // Letters and digits always; "()-[]_ ." only while separators are accepted.
    bool AcceptsCharacter(int c) const;

private:
    void SetFieldFlag(unsigned bit, bool on)
    {
        m_fieldFlags = on ? (m_fieldFlags | bit) : (m_fieldFlags & ~bit);
    }
    void Type(int c);

    unsigned m_fieldFlags;
    ph::string m_text;
    int m_maxLength;
    // Set once a missing font has been logged, so that each draw does not log again.
    bool m_fontMissingLogged;
};

} // namespace wf
