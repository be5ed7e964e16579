/*
 * Runs a GameScreen against a live Lua state and checks how it names and numbers its objects,
 * turns mouse events into script hooks, draws random selections and lets go of objects when either
 * side goes first. The fixture pushes a Lua subclass of GameScreen onto a ScreenStack; its hooks
 * append lines to the Lua table "calls". Tests act on that screen from C++ through Make and Send
 * or from Lua through DoString, then read Lua values back as text. Inner autorelease pools mark
 * the points where pending releases must have happened, so reference counts and deletions are
 * checked only after such a pool has closed.
 */
#include "game/GameScreen.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/EngineContext.h"
#include "framework/scene/CompositeObject.h"
#include "framework/scene/ElementLuaApi.h"
#include "framework/scene/ObjectLuaApi.h"
#include "framework/scene/SpriteElementLuaApi.h"
#include "framework/script/GeometryLuaApi.h"
#include "framework/script/ScriptHost.h"
#include "framework/shell/InputEvent.h"
#include "game/GameObject.h"
#include "game/ScreenStack.h"
#include "game/ScriptRegistrations.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

// Lua's headers declare plain C functions and carry no linkage guard of their own, so without this
// block the calls would be looked up under C++ names and fail to link.
extern "C"
{
#include <lauxlib.h>
}

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace
{

class GameScreenTest : public testing_support::ScriptFixture
{
protected:
    void SetUp() override
    {
        // luabind needs a base class registered before a class derived from it, so the order
        // matters: Screen, for one, comes before GameScreen.
        Open({RegisterGeometryLuaApi, RegisterObjectLuaApi, RegisterCompositeObjectLuaApi,
              RegisterElementLuaApi, RegisterSpriteElementLuaApi, RegisterEventDispatcherLuaApi,
              RegisterEventLuaApi, RegisterGameObjectLuaApi, RegisterScreenStackLuaApi, RegisterScreenLuaApi,
              RegisterGameScreenLuaApi});
        // Set before the chunk below runs, because its last line pushes onto this global.
        luabind::globals(L)["stack"] = stack.get();
        // A luabind subclass must call its base's __init itself. The creation reference is given
        // up before the push; in between, the script's own value "s" keeps the screen alive.
        ASSERT_TRUE(host->DoString("calls = {}\n"
                                   "function note(text) calls[#calls + 1] = text end\n"
                                   "class 'Level' (GameScreen)\n"
                                   "function Level:__init(name) GameScreen.__init(self, name) end\n"
                                   "function Level:onGameObjectLeftDown(o) note('down ' .. o:GetName()) "
                                   "return true end\n"
                                   "function Level:onGameObjectLeftUp(o) note('up ' .. o:GetName()) "
                                   "return true end\n"
                                   "function Level:onGameObjectClick(o) note('click ' .. o:GetName()) "
                                   "return true end\n"
                                   "function Level:onGameObjectRightDown(o) note('rdown ' .. o:GetName()) "
                                   "return true end\n"
                                   "s = Level('level'); s:Release(); stack:Push(s)\n"));
        // Top gives a Screen, so the cast also proves that the Lua-made object is a real
        // GameScreen. A failed assertion in SetUp keeps the test body from running with a null
        // screen.
        screen = dynamic_cast<GameScreen*>(stack->Top());
        ASSERT_NE(screen, nullptr);
    }

    void TearDown() override
    {
        // The stack lets the screen go first, while the Lua state its hooks live in is still open.
        // Only then is the script's own hold on it dropped.
        stack->Clear();
        // Two collections, because Lua finalizes a userdata in one cycle and frees its memory in a
        // later one.
        host->DoString("calls = nil; s = nil; collectgarbage(); collectgarbage()");
    }

    // Creates an object at (0, 0) with z 0 and no animation. The pointer is borrowed: the screen's
    // map and the element tree hold the references, so callers must not release it.
    GameObject* Make(const char* name)
    {
        return static_cast<GameObject*>(screen->CreateObject(name, nullptr, 0, 0, 0, 0, 1, 1));
    }

    // Evaluates a Lua expression and gives its tostring form, so nil reads "nil" and a boolean
    // "true" or "false". A failure comes back as text starting with "(error) ", which then shows
    // up in the failed comparison instead of stopping the test.
    std::string Text(const char* expression)
    {
        // Nothing below pops the result or the error message. Both returns copy the text into a
        // std::string before the guard leaves scope, so the string does not depend on the Lua
        // stack.
        wf::ScriptHost::StackGuard guard(L);
        const std::string chunk = std::string("return tostring(") + expression + ")";
        // A chunk that does not compile skips the call; either failure leaves its message on top
        // of the stack.
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0)
            return std::string("(error) ") + lua_tostring(L, -1);
        return lua_tostring(L, -1);
    }

    // Calls a handler directly on the target, as the frame would, with no Lua caller above it. The
    // result tells whether the event counted as handled. The event is owned here and released on
    // return.
    static bool Send(wf::Responder* target, bool (wf::Responder::*handler)(wf::InputEvent*))
    {
        const ph::Pointer<wf::InputEvent> event(new wf::InputEvent(ph::Vector<float>(3, 4), 0, 0, 0, 0, 0),
                                                ph::Adopt);
        return (target->*handler)(event.get());
    }

    // Must stay declared before the stack, whose initializer takes this pointer; destruction runs
    // the other way round, so the stack goes first.
    ph::Pointer<wf::CompositeObject> app{new wf::CompositeObject(), ph::Adopt};
    ph::Pointer<ScreenStack> stack{new ScreenStack(app.get()), ph::Adopt};
    GameScreen* screen = nullptr;
};

