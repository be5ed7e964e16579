/*
 * Feeds characters to wf::TextField and checks its text, its change posts and the quads it draws,
 * with a recording engine in place of the real one. The first fixture puts an editable field under
 * a composite parent, so each typed character travels from the engine through the parent's Update
 * into the field, and an observer counts the resulting posts. The second fixture opens a font and
 * renders the field directly, judging the outcome by the number, corners and colours of the
 * recorded quads.
 */
#include "framework/ui/TextField.h"
#include "framework/shell/NotificationCenter.h"
#include "tests/framework/GUIControlTestSupport.h"

#include <cmath>

using controltest::InputEngine;
using controltest::Join;
using controltest::RecordingAction;

namespace
{

// Counts the "TextChanged" posts about one field.
class ChangeCounter : public wf::NotificationObserver
{
public:
    void* GetTarget() const override { return const_cast<ChangeCounter*>(this); }
    void Invoke(wf::Notification* n) override
    {
        if (n->GetName() == wf::kTextChangedNotification)
            ++posts;
    }
    int posts = 0;
};

class TextFieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineContext::logVerbosity = 2;
        field->SetEditable(true);
        parent->Add(field.get());
        wf::NotificationCenter::Instance()->AddObserver(wf::kTextChangedNotification, field.get(),
                                                        counter.get());
    }
    // The center is a singleton that outlives the fixture, so a registration left behind would
    // carry over into the next test.
    void TearDown() override { wf::NotificationCenter::Instance()->RemoveObserver(counter.get()); }

    // Types each character in its own frame.
    void Type(const std::string& characters)
    {
        for (char c : characters)
        {
            // Where char is signed, '\xe9' would turn negative; the cast makes it 233.
            engine.typed = static_cast<unsigned char>(c);
            parent->Update(0.02f);
        }
        // Cleared so that a later update does not take the last character again.
        engine.typed = 0;
    }

    // Members are destroyed in reverse order, so the engine and the pool outlive the objects
    // declared after them.
    InputEngine engine;
    ph::AutoreleasePool pool;
    ph::Pointer<wf::CompositeObject> parent{new wf::CompositeObject(), ph::Adopt};
    ph::Pointer<wf::TextField> field{new wf::TextField(), ph::Adopt};
    ph::Pointer<ChangeCounter> counter{new ChangeCounter(), ph::Adopt};
};

TEST_F(TextFieldTest, StartsAsAPlainLabelInTheSystemFont)
{
    wf::TextField label("Hello");
    EXPECT_EQ(label.GetText(), "Hello");
    EXPECT_FALSE(label.IsEditable());
    EXPECT_FALSE(label.AcceptsKeyFocus());
    EXPECT_TRUE(label.GetAcceptsSeparatorCharacters());
    EXPECT_EQ(label.GetMaxLength(), -1);
    ph::string font;
    EXPECT_TRUE(label.GetTextAttribute("Font name", font));
    EXPECT_EQ(font, "SystemFont");
    EXPECT_TRUE(field->AcceptsKeyFocus());
}

TEST_F(TextFieldTest, AcceptedCharacters)
{
    struct Case
    {
        bool separators;
        std::string typed, text;
    };
    // With separators off, the third row loses '(', ' ', '.' and '-', leaving "abcd". The last row
    // shows that turning separators on still keeps out other punctuation, control characters and
    // bytes above ASCII.
    const Case cases[] = {
        {true, "Az09", "Az09"},
        {true, "()-[]_ .", "()-[]_ ."},
        {false, "a(b c.d-", "abcd"},
        {true, "!%\t\x1b\xe9/", ""},
    };
    for (const Case& c : cases)
    {
        field->SetText("");
        field->SetAcceptsSeparatorCharacters(c.separators);
        Type(c.typed);
        EXPECT_EQ(field->GetText(), c.text) << c.typed;
    }
}

TEST_F(TextFieldTest, LengthLimitBackspaceAndEnter)
{
    std::vector<std::string> journal;
    ph::Pointer<RecordingAction> action(new RecordingAction(&journal), ph::Adopt);
    field->SetAction(action.get());

    // A limit of 0 refuses every character, unlike the default of -1, under which the other tests
    // type freely.
    field->SetMaxLength(0);
    Type("ab");
    EXPECT_EQ(field->GetText(), "");
    // Backspace on an empty text posts nothing.
    Type("\b");
    EXPECT_EQ(counter->posts, 0);

    field->SetMaxLength(3);
    // 'd' exceeds the limit and posts nothing, so a, b, c and the backspace below make four posts;
    // Enter runs the action without changing the text.
    Type("abcd");
    EXPECT_EQ(field->GetText(), "abc");
    Type("\b\r");
    EXPECT_EQ(field->GetText(), "ab");
    EXPECT_EQ(Join(journal), "action");
    // One post per accepted character or backspace.
    EXPECT_EQ(counter->posts, 4);
    // Setting the same text posts nothing; a new one posts once.
    field->SetText("ab");
    EXPECT_EQ(counter->posts, 4);
    field->SetText("xyz");
    EXPECT_EQ(counter->posts, 5);
}

