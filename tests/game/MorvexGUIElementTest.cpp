/*
 * Checks how a GUI element swaps and restores the host's cursor on hover, refuses hits while
 * suspended, runs effects attached to events, and leaves its parent on detach. A fake cursor host
 * records what the element asks for, and counters on a probe element and on the listeners show
 * lifetimes and runs. The fixture installs that host for each test and takes it away afterwards,
 * since the element class reaches it through one shared pointer. Timed effects move only when a
 * test calls Update on the effects manager, so half-finished states can be checked exactly. The
 * last tests drive the same element from Lua.
 */
#include "game/MorvexGUIElement.h"

#include "foundation/AutoreleasePool.h"
#include "foundation/LuaApi.h"
#include "framework/ui/Cursor.h"
#include "game/Event.h"
#include "game/GUIEffect.h"
#include "game/ScriptRegistrations.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

// The game application's side of the cursors: a map by name, the current
// cursor, and every cursor it was asked to show.
class FakeCursorHost : public MorvexCursorHost
{
public:
    wf::Cursor* Add(const std::string& name)
    {
        // The reference is to the map's own slot, so adding a name again replaces its cursor. The
        // map keeps ownership and the caller gets a borrowed pointer.
        ph::Pointer<wf::Cursor>& cursor = cursors[name];
        cursor = ph::Pointer<wf::Cursor>(new wf::Cursor(), ph::Adopt);
        cursor->SetName(name);
        return cursor.get();
    }
    wf::Cursor* GetCursorByName(const ph::string& name) override
    {
        // Uses find rather than the index operator, which would insert an empty entry for an
        // unknown name.
        const auto found = cursors.find(name);
        return found == cursors.end() ? nullptr : found->second.get();
    }
    wf::Cursor* GetCursor() override { return current.get(); }
    void SetCursor(wf::Cursor* cursor) override
    {
        current = cursor;
        // Repeated requests and null are recorded too, so a test that compares the whole list also
        // proves that no extra switch took place.
        shown.push_back(cursor ? cursor->GetName() : "(none)");
    }

    std::map<std::string, ph::Pointer<wf::Cursor>> cursors;
    ph::Pointer<wf::Cursor> current;
    std::vector<std::string> shown;
};

// An element whose death is seen.
class ProbeElement : public MorvexGUIElement
{
public:
    ProbeElement() { ++alive; }
    ~ProbeElement() override { --alive; }
    // Static, so that it can be read after the probe itself is gone.
    static int alive;
};
int ProbeElement::alive = 0;

// An effect that counts its invocations and starts nothing.
class CountingEffect : public GUIEffect
{
public:
    CountingEffect() : GUIEffect(1, 1, false) {}
    void Invoke(Event*) override { ++runs; }
    GUIEffectInstance* CreateInstance() override { return nullptr; }
    int runs = 0;
};

// Members are destroyed in reverse order: the element first, then the cursor host, then the pool.
// TearDown runs before any of that, while the element and the host still exist.
class MorvexGUIElementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MorvexGUIElement::SetCursorHost(&cursorHost);
        // Sets the field directly instead of calling SetCursor, so the shown list starts empty and
        // holds only what the element asks for.
        cursorHost.current = cursorHost.Add("arrow");
        element->SetBounds(0, 0, 10, 10);
        element->UpdateTransform(1);
    }
    void TearDown() override
    {
        // The manager is a singleton that outlives the test; an effect left running would carry
        // over into the next one.
        CGUIEffectsManager::GetInstance()->Clear();
        // The host is a member of this fixture, so the shared pointer would dangle once the
        // fixture is destroyed.
        MorvexGUIElement::SetCursorHost(nullptr);
    }

    bool Enter() { return element->HandleMouseEntered(nullptr); }
    bool Exit() { return element->HandleMouseExited(nullptr); }
    bool Hovered() const { return (element->GetState() & wf::GUIElement::StateHover) != 0; }
    std::string Current() const { return cursorHost.current ? cursorHost.current->GetName() : "(none)"; }

    testing_support::TestLog log;
    ph::AutoreleasePool pool;
    FakeCursorHost cursorHost;
    ph::Pointer<MorvexGUIElement> element{new MorvexGUIElement(), ph::Adopt};
};