TEST_F(GameScreenTest, ObjectsAreKeptByNameWithIdsThatAreNeverReused)
{
    GameObject* a = nullptr;
    {
        // Closing this pool drops the references still pending from creation, which lets the count
        // below be exact.
        ph::AutoreleasePool inner;
        a = Make("a");
        a->SetX(5);
        // A name already in use gives back the existing object and ignores the other arguments: x
        // stays 5 rather than 99, and z stays 0 rather than 7.
        EXPECT_EQ(screen->CreateObject("a", nullptr, 99, 99, 7, 0, 1, 1), a);
    }
    EXPECT_FLOAT_EQ(a->GetX(), 5);
    EXPECT_EQ(a->GetZ(), 0);
    EXPECT_EQ(a->GetCreationId(), 0);
    EXPECT_EQ(a->GetOwner(), screen);
    EXPECT_EQ(a->Parent(), screen);
    EXPECT_EQ(a->GetRefCount(), 2);
    {
        ph::AutoreleasePool inner;
        EXPECT_TRUE(screen->RemoveObject("a"));
        EXPECT_FALSE(screen->RemoveObject("a"));
        // "a" had id 0 and is gone, yet "b" gets 1: the counter moves on and does not fill the
        // gap.
        EXPECT_EQ(Make("b")->GetCreationId(), 1);
    }
    EXPECT_EQ(screen->GetGameObjectByName("a"), nullptr);
    // The index is the creation id, not a position: with "b" as the sole object, 1 finds it and 0
    // finds nothing.
    EXPECT_EQ(screen->GetObjectAtIndex(1), screen->GetGameObjectByName("b"));
    EXPECT_EQ(screen->GetObjectAtIndex(0), nullptr);
    // From a script, and by the object's own Destroy.
    ASSERT_TRUE(host->DoString("made = s:CreateObject('c', nil, 1, 2, 0, 0, 1, 1)\n"
                               "named = s:GetGameObjectByName('c') == made\n"
                               "gone = s:DestroyObject('c'); again = s:RemoveObject('c')"));
    EXPECT_EQ(Text("named"), "true");
    EXPECT_EQ(Text("gone") + Text("again"), "truefalse");
    // Open until the test ends, because "d" is still read after Destroy has taken it out of the
    // map and the tree.
    ph::AutoreleasePool inner;
    GameObject* d = Make("d");
    EXPECT_TRUE(d->Destroy());
    EXPECT_EQ(screen->GetGameObjectByName("d"), nullptr);
    EXPECT_EQ(d->Parent(), nullptr);
}

TEST_F(GameScreenTest, APressAndAReleaseOnOneObjectClickIt)
{
    GameObject* a = Make("A");
    GameObject* b = Make("B");
    Send(a, &wf::Responder::HandleLeftMouseDown);
    // The release lands on another object, so no click follows, and the pending press on A is
    // forgotten rather than kept for a later release.
    Send(b, &wf::Responder::HandleLeftMouseUp);
    EXPECT_EQ(screen->GetPressedObject(), nullptr);
    Send(a, &wf::Responder::HandleLeftMouseDown);
    Send(a, &wf::Responder::HandleLeftMouseUp);
    Send(a, &wf::Responder::HandleRightMouseDown);
    EXPECT_EQ(Text("table.concat(calls, '; ')"), "down A; up B; down A; up A; click A; rdown A");
    // The empty area: the point hook, whose default counts as handled.
    EXPECT_TRUE(Send(screen, &wf::Responder::HandleLeftMouseDown));
    EXPECT_TRUE(Send(screen, &wf::Responder::HandleRightMouseDown));
    // Unlike the two presses, a release over the empty area is not handled by default.
    EXPECT_FALSE(Send(screen, &wf::Responder::HandleLeftMouseUp));
}