TEST_F(TextFieldTest, EveryEditableFieldInTheUpdateTakesTheCharacter)
{
    ph::Pointer<wf::TextField> second(new wf::TextField(), ph::Adopt);
    ph::Pointer<wf::TextField> paused(new wf::TextField(), ph::Adopt);
    ph::Pointer<wf::TextField> label(new wf::TextField("x"), ph::Adopt);
    for (wf::TextField* f : {second.get(), paused.get(), label.get()})
        parent->Add(f);
    second->SetEditable(true);
    // Hiding does not stop a field from taking characters, whereas pausing does.
    second->Hide();
    paused->SetEditable(true);
    paused->SetPaused(true);
    Type("q");
    EXPECT_EQ(field->GetText(), "q");
    EXPECT_EQ(second->GetText(), "q");
    EXPECT_EQ(paused->GetText(), "");
    EXPECT_EQ(label->GetText(), "x");
    // Only the two editable fields that were updated asked.
    EXPECT_EQ(engine.charPolls, 2);
}

TEST_F(TextFieldTest, WithoutAFontNothingIsDrawnAndOneLineIsLogged)
{
    testing_support::TestLog log;
    field->SetText("abc");
    // The missing font is reported once, not again for each render.
    field->Render(1);
    field->Render(2);
    EXPECT_TRUE(engine.quads.empty());
    int lines = 0;
    for (const std::string& line : log.Lines())
        lines += line.find("TextField: font \"SystemFont\" not available") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

// The built-in font on a device of the off-screen driver; the glyph quads go
// to the recording engine.
class TextFieldDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineContext::logVerbosity = 1;
        // A fatal failure here keeps the test body from running, so the tests can use font without
        // a null check.
        ASSERT_TRUE(fonts.Open()) << SDL_GetError();
        font = fonts.font;
    }

    size_t Draw()
    {
        // Emptied first, so the result counts the quads of this render alone.
        engine.quads.clear();
        field->Render(++stamp);
        return engine.quads.size();
    }

    InputEngine engine;
    ph::AutoreleasePool pool;
    controltest::SystemFontCache fonts;
    pr::Font* font = nullptr;
    ph::Pointer<wf::TextField> field{new wf::TextField(), ph::Adopt};
    unsigned stamp = 0;
};

TEST_F(TextFieldDrawTest, CaretFormatsAndEmptyFields)
{
    EXPECT_EQ(Draw(), 0u);
    field->SetEditable(true);
    // The caret alone.
    EXPECT_EQ(Draw(), 1u);
    // Percent signs must come out as plain text: four glyphs plus the caret give five quads, and
    // four once the field is no longer editable.
    field->SetText("%d%s");
    EXPECT_EQ(Draw(), 5u);
    field->SetEditable(false);
    EXPECT_EQ(Draw(), 4u);
    field->SetRect(0, 0, 200, 50);
    EXPECT_EQ(Draw(), 4u);
}

TEST_F(TextFieldDrawTest, SharedFontStateIsRestoredAndOpacityScalesTheAlpha)
{
    font->SetColor(0xFF102030);
    font->SetScale(1.0f);
    field->SetText("A");
    field->SetAttribute("Font size", 2.0f);
    field->SetOpacity(0.5f);
    ASSERT_EQ(Draw(), 1u);
    // Half of alpha 0xFF is 127.5, cut to 0x7F; the colour bytes stay as they were.
    EXPECT_EQ(engine.quads[0].v[0].col, 0x7F102030u);
    EXPECT_EQ(font->GetColor(), 0xFF102030u);
    EXPECT_EQ(font->GetScale(), 1.0f);
    // The size scales the glyph.
    const float big = engine.quads[0].v[2].y - engine.quads[0].v[0].y;
    // Comparing the two heights as a ratio keeps the test independent of the glyph's real size.
    field->SetAttribute("Font size", 1.0f);
    Draw();
    EXPECT_FLOAT_EQ(engine.quads[0].v[2].y - engine.quads[0].v[0].y, big / 2);
}

TEST_F(TextFieldDrawTest, AnAlignmentNoIntHoldsDrawsAtTheTopLeft)
{
    field->SetText("A");
    field->SetRect(0, 0, 200, 50);
    field->SetAttribute("Text alignment", 0.0f);
    Draw();
    // Taken by value, because the next Draw clears the quads.
    const engVertex topLeft = engine.quads[0].v[0];
    // Converting any of these to int is undefined in C++, so the field has to catch them
    // beforehand; the expected result is the same corner as alignment 0.
    for (float alignment : {NAN, INFINITY, -INFINITY, 1e30f})
    {
        field->SetAttribute("Text alignment", alignment);
        ASSERT_EQ(Draw(), 1u) << alignment;
        EXPECT_EQ(engine.quads[0].v[0].x, topLeft.x) << alignment;
        EXPECT_EQ(engine.quads[0].v[0].y, topLeft.y) << alignment;
    }
}

TEST_F(TextFieldDrawTest, PointFormAnchorIsFlooredOnlyForLabels)
{
    field->SetText("A");
    field->SetAttribute("Text alignment", 0.0f); // left, so the anchor is the glyph's left edge
    // Zero width and height make the rectangle a point. The label floors x from 10.5 to 10 while
    // the editable field keeps 10.5, hence the difference of 0.5.
    field->SetRect(10.5f, 20.75f, 0, 0);
    Draw();
    const float labelX = engine.quads[0].v[0].x;
    field->SetEditable(true);
    Draw();
    EXPECT_FLOAT_EQ(engine.quads[0].v[0].x - labelX, 0.5f);
}

} // namespace