TEST_F(MorvexGUIElementTest, HoverShowsTheNamedCursorAndLeavingRestoresThePreviousOne)
{
    cursorHost.Add("hand");
    element->SetCursorName("hand");
    EXPECT_TRUE(cursorHost.shown.empty()); // not hovered: the name is only stored
    EXPECT_TRUE(Enter());
    EXPECT_TRUE(Hovered());
    EXPECT_EQ(Current(), "hand");
    // An assertion that ends the test, because the next line dereferences the pointer.
    ASSERT_NE(element->GetSavedCursor(), nullptr);
    EXPECT_EQ(element->GetSavedCursor()->GetName(), "arrow");

    // Pressing the button first gives the exit something to clear: the state check below covers
    // the pressed bit as well as the hover bit.
    element->HandleLeftMouseDown(nullptr);
    EXPECT_TRUE(Exit());
    EXPECT_EQ(Current(), "arrow");
    EXPECT_EQ(element->GetSavedCursor(), nullptr);
    EXPECT_EQ(element->GetState() & (wf::GUIElement::StateHover | wf::GUIElement::StateLeftPressed), 0u);
    EXPECT_EQ(cursorHost.shown, (std::vector<std::string>{"hand", "arrow"}));
}

TEST_F(MorvexGUIElementTest, WithoutAFoundCursorOnlyTheHoverStateChanges)
{
    struct Case
    {
        const char* name;
        bool withHost;
    };
    // The same element passes through all the cases, so each exit must leave it ready for the next
    // enter. The host does know "arrow", so in the last case only the missing host prevents a
    // switch.
    for (const Case& c : {Case{"", true}, Case{"nowhere", true}, Case{"arrow", false}})
    {
        SCOPED_TRACE(std::string(c.name) + (c.withHost ? "" : " without a host"));
        MorvexGUIElement::SetCursorHost(c.withHost ? &cursorHost : nullptr);
        element->SetCursorName(c.name);
        EXPECT_TRUE(Enter());
        EXPECT_TRUE(Hovered());
        EXPECT_EQ(element->GetSavedCursor(), nullptr);
        EXPECT_TRUE(Exit());
        EXPECT_FALSE(Hovered());
        EXPECT_TRUE(cursorHost.shown.empty());
        EXPECT_EQ(Current(), "arrow");
    }
}

TEST_F(MorvexGUIElementTest, EnteringWithTheCurrentCursorKeepsIt)
{
    element->SetCursorName("arrow");
    Enter();
    EXPECT_EQ(Current(), "arrow");
    EXPECT_EQ(element->GetSavedCursor(), cursorHost.current.get());
    Exit();
    EXPECT_EQ(Current(), "arrow");
}

TEST_F(MorvexGUIElementTest, RenamingWhileHoveredSwitchesAtOnceAndLeavingRestoresTheFirstCursor)
{
    cursorHost.Add("hand");
    cursorHost.Add("eye");
    element->SetCursorName("hand");
    Enter();
    element->SetCursorName("eye");
    EXPECT_EQ(Current(), "eye");
    // The second switch must not save "hand" over "arrow", or leaving would bring back a cursor
    // that belonged to the hover itself.
    EXPECT_EQ(element->GetSavedCursor()->GetName(), "arrow");
    Exit();
    EXPECT_EQ(Current(), "arrow");
    EXPECT_EQ(cursorHost.shown, (std::vector<std::string>{"hand", "eye", "arrow"}));
}

TEST_F(MorvexGUIElementTest, ASuspendedElementIsNeverHit)
{
    const ph::Vector<float> inside(10, 10); // the edge counts
    EXPECT_TRUE(element->HitTest(inside));
    element->SetSuspended(true);
    EXPECT_FALSE(element->HitTest(inside));
    element->SetSuspended(false);
    EXPECT_TRUE(element->HitTest(inside));
    EXPECT_FALSE(element->HitTest(ph::Vector<float>(10.5f, 5)));
}

TEST_F(MorvexGUIElementTest, AnEffectAttachedTwiceRunsTwicePerDispatch)
{
    ph::Pointer<CountingEffect> effect(new CountingEffect(), ph::Adopt);
    element->SetEffect("Show", effect.get());
    element->SetEffect("Show", effect.get());
    // A null effect neither adds a run nor removes the two attachments before it: the count below
    // is still 2.
    element->SetEffect("Show", nullptr);
    ph::Pointer<Event> event(new Event("Show"), ph::Adopt);
    EXPECT_TRUE(element->dispatchEvent(event.get()));
    EXPECT_EQ(effect->runs, 2);
}