TEST_F(GameScreenTest, AFailingObjectHookRaisesInTheScriptThatDispatchedAndIsLoggedFromTheFrame)
{
    RegisterEventLuaApi(L);
    GameObject* a = Make("a");
    luabind::globals(L)["a"] = a;
    // The hooks are replaced on the class after the screen was made, and the existing screen picks
    // them up. One raises a string and the other a table, to show that the error value itself
    // travels through the dispatch to pcall.
    ASSERT_TRUE(host->DoString(
        "function Level:onGameObjectLeftDown(o) error('hook broke on ' .. o:GetName()) end\n"
        "raised = {}\n"
        "function Level:onGameObjectRightDown(o) error(raised) end\n"
        "function send(type) local e = Event(type); e:Release(); return a:dispatchEvent(e) end\n"
        "ok, message = pcall(send, 'InputEvent.Mouse.LeftDown')\n"
        "rok, rmessage = pcall(send, 'InputEvent.Mouse.RightDown')\n"
        "after = 'the script goes on'"));
    EXPECT_EQ(Text("ok"), "false");
    EXPECT_NE(Text("message").find("hook broke on a"), std::string::npos) << Text("message");
    EXPECT_EQ(Text("rok"), "false");
    EXPECT_EQ(Text("rawequal(rmessage, raised)"), "true") << "the table raised, not a text of it";
    EXPECT_EQ(screen->GetPressedObject(), nullptr) << "the failed hook ends the listener";
    EXPECT_EQ(Text("after"), "the script goes on");

    // From the frame nobody can hear of it: logged, and the event handled on.
    Send(a, &wf::Responder::HandleLeftMouseDown);
    EXPECT_NE(log.Text().find("onGameObjectLeftDown failed, the frame goes on"), std::string::npos);
    // The same failing hook, but with no script waiting for the error: the listener carries on and
    // records the press, which it did not do above.
    EXPECT_EQ(screen->GetPressedObject(), a);
}

TEST_F(GameScreenTest, RandomSelectionsDrawFromTheObjectsInNameOrder)
{
    // With no objects there is nothing to draw from, so the result is null or empty instead of a
    // draw out of zero.
    EXPECT_EQ(screen->GetRandomObject({}), nullptr);
    EXPECT_TRUE(screen->GetRandomObjects(3, {}).empty());
    for (const char* name : {"a", "B", "c", "D"})
        Make(name);
    const auto all = screen->GetAllObjects();
    ASSERT_EQ(all.size(), 4u);
    // Names sort by character code, so capitals come first: B, D, a, c, whatever the order of
    // creation.
    EXPECT_EQ(all[0]->GetName(), "B");
    EXPECT_EQ(all[1]->GetName(), "D");
    EXPECT_EQ(all[2]->GetName(), "a");

    // Asking for more than there are gives the whole set once; the set's size of 4 rules out
    // duplicates.
    const std::vector<GameObject*> picked = screen->GetRandomObjects(10, {});
    EXPECT_EQ(std::set<GameObject*>(picked.begin(), picked.end()).size(), 4u);
    EXPECT_EQ(screen->GetRandomObjects(2, {}).size(), 2u);
    EXPECT_TRUE(screen->GetRandomObjects(0, {}).empty());
    const std::vector<GameObject*> lower = screen->GetRandomObjects(10, {"B", "D"});
    EXPECT_EQ(lower.size(), 2u);
    for (GameObject* o : lower)
        EXPECT_TRUE(o->GetName() == "a" || o->GetName() == "c");
    // Exclusions that match everything still give an object after 3 draws.
    EXPECT_NE(screen->GetRandomObject({""}), nullptr);
    // The indices are creation ids, which on this fresh screen run from 0 to 3 for the four
    // objects made above.
    const std::vector<int> ids = screen->GetRandomObjectsIndices(10, {});
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()), (std::set<int>{0, 1, 2, 3}));

    // The Lua table counts from 1, so all[1] here is the object that C++ sees as all[0].
    ASSERT_TRUE(host->DoString("t = s:GetRandomObjects(10, {'a'}); n = #t\n"
                               "all = s:GetAllObjects(); first = all[1]:GetName()\n"
                               "none = s:GetObjectAtIndex(42)"));
    EXPECT_EQ(Text("n"), "3");
    EXPECT_EQ(Text("first"), "B");
    EXPECT_EQ(Text("none"), "nil");
}

