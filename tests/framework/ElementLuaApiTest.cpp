/*
 * Drives the bindings of elements, sprites and GUI elements from Lua and checks the results on the
 * C++ objects. The fixture publishes a watched element as e and a second element as parent; single
 * tests add s for a sprite and g for a GUI element. Chunks that should succeed go through Run,
 * which turns the log into test failures, while chunks expected to fail call the host directly.
 * Much of the checking concerns ownership: who holds a reference after construction, attachment,
 * autorelease and garbage collection. The last two tests pin the binding's error texts and the
 * direct entries of the frequently called methods.
 */
#include "framework/scene/ElementLuaApi.h"
#include "foundation/LuaApi.h"
#include "framework/scene/ObjectLuaApi.h"
#include "framework/scene/SpriteElement.h"
#include "framework/scene/SpriteElementLuaApi.h"
#include "framework/script/GeometryLuaApi.h"
#include "framework/script/LuaDirectEntry.h"
#include "framework/script/ScriptHost.h"
#include "framework/ui/GUIElement.h"
#include "framework/ui/GUIElementLuaApi.h"
#include "render/Animation.h"
#include "render/SpriteLuaApi.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

namespace
{

// Counts position notifications, so that properties and methods can be seen
// to take the same road.
class Watched : public wf::Element
{
public:
    void OnPositionChanged(const ph::Vector<float>& old) override
    {
        ++moves;
        // The base handler still runs, so a watched element reacts to a move as a plain one does.
        wf::Element::OnPositionChanged(old);
    }
    int moves = 0;
};

// Counts its deletion.
class CountedAnimation : public pr::Animation
{
public:
    // The counter belongs to the caller and must outlive the animation, because the destructor
    // writes through the pointer.
    explicit CountedAnimation(int* deleted) : pr::Animation(1, 1, nullptr, 0, 0, 8, 6), m_deleted(deleted) {}
    ~CountedAnimation() override { ++*m_deleted; }

private:
    int* m_deleted;
};

class ElementLuaApiTest : public testing_support::ScriptFixture
{
protected:
    void SetUp() override
    {
        // Base classes have to be registered before the classes that derive from them: luabind
        // looks a base up when the derived class is registered. That is why the element API comes
        // before the GUI and sprite element APIs.
        Open({RegisterObjectLuaApi, RegisterCompositeObjectLuaApi, RegisterElementLuaApi,
              RegisterSpriteLuaApi, RegisterGUIElementLuaApi, RegisterSpriteElementLuaApi,
              RegisterGeometryLuaApi},
             2);
        // Watched is not registered with the binding; the cast hands Lua the element under a type
        // that is.
        luabind::globals(L)["e"] = static_cast<wf::Element*>(element.get());
        luabind::globals(L)["parent"] = static_cast<wf::CompositeObject*>(parent.get());
    }
    // Lua pads the missing values, so all four globals become nil. This has to happen here:
    // element and parent are members of this class and are destroyed before the base class that
    // holds the script state, so values left in Lua would outlive their objects.
    void TearDown() override { host->DoString("e, parent, s, g = nil collectgarbage()"); }

    // On failure the whole log so far is reported, which puts the Lua error text next to the
    // failed check. A chunk that is meant to fail must not come through here, since each log line
    // would become a test failure.
    bool Run(const std::string& text)
    {
        const bool ok = host->DoString(text);
        if (!ok)
            for (const std::string& line : log.Lines())
                ADD_FAILURE() << line;
        return ok;
    }
    int ErrorLines() const
    {
        int n = 0;
        // The comparison looks at the start of the line only; an empty or shorter line simply does
        // not match.
        for (const std::string& line : log.Lines())
            n += line.compare(0, 5, "ERROR") == 0;
        return n;
    }