TEST_F(MorvexGUIElementTest, DetachWithoutAListenerRemovesTheElement)
{
    ph::Pointer<wf::CompositeObject> parent(new wf::CompositeObject(), ph::Adopt);
    parent->Add(element.get());
    element->Detach();
    EXPECT_TRUE(element->IsDead());
    EXPECT_EQ(element->Parent(), nullptr);

    // A listener of the detach event decides instead.
    ph::Pointer<MorvexGUIElement> kept(new MorvexGUIElement(), ph::Adopt);
    parent->Add(kept.get());
    ph::Pointer<CountingEffect> effect(new CountingEffect(), ph::Adopt);
    kept->SetEffect("NodeEvent.Detach", effect.get());
    // With a listener present, Detach leaves the removal to it. This one only counts, so the
    // element stays with its parent.
    kept->Detach();
    EXPECT_EQ(effect->runs, 1);
    EXPECT_FALSE(kept->IsDead());
    EXPECT_EQ(kept->Parent(), parent.get());
}

TEST_F(MorvexGUIElementTest, AFadeOnTheDetachEventRemovesTheElementWhenItEnds)
{
    ph::Pointer<wf::CompositeObject> parent(new wf::CompositeObject(), ph::Adopt);
    {
        ph::AutoreleasePool inner;
        MorvexGUIElement* probe = new ProbeElement();
        parent->Add(probe);
        // Gives up the creation reference, leaving the parent's hold on the probe.
        probe->Release();
        ph::Pointer<FadeEffect> fade(new FadeEffect(-1), ph::Adopt);
        probe->SetEffect("NodeEvent.Detach", fade.get());
        probe->Detach();
        EXPECT_EQ(probe->Parent(), parent.get());
        // The fade of length 1 runs downwards because its duration is negative: after 0.5 the
        // opacity is 1 - 0.5 = 0.5, and the second step of 0.5 ends it and removes the element.
        CGUIEffectsManager::GetInstance()->Update(0.5f);
        EXPECT_FLOAT_EQ(probe->GetOpacity(), 0.5f);
        CGUIEffectsManager::GetInstance()->Update(0.5f);
        EXPECT_EQ(probe->Parent(), nullptr);
        EXPECT_TRUE(probe->IsDead());
    }
    // Nothing holds the element once the fade has let go of it.
    EXPECT_EQ(ProbeElement::alive, 0);
}

// A listener that destroys the element it is dispatched on, whose only holder
// is its parent.
class Destroyer : public EventListener
{
public:
    void Invoke(Event* event) override
    {
        dynamic_cast<MorvexGUIElement*>(event->GetOrigin())->Destroy();
        // Touches only the listener, which the test holds through its own pointer, so the count
        // does not depend on the element still existing.
        ++runs;
    }
    int runs = 0;
};

TEST_F(MorvexGUIElementTest, AnElementDestroyedByItsOwnDetachListenerDiesSafely)
{
    ph::Pointer<wf::CompositeObject> parent(new wf::CompositeObject(), ph::Adopt);
    ph::Pointer<Destroyer> destroyer(new Destroyer(), ph::Adopt);
    {
        ph::AutoreleasePool inner;
        MorvexGUIElement* probe = new ProbeElement();
        parent->Add(probe);
        probe->Release();
        probe->addEventListener("NodeEvent.Detach", destroyer.get());
        // Attached twice so that the second call reaches an element the first has already
        // destroyed. The dispatch must still finish its list, giving two runs.
        probe->addEventListener("NodeEvent.Detach", destroyer.get());
        probe->Detach();
        parent->CompactChildren();
    }
    EXPECT_EQ(destroyer->runs, 2);
    EXPECT_EQ(ProbeElement::alive, 0);
}