// The shuffled order of "GetRandomObjects" is kept for 100 calls, each
// walking it from a random start (so every full selection is a turn of the
// same cycle), and built anew at the 101st call and whenever the number of
// objects changed. A rebuild draws from the generator that scripts share once
// per object, a kept order only once, for its start.
TEST_F(GameScreenTest, TheRandomOrderIsKeptForAHundredCallsAndRebuiltWhenTheObjectsChange)
{
    for (const char* name : {"a", "b", "c", "d"})
        Make(name);
    // The names of a full selection, turned to start at "a", and the draws the
    // call took from the generator.
    std::vector<std::string> cycle;
    // Counts the draws by position: after the second seeding the generator replays the recorded
    // sequence, so if the selection took 5 values, the next one equals sequence[5] and the result
    // is 5. Ten recorded values cover counts up to 9; a longer run would normally report 10,
    // meaning not found.
    auto call = [&]()
    {
        std::srand(77);
        std::vector<int> sequence(10);
        for (int& value : sequence)
            value = std::rand();
        std::srand(77);
        cycle.clear();
        for (const auto& object : screen->GetRandomObjects(10, {}))
            cycle.push_back(object->GetName());
        // Removes the effect of the random start: c d e a b and e a b c d both become a b c d e,
        // so two selections from the same kept order compare equal.
        std::rotate(cycle.begin(), std::find(cycle.begin(), cycle.end(), "a"), cycle.end());
        const int next = std::rand();
        return static_cast<int>(std::find(sequence.begin(), sequence.end(), next) - sequence.begin());
    };
    call(); // whatever an earlier selection left
    Make("e");
    EXPECT_EQ(call(), 5) << "a new count: four swaps and the start";
    const std::vector<std::string> first = cycle;
    EXPECT_EQ(first.size(), 5u);
    // Starts at 2 because the rebuilding call above was the first of the hundred.
    for (int i = 2; i <= 100; ++i)
    {
        ASSERT_EQ(call(), 1) << "call " << i;
        ASSERT_EQ(cycle, first) << "call " << i;
    }
    EXPECT_EQ(call(), 5) << "the 101st call builds a new order";
    const std::vector<std::string> second = cycle;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(call(), 1);
    EXPECT_EQ(cycle, second);
    Make("f");
    EXPECT_EQ(call(), 6) << "one more object: a new order at once";
    EXPECT_EQ(cycle.size(), 6u);
}

TEST_F(GameScreenTest, AKeptTableOfAllObjectsKeepsItsObjectsAliveUntilItIsCollected)
{
    {
        ph::AutoreleasePool inner;
        Make("a");
        Make("b");
    }
    {
        ph::AutoreleasePool inner;
        // "a" leaves the screen while the table still holds it, and the collection must not take
        // it since "kept" is reachable.
        ASSERT_TRUE(host->DoString("kept = s:GetAllObjects(); s:RemoveObject('a'); collectgarbage()"));
    }
    // The screen's and the tree's references are gone: the table's remains.
    ASSERT_TRUE(host->DoString("kept[1]:SetX(7); name = kept[1]:GetName() .. ' ' .. kept[1]:GetX()"));
    EXPECT_EQ(Text("name"), "a 7");
    EXPECT_EQ(Text("kept[2]:GetName()"), "b");
    EXPECT_EQ(screen->GetGameObjectByName("b")->GetRefCount(), 3) << "map, tree and the table's value";
    ASSERT_TRUE(host->DoString("kept = nil; collectgarbage(); collectgarbage()"));
    EXPECT_EQ(screen->GetGameObjectByName("b")->GetRefCount(), 2);
}

TEST_F(GameScreenTest, ANewObjectsRootTakesTheObjectsAndRetiresTheOldOne)
{
    GameObject* a = Make("a");
    // The test adopts its own reference to both roots, so the first can still be asked about its
    // state after the screen has dropped it.
    ph::Pointer<wf::Element> first(new wf::Element(), ph::Adopt), second(new wf::Element(), ph::Adopt);
    screen->SetObjectsRoot(first.get());
    EXPECT_EQ(a->Parent(), first.get());
    EXPECT_EQ(first->Parent(), screen);
    // Setting the current root again must change nothing; treating it as a replacement would
    // retire the root that the objects hang from.
    screen->SetObjectsRoot(first.get());
    EXPECT_FALSE(first->IsDead());
    EXPECT_EQ(Make("b")->Parent(), first.get());
    screen->SetObjectsRoot(second.get());
    // The objects move before the old root is retired, so they do not go down with it.
    EXPECT_EQ(a->Parent(), second.get());
    EXPECT_TRUE(first->IsDead());
    EXPECT_EQ(first->Parent(), nullptr);
}