    ph::Pointer<Watched> element{new Watched(), ph::Adopt};
    ph::Pointer<wf::Element> parent{new wf::Element(), ph::Adopt};
};

TEST_F(ElementLuaApiTest, PropertiesAndMethodsReachTheSameSetters)
{
    // Values are written through the property and read through the method, or the reverse. The
    // single scale reads as the greater of the two axes: (1, 2) gives 2, and (4, 0.5) gives 4.
    // Opacity 2 is held to 1 and transparency -1 to 0. Reading center yields a copy, so c.x = 99
    // leaves the element at 4.
    EXPECT_TRUE(Run("e.x = 5 assert(e:GetX() == 5)\n"
                    "e:SetX(6) assert(e.x == 6)\n"
                    "e:SetY(7) assert(e.y == 7)\n"
                    "e:SetXY(6, 7)\n"
                    "e.z = 3 assert(e:GetZ() == 3 and e.order == 3)\n"
                    "e:SetScaleXY(1, 2) assert(e:GetScale() == 2 and e.scale == 2)\n"
                    "e.scale = 3 assert(e.scaleX == 3 and e:GetScaleY() == 3)\n"
                    "e.scaleX = 4 assert(e:GetScaleX() == 4 and e.scaleY == 3)\n"
                    "e:SetScaleY(0.5) assert(e.scale == 4)\n"
                    "e.angle = 0.5 assert(e:GetAngle() == 0.5)\n"
                    "e.opacity = 2 assert(e:GetOpacity() == 1)\n"
                    "e:SetOpacity(0.25) assert(e.opacity == 0.25)\n"
                    "e.transparency = -1 assert(e:GetTransparency() == 0)\n"
                    "e.ignoresMouse = true assert(e:GetIgnoresMouse())\n"
                    "e:SetIgnoresParentOpacity(true) assert(e.ignoresParentOpacity)\n"
                    "e:SetHotSpot(2, 3) assert(e.center.x == 2 and e.center.y == 3)\n"
                    "e.center = Point(4, 5) assert(e.center.x == 4)\n"
                    "local c = e.center c.x = 99 assert(e.center.x == 4)\n"));
    EXPECT_EQ(element->moves, 3); // x = 5, SetX(6), SetY(7); SetXY(6, 7) changed nothing
    EXPECT_EQ(element->GetCenter(), ph::Vector<float>(4, 5));
    EXPECT_EQ(element->GetScaleX(), 4);
    EXPECT_EQ(element->GetScaleY(), 0.5f);
    EXPECT_TRUE(element->GetIgnoresParentOpacity());
}

TEST_F(ElementLuaApiTest, LinksFromScripts)
{
    EXPECT_TRUE(Run("e:LinkTo(parent)"));
    EXPECT_EQ(element->GetLink(), parent.get());
    EXPECT_TRUE(Run("e:LinkTo(nil)"));
    EXPECT_EQ(element->GetLink(), nullptr);
    // With the parent at 10 and the element at 15, linking rewrites the element's own x as its
    // distance from the parent, 15 - 10 = 5.
    EXPECT_TRUE(Run("parent.x = 10 e.x = 15 e:linkWithoutOffset(parent) assert(e.x == 5)\n"
                    "e:linkWithoutOffset(nil)"));
    EXPECT_EQ(element->GetLink(), nullptr);
}

TEST_F(ElementLuaApiTest, SpriteElementMembers)
{
    int deleted = 0;
    pr::Animation* animation = new CountedAnimation(&deleted);
    // Given before the sprite takes the animation, because SetAnimation passes the hot spot on:
    // the script then finds s.center at (1, 2) while s.x is still 0.
    animation->SetHotSpot(1, 2);
    luabind::globals(L)["a"] = animation;
    // Without an animation the blend mode reads -1; once one is set, writing it changes the
    // animation itself, as the C++ check below confirms. Colours are unsigned 32-bit values: -1
    // wraps to 4294967295, and 2164195328, which is above the signed range, must come back
    // unchanged.
    EXPECT_TRUE(Run("s = SpriteElement()\n"
                    "assert(s:GetAnimation() == nil and s.blendMode == -1)\n"
                    "s:SetAnimation(a)\n"
                    "assert(s:GetTexture() == a and s:GetAnimation() == a)\n"
                    "assert(s.center.x == 1 and s.center.y == 2 and s.x == 0)\n"
                    "assert(s.blendColor == 4294967295)\n"
                    "s.blendColor = -1 assert(s:GetBlendColor() == 4294967295)\n"
                    "s:SetBlendColor(2164195328) assert(s.blendColor == 2164195328)\n"
                    "s.blendMode = 3 assert(s:GetBlendMode() == 3 and a:GetHotX() == 1)\n"
                    "s.hitTestBoundsOnly = true assert(s:GetHitTestBoundsOnly())\n"
                    "assert(string.find(tostring(s), '^Object '))\n"
                    "a = nil"));
    // Gives up this test's creation reference. The animation pointer stays usable below because
    // the sprite still holds the animation.
    animation->Release();
    // A script-made object keeps a creation reference that no holder owns.
    wf::SpriteElement* made = luabind::object_cast<wf::SpriteElement*>(luabind::globals(L)["s"]);
    EXPECT_EQ(made->GetRefCount(), 2);
    // Takes the sprite from two references to one, so that its script value becomes the sole
    // holder and the collection below can destroy it.
    made->Release();
    EXPECT_EQ(animation->GetBlendMode(), 3);
    EXPECT_EQ(deleted, 0); // the sprite holds it
    // SetAnimation(nil) drops the last reference to the animation, which brings the deletion count
    // to 1.
    EXPECT_TRUE(Run("s:SetAnimation(nil) s = nil collectgarbage()"));
    EXPECT_EQ(deleted, 1);
}

TEST_F(ElementLuaApiTest, AConstructedSpriteLivesWhileItsScriptValueOrAParentHoldsIt)
{
    EXPECT_TRUE(Run("s = SpriteElement() s.x = 1 s:AttachTo(parent)"));
    ASSERT_EQ(parent->GetChildCount(), 1u);
    // A raw pointer is enough: the parent and the creation reference keep the sprite alive after
    // the script value is collected.
    wf::Object* sprite = parent->GetChildAt(0);
    // The script's holder, the parent and the creation reference no one owns.
    EXPECT_EQ(sprite->GetRefCount(), 3);
    EXPECT_TRUE(Run("s = nil collectgarbage()"));
    EXPECT_EQ(sprite->GetRefCount(), 2);
    // The sprite was never named, so the empty name finds it. Setting x on the result shows that
    // the child comes back to Lua with its element properties, although the parent returns
    // children as wf::Object in C++.
    EXPECT_TRUE(Run("parent:GetChildByName('', false).x = 4"));
    EXPECT_EQ(static_cast<wf::Element*>(sprite)->GetX(), 4);
    sprite->Release(); // the creation reference, for a clean exit
}

TEST_F(ElementLuaApiTest, CreateSpriteIsAutoreleased)
{
    int kept = 0, dropped = 0;
    {
        // An inner pool lets the test see both sides of the release: the counts are taken while it
        // is alive and checked again after the block ends.
        ph::AutoreleasePool inner;
        EXPECT_TRUE(Run("local kept = CreateSprite() kept:SetName('kept') parent:Add(kept)\n"
                        "loose = CreateSprite() loose.y = 3\n"
                        "assert(loose:GetAnimation() == nil)\n"
                        "assert(tostring(loose) ~= tostring(parent:GetChildByName('kept', false)))"));
        kept = parent->GetChildAt(0)->GetRefCount();
        // Counts the parent's children: kept was added and loose was not, so the result is 1.
        dropped = static_cast<int>(parent->GetChildCount());
    }
    // The pool held the loose sprite and has now ended, so the script may clear this global but no
    // longer use it.
    EXPECT_TRUE(Run("loose = nil"));
    EXPECT_EQ(kept, 2); // the parent's and the pool's, until the pool ends
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(parent->GetChildAt(0)->GetRefCount(), 1);
}

TEST_F(ElementLuaApiTest, GUIElementMembers)
{
    ph::Pointer<wf::GUIElement> gui(new wf::GUIElement(), ph::Adopt);
    // Lua receives a plain pointer here; the reference stays with the local gui.
    luabind::globals(L)["g"] = gui.get();
    EXPECT_TRUE(Run("assert(g:GetAction() == nil)\n"
                    "g:SetBounds(1, 2, 30, 40)\n"
                    "local r = g:GetBounds()\n"
                    "assert(r:minX() == 1 and r:minY() == 2 and r:width() == 30 and r:height() == 40)\n"
                    "assert(g.enabled and g:IsEnabled())\n"
                    "g:Disable() assert(not g.enabled)\n"
                    "g:Enable() assert(g:IsEnabled())\n"
                    "g.enabled = false assert(not g:IsEnabled()) g:SetEnabled(true)\n"
                    "g.x = 3 assert(g:GetX() == 3)\n"
                    "clicked = {}\n"
                    "function OnClick(who) clicked[#clicked + 1] = 'global ' .. tostring(who == g) end\n"
                    "g:SetAction('OnClick')\n"
                    "assert(g:GetAction() ~= nil and g:GetAction() == g:GetAction())"));
    // Stops the test before the action is dereferenced in the lines below.
    ASSERT_NE(gui->GetAction(), nullptr);
    EXPECT_EQ(gui->GetAction()->GetRefCount(), 1); // the element is the only holder
    // Has to run before SetAction replaces the handler. With a name alone the action calls the
    // global function and passes it the element; with a table as second argument it calls that
    // table's method, with the table as self.
    gui->GetAction()->Invoke(gui.get());

    EXPECT_TRUE(
        Run("panel = { name = 'p' }\n"
            "function panel:Pressed(who) clicked[#clicked + 1] = self.name .. ' ' .. tostring(who == g) end\n"
            "g:SetAction('Pressed', panel)"));
    gui->GetAction()->Invoke(gui.get());
    // The clicked table lives on between chunks, so both calls are checked here in order, and a
    // length of 2 shows that each handler ran once. Passing the entry as the message of assert
    // prints the actual text on failure.
    EXPECT_TRUE(Run("assert(clicked[1] == 'global true', clicked[1])\n"
                    "assert(clicked[2] == 'p true', clicked[2])\n"
                    "assert(#clicked == 2)"));
    // The calls to Invoke above yield nothing the test reads, so an error inside a handler is
    // looked for in the log. The check stands before the deliberate failures below, whose messages
    // must not be counted.
    EXPECT_EQ(ErrorLines(), 0);

    // Wrong argument types are script errors; the element is untouched.
    EXPECT_FALSE(host->DoString("g:SetBounds('a')"));
    EXPECT_FALSE(host->DoString("g:SetAction(5, 6, 7)"));
    // The position was set to x = 3 earlier, yet the bounds still begin at 1: they do not follow
    // the element's x.
    EXPECT_EQ(gui->GetBounds(), ph::Rect(1, 2, 30, 40));
}

} // namespace

