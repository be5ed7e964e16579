/*
 * Checks coloured and textured panels by the quads they send to a recording engine and by the
 * points they accept as hits. The fixture builds a half-opaque animation frame for the textured
 * cases, and drawing or an explicit transform update places a panel before it is hit-tested. The
 * script tests build panels through the shared host; the last one loads the whole interface and
 * runs effects on a panel and a label through the global effects manager.
 */
#include "game/SimplePanel.h"

#include "game/GUIEffect.h"
#include "game/SimpleLabel.h"

#include "foundation/AutoreleasePool.h"
#include "foundation/LuaApi.h"
#include "framework/script/ScriptHost.h"
#include "game/ScriptRegistrations.h"
#include "render/ResourceCache.h"
#include "tests/support/RenderTestSupport.h"

#include <string>

using rendertest::FakeTexture;
using rendertest::RecordingEngine;

namespace
{

// The engine and the pool are declared before the texture and the animation, so the fixture drops
// its own references to those two first. Panels still held by the pool are let go after that,
// while the engine exists.
class SimplePanelTest : public ::testing::Test
{
protected:
    // A 20x10 frame whose left half is opaque.
    void SetUp() override
    {
        EngineContext::logVerbosity = 2;
        // Only columns 0 to 9 are made opaque; columns 10 to 19 of the frame stay transparent,
        // which the hit test on texels relies on.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                texture->SetAlpha(x, y, 255);
        animation =
            ph::Pointer<pr::Animation>(new pr::Animation(1, 1, texture.get(), 0, 0, 20, 10), ph::Adopt);
    }

    // Hands out the engine's live list. A reference to one of its quads must not be used after the
    // next call, which clears the list.
    const std::vector<engQuad>& Draw(wf::Object* node)
    {
        engine.quads.clear();
        node->Render(++stamp);
        return engine.quads;
    }

    // Takes a point in world space, so the panel's transform must have been updated first.
    bool Hit(SimplePanel* panel, float x, float y) { return panel->HitTest(ph::Vector<float>(x, y)); }

    // Corners run clockwise from the top left, so index 0 and index 2 are opposite ends of the
    // rectangle.
    static void ExpectCorners(const engQuad& q, float left, float top, float right, float bottom)
    {
        const float expected[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(q.v[i].x, expected[i][0]) << "corner " << i;
            EXPECT_EQ(q.v[i].y, expected[i][1]) << "corner " << i;
        }
    }

