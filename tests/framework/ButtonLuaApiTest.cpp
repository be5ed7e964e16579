#include "framework/ui/Button.h"
#include "framework/ui/TextField.h"
#include "tests/framework/GUIControlTestSupport.h"

namespace
{

class ButtonLuaApiTest : public controltest::ScriptTest
{
protected:
    void TearDown() override
    {
        host->DoString("b, t, keep = nil");
        ScriptTest::TearDown();
    }
};

TEST_F(ButtonLuaApiTest, ScriptConstructedButtonLivesWithItsScriptValue)
{
    ASSERT_TRUE(Run("b = wfButton('ok', '')\n"
                    "assert(b:GetTexture() == nil)\n"
                    "b.title = 'Go' assert(b:GetTitle() == 'Go' and b:GetCaption():GetText() == 'Go')\n"
                    "b:GetHint().text = 'Press' assert(b:GetHint():GetText() == 'Press')\n"
                    "b:SetMode(1) b:SetTexture('nowhere/other') assert(b:GetTexture() ~= nil)\n"
                    "b:SetTexture(nil)\n"
                    "assert(b:GetTexture() == nil)\n"
                    "b.tag = 3 b:SetAttribute('Font size', 2)"));
    wf::Button* button = luabind::object_cast<wf::Button*>(luabind::globals(L)["b"]);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetName(), "ok");
    EXPECT_EQ(button->GetMode(), wf::ButtonFourStates);
    EXPECT_EQ(button->GetTag(), 3);
    EXPECT_TRUE(Logged("texture \"nowhere/other\" not found"));
    // The script value and the creation reference.
    EXPECT_EQ(button->GetRefCount(), 2);
    button->Release(); // the creation reference no holder owns, for a clean exit
}

TEST_F(ButtonLuaApiTest, FactoriesHandTheirProductsToThePool)
{
    ph::Pointer<wf::TextField> field;
    ph::Pointer<wf::Button> button;
    {
        ph::AutoreleasePool inner;
        ASSERT_TRUE(
            Run("t = CreateTextField() assert(t.text == '' and not t.editable)\n"
                "t.editable = true t.maxLength = 4 t:SetAcceptsSeparatorCharacters(false)\n"
                "assert(t:IsEditable() and t:GetMaxLength() == 4 and not t.acceptsSeparatorCharacters)\n"
                "t:SetText('abc') assert(t.text == 'abc')\n"
                "keep = CreateButton('made', 'nowhere/made')"));
        field = luabind::object_cast<wf::TextField*>(luabind::globals(L)["t"]);
        button = luabind::object_cast<wf::Button*>(luabind::globals(L)["keep"]);
    }
    // Only our holders remain once the pool has gone.
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetRefCount(), 1);
    EXPECT_EQ(field->GetText(), "abc");
    EXPECT_EQ(button->GetRefCount(), 1);
    EXPECT_EQ(button->GetMode(), wf::ButtonFourStates);
}

TEST_F(ButtonLuaApiTest, UnparentedTextFieldIsHeldByThePoolAlone)
{
    ph::AutoreleasePool inner;
    ASSERT_TRUE(Run("t = CreateTextField() keep = CreateTextField() b = wfButton('b', '') b:Add(keep)"));
    // The pool's is the only reference to the first field, so it dies with the
    // pool; the second has its parent's as well.
    EXPECT_EQ(luabind::object_cast<wf::TextField*>(luabind::globals(L)["t"])->GetRefCount(), 1);
    EXPECT_EQ(luabind::object_cast<wf::TextField*>(luabind::globals(L)["keep"])->GetRefCount(), 2);
    // The creation reference of the script-made button, for a clean exit.
    luabind::object_cast<wf::Button*>(luabind::globals(L)["b"])->Release();
    ASSERT_TRUE(Run("t, keep = nil"));
}

} // namespace