// What a script gets from the element methods that scripts call most when it
// passes them a wrong argument, a wrong count or a wrong receiver: the
// binding's own message, the same for every class of element.
TEST_F(ElementLuaApiTest, WrongArgumentsToTheHotMethodsAreTheBindingsErrors)
{
    // The signatures name the class that declares the method, so calls on the sprite s and the GUI
    // element g also report Element or Object.
    const std::string xy = "void SetXY(Element&,custom [float],custom [float])";
    const std::string setX = "void SetX(Element&,custom [float])";
    const std::string setY = "void SetY(Element&,custom [float])";
    const std::string getX = "custom [float] GetX(Element const&)";
    const std::string getY = "custom [float] GetY(Element const&)";
    const std::string setOpacity = "void SetOpacity(Element&,custom [float])";
    const std::string getOpacity = "custom [float] GetOpacity(Element const&)";
    const std::string setAngle = "void SetAngle(Element&,custom [float])";
    const std::string getAngle = "custom [float] GetAngle(Element const&)";
    const std::string setScale = "void SetScale(Element&,custom [float])";
    const std::string scaleXY = "void SetScaleXY(Element&,custom [float],custom [float])";
    const std::string getScale = "custom [float] GetScale(Element const&)";
    const std::string setVisible = "void SetVisible(Object&,bool)";
    const std::string isVisible = "bool IsVisible(Object const&)";
    const struct
    {
        const char* call;
        const std::string& candidate;
    } cases[] = {
        {"e:SetXY('a', 1)", xy},
        {"e:SetXY(1)", xy},
        {"e:SetXY(1, 2, 3)", xy},
        {"e:SetXY(nil, 2)", xy},
        {"e.SetXY(5, 1, 2)", xy},
        {"e.SetXY(box, 1, 2)", xy},
        {"e.SetXY(nil, 1, 2)", xy},
        {"e.SetXY(Point(1, 2), 1, 2)", xy},
        {"e:SetX('7')", setX},
        {"e:SetX(true)", setX},
        {"e:SetX()", setX},
        {"e:SetX(1, 2)", setX},
        {"e.SetX(1)", setX},
        {"e:SetY({})", setY},
        {"e.SetY(box, 1)", setY},
        {"e:GetX(1)", getX},
        {"e.GetX()", getX},
        {"e.GetY(box)", getY},
        {"e:SetOpacity('half')", setOpacity},
        {"e.SetOpacity(box, 1)", setOpacity},
        {"e:GetOpacity(0)", getOpacity},
        {"e:SetAngle(nil)", setAngle},
        {"e.GetAngle(3)", getAngle},
        {"e:SetScale()", setScale},
        {"e:SetScaleXY(1, 'b')", scaleXY},
        {"e.GetScale(box)", getScale},
        {"e:SetVisible(1)", setVisible},
        {"e:SetVisible()", setVisible},
        {"e.SetVisible(nil, true)", setVisible},
        {"e.SetVisible(Point(1, 2), true)", setVisible},
        {"e:IsVisible(true)", isVisible},
        {"e.IsVisible('e')", isVisible},
        {"s:SetXY('a', 1)", xy},
        {"s.SetOpacity(box, 1)", setOpacity},
        {"g:SetAngle()", setAngle},
        {"g.IsVisible(5)", isVisible},
    };
    ph::Pointer<wf::GUIElement> gui(new wf::GUIElement(), ph::Adopt);
    ph::Pointer<wf::CompositeObject> box(new wf::CompositeObject(), ph::Adopt);
    luabind::globals(L)["g"] = gui.get();
    luabind::globals(L)["box"] = box.get();
    ASSERT_TRUE(Run("s = SpriteElement()"));
    // Fetched before the script clears s; the creation reference keeps the sprite alive until the
    // release at the end.
    wf::SpriteElement* sprite = luabind::object_cast<wf::SpriteElement*>(luabind::globals(L)["s"]);
    for (const auto& c : cases)
    {
        // A call that is wrongly accepted leaves an empty error_text and so fails the comparison.
        // The and/or form works because an empty string counts as true in Lua.
        const std::string chunk = std::string("local ok, message = pcall(function() ") + c.call +
                                  " end) error_text = ok and '' or tostring(message)";
        ASSERT_TRUE(Run(chunk)) << c.call;
        EXPECT_EQ(luabind::object_cast<std::string>(luabind::globals(L)["error_text"]),
                  "No matching overload found, candidates:\n" + c.candidate)
            << c.call;
    }
    // Nothing reached the element on the way.
    EXPECT_EQ(element->moves, 0);
    // The globals are cleared inside the test because gui and box are locals that end with it, and
    // box is not among the names TearDown clears.
    EXPECT_TRUE(Run("assert(e.x == 0 and e.y == 0 and e.opacity == 1 and e.angle == 0 and e.scale == 1)\n"
                    "assert(e:IsVisible() and s.x == 0 and g.angle == 0)\n"
                    "s = nil g = nil box = nil collectgarbage()"));
    sprite->Release(); // the creation reference, for a clean exit
}

