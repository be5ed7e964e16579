/*
 * Drives the Lua bindings of GUIControl, Slider, ProgressBar and ListView from script chunks, then
 * checks the same objects from C++. The fixture publishes its control and slider as the globals c
 * and s; Lua asserts check the script side, and a failing one fails the Run around it. Script
 * globals do not count as holders, so the tests keep each object alive through a ph::Pointer, a
 * parent or an autorelease pool, and clear the globals before those let go for good.
 */
#include "framework/ui/ListView.h"
#include "framework/ui/ProgressBar.h"
#include "framework/ui/Slider.h"
#include "tests/framework/GUIControlTestSupport.h"

namespace
{

class GUIControlLuaApiTest : public controltest::ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // Lua gets plain pointers here; the fixture's members keep the objects alive.
        luabind::globals(L)["c"] = static_cast<wf::GUIControl*>(control.get());
        luabind::globals(L)["s"] = slider.get();
    }
    void TearDown() override
    {
        // Runs before the base TearDown, while host can still execute script. It covers the names
        // o and b that some tests set; assigning nil to a name never set does no harm.
        host->DoString("c, s, o, b = nil");
        ScriptTest::TearDown();
    }

    // Fixture members are destroyed after TearDown, so the script globals are gone before the
    // objects they point to.
    ph::Pointer<wf::GUIControl> control{new wf::GUIControl(), ph::Adopt};
    ph::Pointer<wf::Slider> slider{new wf::Slider(), ph::Adopt};
};

TEST_F(GUIControlLuaApiTest, SetActionByGlobalNameOrByMethodAndReplacement)
{
    // With a name alone, SetAction calls a global function and passes the control. Given a name
    // and a table, it calls the table's method with the table as self. The tag read through
    // GetTag() and through the tag property must be the same 7.
    ASSERT_TRUE(
        Run("calls = ''\n"
            "function Clicked(control) calls = calls .. 'global ' .. control:GetTag() .. ';' end\n"
            "o = { name = 'o' }\n"
            "function o:OnClick(control) calls = calls .. self.name .. ' ' .. control.tag .. ';' end\n"
            "assert(c:GetAction() == nil)\n"
            "c.tag = 7 c:SetAction('Clicked')\n"
            "assert(c:GetAction() ~= nil)"));
    control->PerformClick();
    ASSERT_TRUE(Run("c:SetAction('OnClick', o)"));
    control->PerformClick();
    ASSERT_TRUE(Run("c:Disable() assert(not c.enabled and not c:IsEnabled())"));
    control->PerformClick();
    // Three clicks leave two entries: the global's, then the method's after it replaced the
    // global. The click between Disable and this line adds nothing.
    ASSERT_TRUE(Run("c.enabled = true assert(calls == 'global 7;o 7;', calls)"));
    // The control is the only holder of its action.
    EXPECT_EQ(control->GetAction()->GetRefCount(), 1);

    // A global that fails is logged by name.
    ASSERT_TRUE(Run("function Broken() error('no') end c:SetAction('Broken')"));
    control->PerformClick();
    EXPECT_TRUE(Logged("script call function Broken runtime error"));
}

TEST_F(GUIControlLuaApiTest, AttributesRectKeyEquivalentAndClipper)
{
    // The Lua type of the value picks the SetAttribute overload: 2 goes to the numeric map, '3' to
    // the text map, and the two live side by side under one name. Setting c.x moves the element
    // from (0, 0) to (3, 0), so the rect's origin changes from (1, 2) to (3, 0) and its size
    // stays. Unknown sound names must not raise a script error.
    ASSERT_TRUE(Run("c:SetAttribute('Font size', 2) c:SetAttribute('Font name', 'Big')\n"
                    "c:SetAttribute('Font size', '3')\n"
                    "c:SetRect(1, 2, 30, 40) local r = c:GetRect()\n"
                    "assert(r.origin.x == 1 and r:minY() == 2 and r:width() == 30 and r.size.y == 40)\n"
                    "c.keyEquivalent = 13 assert(c:GetKeyEquivalent() == 13)\n"
                    "c:SetKeyEquivalent(-1) assert(c.keyEquivalent == -1)\n"
                    "c:SetClippingRect(0, 0, 5, 5) c.x = 3 assert(c:GetX() == 3)\n"
                    "c:SetActionSound('unknown') c:SetOverSound('unknown')"));
    float number = 0;
    ph::string text;
    ASSERT_TRUE(control->GetNumericAttribute("Font size", number));
    EXPECT_EQ(number, 2.0f);
    // A string goes to the text map, even when it reads as a number.
    ASSERT_TRUE(control->GetTextAttribute("Font size", text));
    EXPECT_EQ(text, "3");
    ASSERT_TRUE(control->GetTextAttribute("Font name", text));
    EXPECT_EQ(text, "Big");
    EXPECT_FALSE(control->GetNumericAttribute("Font name", number));
    EXPECT_TRUE(control->IsClipping());
    // Moving the element puts the rect at its position, both coordinates.
    EXPECT_EQ(control->GetRect(), ph::Rect(3, 0, 30, 40));
}