// ScriptState is the second base, so it is destroyed before the element, pool and cursor host of
// the first.
class MorvexGUIElementLuaApiTest : public MorvexGUIElementTest, public testing_support::ScriptState
{
protected:
    void SetUp() override
    {
        MorvexGUIElementTest::SetUp();
        Open({RegisterObjectLuaApi, RegisterCompositeObjectLuaApi, RegisterElementLuaApi,
              RegisterGUIElementLuaApi, RegisterEventDispatcherLuaApi, RegisterEventLuaApi,
              RegisterMorvexGUIElementLuaApi, RegisterGUIEffectLuaApi, RegisterPulsatingEffectLuaApi,
              RegisterFadeEffectLuaApi});
        // Scripts reach the fixture's element under this name; the fixture's own pointer keeps it
        // alive throughout.
        luabind::globals(L)["el"] = element.get();
    }

    using ScriptState::Run; // not the Test's own
};

TEST_F(MorvexGUIElementLuaApiTest, ScriptsSuspendNameCursorsAndAttachEffects)
{
    cursorHost.Add("hand");
    // Writes through the property and reads through the method, then the other way round, to show
    // that both reach the same flag.
    ASSERT_TRUE(Run("el.suspended = true; a = el:IsSuspended(); el:SetSuspended(false); b = el.suspended\n"
                    "el:SetCursorName('hand')"));
    EXPECT_TRUE(luabind::object_cast<bool>(Global("a")));
    EXPECT_FALSE(luabind::object_cast<bool>(Global("b")));
    Enter();
    EXPECT_EQ(Current(), "hand");

    // A fade attached by the script starts on the script's dispatch: it
    // suspends the element and holds it at its opacity.
    element->SetOpacity(0.5f);
    // Dropping the script's handle and collecting before any update shows that the running fade
    // does not depend on it.
    ASSERT_TRUE(Run("fade = CreateFadeEffect(1); el:SetEffect('Show', fade)\n"
                    "local e = Event('Show'); e:Release(); shown = el:dispatchEvent(e)\n"
                    "fade = nil; collectgarbage()"));
    EXPECT_TRUE(luabind::object_cast<bool>(Global("shown")));
    EXPECT_TRUE(element->IsSuspended());
    // A positive duration fades in up to the opacity the element had at the start: halfway gives
    // 0.5 * 0.5 = 0.25, and the end gives 0.5 and lifts the suspension.
    CGUIEffectsManager::GetInstance()->Update(0.5f);
    EXPECT_FLOAT_EQ(element->GetOpacity(), 0.25f);
    CGUIEffectsManager::GetInstance()->Update(0.5f);
    EXPECT_FLOAT_EQ(element->GetOpacity(), 0.5f);
    EXPECT_FALSE(element->IsSuspended());
    EXPECT_TRUE(log.ErrorLines().empty());
}

TEST_F(MorvexGUIElementLuaApiTest, ScriptsMakeAndQueryEffects)
{
    // Booleans go through tostring because table.concat accepts only strings and numbers. The
    // fade's duration keeps its sign, and the looped pulse reports a repeat count of -1. The
    // collector runs twice because Lua finalizes a userdata in one cycle and frees it in a later
    // one.
    ASSERT_TRUE(Run(
        "local f = CreateFadeEffect(-2)\n"
        "r = {f:GetDuration(), f:GetRepeatCount(), tostring(f:IsLooped()), tostring(f:IsSuspendTarget())}\n"
        "local p = PulsatingEffect(0.1, 1, 3, true)\n"
        "p:SetFading(false)\n"
        "r[5] = p:GetRepeatCount(); r[6] = tostring(p:IsFading()); r[7] = tostring(p:IsLooped())\n"
        "el:SetEffect('Pulse', p)\n"
        "p = nil; collectgarbage(); collectgarbage()\n"
        "text = table.concat(r, ' ')"))
        << ::testing::PrintToString(log.ErrorLines());
    EXPECT_EQ(luabind::object_cast<std::string>(Global("text")), "-2 1 false false -1 false true");
    // The element's listener list keeps the effect of the collected script
    // value; the effect dies with the element.
    ph::Pointer<Event> event(new Event("Pulse"), ph::Adopt);
    element->dispatchEvent(event.get());
    // At 0.25 the pulse has raised the scale by its full 0.1, from 1 to 1.1, which also shows that
    // the effect still works without its script value.
    CGUIEffectsManager::GetInstance()->Update(0.25f);
    EXPECT_NEAR(element->GetScaleX(), 1.1f, 1e-4);
    EXPECT_TRUE(log.ErrorLines().empty());
}

} // namespace