    testing_support::TestLog log;
    RecordingEngine engine;
    ph::AutoreleasePool pool;
    ph::Pointer<FakeTexture> texture{new FakeTexture(32, 32, 32, 32), ph::Adopt};
    ph::Pointer<pr::Animation> animation;
    unsigned stamp = 0;
};

TEST_F(SimplePanelTest, ASolidPanelFillsItsBoundsAndIsHitEverywhereInThem)
{
    // The colour here comes as red, green, blue, alpha, while SetBgColor takes alpha first. Both
    // spellings in this test must pack to 0x80FF0000.
    ph::Pointer<SimplePanel> panel(CreateSimplePanelSolid("p", 100, 50, 255, 0, 0, 128));
    EXPECT_EQ(panel->GetName(), "p");
    EXPECT_EQ(panel->GetBgColor(), 0x80FF0000u);
    EXPECT_EQ(panel->GetBgTexture(), nullptr);
    panel->SetXY(10, 20);
    // Besides recording the quad, this draw applies the new position, which the hit tests further
    // down depend on.
    ASSERT_EQ(Draw(panel.get()).size(), 1u);
    ExpectCorners(engine.quads[0], 10, 20, 110, 70);
    EXPECT_EQ(engine.quads[0].v[0].col, 0x80FF0000u);
    EXPECT_EQ(engine.quads[0].tex, nullptr);
    // The other argument order gives the same colour.
    panel->SetBgColor(128, 255, 0, 0);
    EXPECT_EQ(panel->GetBgColor(), 0x80FF0000u);

    // Transparent or suspended, it is still hit; the edges count.
    panel->SetBgColor(0, 0, 0, 0);
    panel->SetSuspended(true);
    EXPECT_TRUE(Hit(panel.get(), 10, 20));
    // The bottom-right corner is (10 + 100, 20 + 50) = (110, 70) and belongs to the panel; half a
    // unit further right does not.
    EXPECT_TRUE(Hit(panel.get(), 110, 70));
    EXPECT_FALSE(Hit(panel.get(), 110.5f, 70));
}

TEST_F(SimplePanelTest, NothingIsDrawnBelowOnePercentOpacity)
{
    ph::Pointer<wf::Element> parent(new wf::Element(), ph::Adopt);
    ph::Pointer<SimplePanel> panel(CreateSimplePanelSolid("p", 10, 10, 0, 0, 255, 255));
    parent->Add(panel.get());
    // The limit applies to the opacity inherited from the parent, as the panel's own stays
    // untouched. Exactly 0.01 is enough to draw.
    parent->SetOpacity(0.0099f);
    EXPECT_TRUE(Draw(parent.get()).empty());
    parent->SetOpacity(0.01f);
    ASSERT_EQ(Draw(parent.get()).size(), 1u);
    // Alpha is 255 * 0.01 = 2.55, cut to 2.
    EXPECT_EQ(engine.quads[0].v[0].col, 0x020000FFu);
}

TEST_F(SimplePanelTest, ATextureIsStretchedOverTheBoundsAndTintedByTheColour)
{
    // Made without a size, so setting the animation gives the panel the frame's 20 by 10. A panel
    // that already has a size keeps it, as the texel test shows.
    ph::Pointer<SimplePanel> panel(new SimplePanel("t"), ph::Adopt);
    panel->SetBgAnimation(animation.get());
    EXPECT_EQ(panel->GetBounds(), ph::Rect(0, 0, 20, 10)); // the texture's size
    EXPECT_EQ(panel->GetPanelFlags() & SimplePanel::PanelTextured, unsigned(SimplePanel::PanelTextured));
    panel->SetXY(5, 5);
    panel->SetScaleXY(2, 3);
    ASSERT_EQ(Draw(panel.get()).size(), 1u);
    const engQuad& q = engine.quads[0];
    // 5 + 20 * 2 = 45 across and 5 + 10 * 3 = 35 down.
    ExpectCorners(q, 5, 5, 45, 35);
    EXPECT_EQ(q.tex, texture->GetHandle());
    // With no colour set the tint is opaque white, which leaves the texture's own colours
    // unchanged.
    EXPECT_EQ(q.v[0].col, 0xFFFFFFFFu);
    panel->SetBgColor(255, 0, 255, 0);
    // The last corner is looked at here, where the check above used the first, so a tint missing
    // from part of the quad would show.
    EXPECT_EQ(Draw(panel.get())[0].v[3].col, 0xFF00FF00u);

    // A rotated panel still draws axis-aligned over its world bounds.
    panel->SetAngle(0.5f);
    const engQuad& r = Draw(panel.get())[0];
    // An equal y along the top edge and an equal x along the right edge can only hold when the
    // quad is not turned.
    EXPECT_EQ(r.v[0].y, r.v[1].y);
    EXPECT_EQ(r.v[1].x, r.v[2].x);
}

TEST_F(SimplePanelTest, ATexturedPanelIsHitOnOpaqueTexelsAtTheTexturesOwnSize)
{
    ph::Pointer<SimplePanel> panel(CreateSimplePanelSolid("t", 100, 50, 255, 255, 255, 255));
    panel->SetBgAnimation(animation.get());
    EXPECT_EQ(panel->GetBounds(), ph::Rect(0, 0, 100, 50)); // a given size stays
    panel->SetXY(10, 10);
    panel->SetScale(2);
    // Nothing is drawn in this test, so the position and scale have to be applied by hand before
    // hit testing.
    panel->UpdateTransform(++stamp);
    panel->SetSuspended(true);
    // The local point is the world point less the position, divided by the scale: (25 - 10) / 2 =
    // 7.5 and (15 - 10) / 2 = 2.5. The texture is not stretched for this, so x from 10 on is
    // transparent although the panel is 100 wide.
    EXPECT_TRUE(Hit(panel.get(), 25, 15));  // local (7.5, 2.5): opaque
    EXPECT_FALSE(Hit(panel.get(), 35, 15)); // local (12.5, 2.5): transparent
    // The bounds reach from 10 to 210 across and from 10 to 110 down, so this point is inside them
    // and still misses.
    EXPECT_FALSE(Hit(panel.get(), 60, 60)); // local (25, 25): past the texture
    EXPECT_FALSE(Hit(panel.get(), 5, 5));   // outside the bounds
}

TEST_F(SimplePanelTest, ScriptsMakePanels)
{
    pr::ResourceCache cache;
    wf::ScriptHost* scripts = wf::ScriptHost::Instance();
    lua_State* L = scripts->GetState();
    for (void (*registration)(lua_State*) :
         {RegisterObjectLuaApi, RegisterCompositeObjectLuaApi, RegisterElementLuaApi, RegisterSpriteLuaApi,
          RegisterGUIElementLuaApi, RegisterEventDispatcherLuaApi, RegisterMorvexGUIElementLuaApi,
          RegisterSimplePanelLuaApi})
        registration(L);
    // In Lua 0/0 is not a number and 1/0 is infinity, which makes both sizes of the last panel
    // unusable. The panel is created all the same.
    ASSERT_TRUE(scripts->DoString("s = CreateSimplePanelSolid('s', 100, 50, 255, 0, 0, 128)\n"
                                  "c1 = s:GetBgColor(); s:SetBgColor(255, 1, 2, 3); c2 = s:GetBgColor()\n"
                                  "none = s:GetBgTexture() == nil\n"
                                  "t = CreateSimplePanelTextured('t', 0, 0, 'images/missing')\n"
                                  "textured = t:GetBgTexture() ~= nil\n"
                                  "n = CreateSimplePanelSolid('n', 0/0, 1/0, 0, 0, 0, 0)\n"
                                  "t.suspended = true"))
        << ::testing::PrintToString(log.ErrorLines());
    const luabind::object globals = luabind::globals(L);
    EXPECT_EQ(luabind::object_cast<double>(globals["c1"]), double(0x80FF0000u));
    EXPECT_EQ(luabind::object_cast<double>(globals["c2"]), double(0xFF010203u));
    EXPECT_TRUE(luabind::object_cast<bool>(globals["none"]));
    EXPECT_TRUE(luabind::object_cast<bool>(globals["textured"]));
    // A name that gives no image: textured, never hit.
    SimplePanel* missing = luabind::object_cast<SimplePanel*>(globals["t"]);
    missing->UpdateTransform(++stamp);
    EXPECT_FALSE(missing->HitTest(ph::Vector<float>(0, 0)));
    EXPECT_TRUE(missing->IsSuspended());
    SimplePanel* bad = luabind::object_cast<SimplePanel*>(globals["n"]);
    // Each unusable size becomes 0 instead of reaching the geometry.
    EXPECT_EQ(bad->GetBounds(), ph::Rect(0, 0, 0, 0));
    size_t sizeLines = 0;
    for (const std::string& line : log.Lines())
        sizeLines += line.find("CreateSimplePanelSolid: a size is not a finite number") != std::string::npos;
    // One log line for the width and one for the height; each match adds 1 to the count.
    EXPECT_EQ(sizeLines, 2u);
}

} // namespace