TEST_F(GUIControlLuaApiTest, ProgressBarAndSliderMembers)
{
    // The names value and progress reach one number, clamped to 0..1: 7 reads back as 1 and -0.5
    // as 0. The fractions 0.25 and 0.5 are exact in binary, so comparing them with == is sound. A
    // fresh slider has no knob texture, so passing b2's on to s hands over nil and clears the one
    // just set.
    ASSERT_TRUE(Run("b = CreateProgressBar()\n"
                    "b.value = 7 assert(b:GetValue() == 1 and b.progress == 1)\n"
                    "b:SetProgress(-0.5) assert(b.value == 0)\n"
                    "b.progress = 0.25 assert(b:GetProgress() == 0.25)\n"
                    "b.verticalMargin = 4 assert(b:GetVerticalMargin() == 4)\n"
                    "b:SetHorizontalMargin(6) assert(b.horizontalMargin == 6)\n"
                    "b:SetBackgroundTexture('') b:SetProgressTexture('')\n"
                    "s.knobSize = 12 assert(s:GetKnobSize() == 12)\n"
                    "assert(s.horizontal and not s.continuous)\n"
                    "s:SetContinuous(true) s.horizontal = false\n"
                    "assert(s:IsContinuous() and not s:IsHorizontal())\n"
                    "s.value = 0.5 assert(s:GetProgress() == 0.5)\n"
                    "s:SetBackgroundTexture('nowhere/own')\n"
                    "assert(s:GetKnobTexture() == nil)\n"
                    "s:SetKnobTexture('nowhere/knob') assert(s:GetKnobTexture() ~= nil)\n"
                    "local b2 = CreateSlider() s:SetKnobTexture(b2:GetKnobTexture())\n"
                    "assert(s:GetKnobTexture() == nil)\n"
                    "assert(b:GetRect():width() == 0)"));
    // The slider's own setter ran, not the bar's.
    EXPECT_NE(slider->GetSliderBackgroundTexture(), nullptr);
    // Slider keeps its background in a place of its own, so the one inherited from the bar stays
    // null.
    EXPECT_EQ(slider->GetBackgroundTexture(), nullptr);
    EXPECT_TRUE(slider->IsContinuous());
}

TEST_F(GUIControlLuaApiTest, FactoryProductsBelongToTheCurrentPool)
{
    ph::Pointer<wf::ProgressBar> bar;
    {
        // The factories hand their products to the innermost pool, so this block decides when the
        // pool's references go.
        ph::AutoreleasePool inner;
        ASSERT_TRUE(Run("b = CreateProgressBar() s2 = CreateSlider() c:Add(s2)"));
        bar = luabind::object_cast<wf::ProgressBar*>(luabind::globals(L)["b"]);
        // The two holders are the inner pool and bar; the Lua global b adds none.
        EXPECT_EQ(bar->GetRefCount(), 2);
    }
    // The pool has let go: only our holder and the parent remain.
    EXPECT_EQ(bar->GetRefCount(), 1);
    EXPECT_EQ(control->GetChildCount(), 1u);
    EXPECT_EQ(control->GetChildAt(0)->GetRefCount(), 1);
    // These globals are plain pointers that keep nothing alive, so they are cleared before the
    // objects go.
    ASSERT_TRUE(Run("b, s2 = nil"));
}

TEST_F(GUIControlLuaApiTest, ListViewMembers)
{
    ph::Pointer<wf::ListView> list;
    {
        ph::AutoreleasePool inner;
        // SelectItem takes either the number given to AddItem or the item's text: 20 finds 'two'
        // at position 1, 'one' finds position 0. Position 5 is out of range and leaves the
        // selection at 0.
        ASSERT_TRUE(Run("l = CreateListView() l:AddItem('one', 10) l:AddItem('two', 20) l:AddItem('', 30)\n"
                        "l:SelectItem(20) assert(l:GetSelectedItem() == 'two' and l.selectedPos == 1)\n"
                        "l:SelectItem('one') assert(l:GetSelectedPos() == 0)\n"
                        "l.selectedPos = 5 assert(l.selectedPos == 0)\n"
                        "l:SetSelectionColor(-1) assert(l:GetSelectionAnimation() == nil)\n"
                        "l:SetAttribute('Font size', 2)"));
        list = luabind::object_cast<wf::ListView*>(luabind::globals(L)["l"]);
    }
    ASSERT_TRUE(Run("l = nil"));
    EXPECT_EQ(list->GetRefCount(), 1);
    EXPECT_EQ(list->GetItemCount(), 2u);
    // The -1 passed from Lua arrives as an unsigned colour with all 32 bits set.
    EXPECT_EQ(list->GetSelectionColor(), 0xFFFFFFFFu);
}

} // namespace