TEST_F(GameScreenTest, ObjectsOutliveTheirScreenWithoutItsListenersOrOwnership)
{
    ph::Pointer<GameObject> kept;
    {
        ph::AutoreleasePool inner;
        // Declared after the pool, so it is destroyed before the pool drains. By the end of the
        // block the screen is gone and the object lives on through "kept".
        ph::Pointer<GameScreen> own(new GameScreen("plain"), ph::Adopt);
        kept = static_cast<GameObject*>(own->CreateObject("x", nullptr, 0, 0, 0, 0, 1, 1));
    }
    EXPECT_EQ(kept->GetOwner(), nullptr);
    EXPECT_TRUE(Send(kept.get(), &wf::Responder::HandleLeftMouseDown));
    // The dead screen's tree let it go: it has no parent to leave.
    ph::AutoreleasePool inner;
    EXPECT_FALSE(kept->Destroy());

    // One the screen erased from its map before it went (an item picked up,
    // still hovered) forgets it as well: its Destroy and its exit from the
    // hover reach nothing of the freed screen.
    ph::Pointer<GameObject> picked;
    {
        ph::AutoreleasePool step;
        ph::Pointer<GameScreen> own(new GameScreen("plain"), ph::Adopt);
        picked = static_cast<GameObject*>(own->CreateObject("item", nullptr, 0, 0, 0, 0, 1, 1));
        EXPECT_TRUE(own->RemoveObject("item"));
        EXPECT_EQ(picked->GetOwner(), own.get()) << "erased from the map, still its owner";
    }
    // Removal from the map alone left the owner set; it is the screen's end that clears it, so no
    // dangling pointer remains.
    EXPECT_EQ(picked->GetOwner(), nullptr);
    EXPECT_TRUE(picked->HandleMouseExited(nullptr));
    EXPECT_FALSE(picked->Destroy());
}

// An object that a script keeps after taking it out of its screen loses the
// screen's listeners when the screen goes: a mouse event that the script then
// dispatches on it reaches the script's own listener, nothing of the freed
// screen.
TEST_F(GameScreenTest, AnObjectTakenOutOfItsScreenReachesNothingOfTheScreenOnceItIsGone)
{
    ASSERT_TRUE(host->DoString("class 'Room' (GameScreen)\n"
                               "function Room:__init() GameScreen.__init(self, 'room') end\n"
                               "function Room:onGameObjectLeftDown(o) note('room ' .. o:GetName()) "
                               "return true end\n"
                               "watcher = {}\n"
                               "function watcher:seen(e) note('watcher ' .. e:GetType()) end\n"
                               "function press(o)\n"
                               "  local e = Event('InputEvent.Mouse.LeftDown'); e:Release()\n"
                               "  o:dispatchEvent(e)\n"
                               "end\n"));
    {
        ph::AutoreleasePool frame;
        // The AddRef gives the script a reference of its own that outlasts the room. The first
        // press happens while the room is alive, to show that its listener was attached in the
        // first place.
        ASSERT_TRUE(host->DoString("room = Room(); room:Release(); stack:Push(room)\n"
                                   "item = room:CreateObject('item', nil, 0, 0, 0, 0, 1, 1); item:AddRef()\n"
                                   "item:AddListener('InputEvent.Mouse.LeftDown', 'seen', watcher)\n"
                                   "press(item)\n"
                                   "room:RemoveObject('item'); stack:Pop():Destroy(); room = nil\n"
                                   "collectgarbage(); collectgarbage()"));
    }
    // Without this check the second press could pass merely because the room was still alive.
    ASSERT_NE(log.Text().find("--- deleted Screen"), std::string::npos) << "the room is gone";
    {
        ph::AutoreleasePool frame;
        ASSERT_TRUE(host->DoString("press(item)"));
    }
    // Two presses give three notes: the first reaches the room and then the watcher, the second
    // only the watcher.
    EXPECT_EQ(Text("table.concat(calls, '; ')"),
              "room item; watcher InputEvent.Mouse.LeftDown; watcher InputEvent.Mouse.LeftDown");
    // Gives back the reference taken with AddRef.
    ASSERT_TRUE(host->DoString("item:Release(); item = nil; collectgarbage()"));
}

} // namespace