namespace
{

// The whole script interface in the program's order: the widgets and effects
// meet in one state.
TEST_F(SimplePanelTest, TheWidgetsAndEffectsWorkTogetherUnderTheWholeInterface)
{
    pr::ResourceCache cache;
    wf::ScriptHost* scripts = wf::ScriptHost::Instance();
    RegisterScriptInterface(scripts->GetState());
    // One event object is dispatched to both widgets to start their effects. The fade suspends the
    // panel, the pulse leaves the label running, and the label is also found as the panel's child.
    // All three must hold at once for the flag to be true.
    ASSERT_TRUE(
        scripts->DoString("p = CreateSimplePanelSolid('p', 10, 10, 255, 255, 255, 255)\n"
                          "l = CreateSimpleLabel('l'); l:AttachTo(p)\n"
                          "pulse = PulsatingEffect(0.5, 1, 1, false)\n"
                          "p:SetEffect('Show', CreateFadeEffect(1)); l:SetEffect('Show', pulse)\n"
                          "local e = Event('Show'); p:dispatchEvent(e); l:dispatchEvent(e); e:Release()\n"
                          "fading = p.suspended and not l.suspended and p:GetChildByName('l', false) ~= nil"))
        << ::testing::PrintToString(log.ErrorLines());
    EXPECT_TRUE(luabind::object_cast<bool>(luabind::globals(scripts->GetState())["fading"]));
    // Effects advance only when the manager is updated, so the time step is exact: after 0.25 the
    // pulse has brought the label's scale to 1.5.
    CGUIEffectsManager::GetInstance()->Update(0.25f);
    SimpleLabel* label = luabind::object_cast<SimpleLabel*>(luabind::globals(scripts->GetState())["l"]);
    EXPECT_NEAR(label->GetScaleX(), 1.5f, 1e-4);
    // The manager is global and outlives the test; clearing it keeps these effects from running on
    // into later ones.
    CGUIEffectsManager::GetInstance()->Clear();
}

} // namespace