// The hot methods reach their direct entries, in the class that registers
// them and in the subclasses registered after it. An upgrade of the binding
// library whose tables the installer cannot read would drop them in silence
// (the binding's own entries still answer): it fails here instead.
TEST_F(ElementLuaApiTest, TheHotMethodsAreTheirDirectEntriesInEveryElementClass)
{
    using ph::direct_entry::IsInstalled;
    using wf::Element;
    // Each method gives its own instantiation of the IsInstalled template; one common pointer type
    // lets them share a table.
    typedef bool (*Check)(lua_State*, const char*, const std::type_info&);
    const struct
    {
        const char* name;
        Check installed;
    } entries[] = {
        {"GetX", &IsInstalled<&Element::GetX>},
        {"GetY", &IsInstalled<&Element::GetY>},
        {"SetX", &IsInstalled<&Element::SetX>},
        {"SetY", &IsInstalled<&Element::SetY>},
        {"SetXY", &IsInstalled<&Element::SetXY>},
        {"GetOpacity", &IsInstalled<&Element::GetOpacity>},
        {"SetOpacity", &IsInstalled<&Element::SetOpacity>},
        {"GetAngle", &IsInstalled<&Element::GetAngle>},
        {"SetAngle", &IsInstalled<&Element::SetAngle>},
        {"GetScale", &IsInstalled<&Element::GetScale>},
        {"SetScale", &IsInstalled<&Element::SetScale>},
        {"SetScaleXY", &IsInstalled<&Element::SetScaleXY>},
        {"IsVisible", &IsInstalled<&wf::Object::IsVisible>},
        {"SetVisible", &IsInstalled<&wf::Object::SetVisible>},
    };
    // Checks 14 methods in three classes, 42 lookups in all. IsVisible and SetVisible are declared
    // by wf::Object and must still be found as direct entries in the element classes. The loop
    // goes over pointers because type_info objects cannot be copied.
    for (const std::type_info* in : {&typeid(Element), &typeid(wf::SpriteElement), &typeid(wf::GUIElement)})
        for (const auto& entry : entries)
            EXPECT_TRUE(entry.installed(L, entry.name, *in)) << entry.name << " of " << in->name();
    EXPECT_TRUE(IsInstalled<&wf::Object::SetVisible>(L, "SetVisible"));
    // A method left to the binding's entry is told apart.
    EXPECT_FALSE(IsInstalled<&Element::GetScaleX>(L, "GetScaleX"));
}
