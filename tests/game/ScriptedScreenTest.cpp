/*
 * Drives scripted screens from both sides: Lua chunks create, push, pop and release them, while
 * C++ sends input events, runs frames and inspects the result. A pushed screen is held by the
 * stack and by the tree under one root object, and it is the root's Update that reaches a screen's
 * onUpdate hook. Script hooks report through the global list "calls" or through other globals that
 * the tests read back as text. Lifetimes are judged by reference counts and by the "--- deleted
 * Screen" lines in the log, so a test has to drop its Lua values, collect and let the autorelease
 * pools end before it counts them.
 */
#include "game/ScriptedScreen.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/EngineContext.h"
#include "framework/scene/CompositeObject.h"
#include "framework/scene/ElementLuaApi.h"
#include "framework/scene/ObjectLuaApi.h"
#include "framework/scene/SpriteElementLuaApi.h"
#include "framework/script/ScriptHost.h"
#include "framework/shell/InputEvent.h"
#include "game/ScreenStack.h"
#include "game/ScriptRegistrations.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

extern "C"
{
#include <lauxlib.h>
}

#include <string>
#include <vector>

namespace
{

// A child whose update leaves a mark for the script to see.
class MarkingChild : public wf::Object
{
public:
    // The state is borrowed and not closed here. It has to be open whenever Update runs, since
    // Update writes a global into it.
    explicit MarkingChild(lua_State* L) : m_L(L) {}
    bool Update(float) override
    {
        // Probe:onUpdate reads this global and notes "before" while it is unset and "after" once
        // it is set. Nothing in the frame resets it, so the first frame alone can tell whether the
        // hook or the child ran first.
        luabind::globals(m_L)["childRan"] = true;
        return true;
    }

private:
    lua_State* m_L;
};

// Opens a state with just the object, element, stack and screen bindings and gives it a real
// ScreenStack over a plain composite root. Tests run a frame by calling Update on that root, or on
// a single screen when the tree does not matter.
class ScriptedScreenTest : public testing_support::ScriptFixture
{
protected:
    // Two script classes serve most tests. Bare defines no hook, so what it answers are the
    // engine's defaults. Probe notes each hook it defines; its onKeyDown answers true for key 13
    // alone, which shows whether a hook's result travels back to the C++ caller.
    void SetUp() override
    {
        // The list goes from base to derived, because luabind has to know a base class before a
        // class that names it is registered. A new binding belongs after those of its bases.
        Open({RegisterObjectLuaApi, RegisterCompositeObjectLuaApi, RegisterElementLuaApi,
              RegisterSpriteElementLuaApi, RegisterScreenStackLuaApi, RegisterScreenLuaApi});
        // Scripts get the raw pointer, so the fixture's own member has to keep the stack alive.
        // The assignment comes after Open because luabind can convert the pointer only once the
        // class is registered.
        luabind::globals(L)["stack"] = stack.get();
        // Each script screen below drops its creation reference with
        // "Release", as a game script that keeps no such reference would.
        ASSERT_TRUE(
            host->DoString("calls = {}\n"
                           "function note(text) calls[#calls + 1] = text end\n"
                           "class 'Bare' (Screen)\n"
                           "function Bare:__init(name) Screen.__init(self, name) end\n"
                           "class 'Probe' (Screen)\n"
                           "function Probe:__init(name) Screen.__init(self, name) end\n"
                           "function Probe:onEnter() note('enter ' .. self:GetName()) return true end\n"
                           "function Probe:onLeave() note('leave ' .. self:GetName()) return true end\n"
                           "function Probe:onRightMouseDown(x, y) note('right ' .. x .. ',' .. y) "
                           "return true end\n"
                           "function Probe:onKeyDown(key) note('key ' .. key) return key == 13 end\n"
                           "function Probe:onUpdate(dt)\n"
                           "  note('update ' .. (childRan and 'after' or 'before'))\n"
                           "end\n"));
    }

    // The stack is cleared while "calls" still exists: a hook that runs during the clear may call
    // note(), which indexes that table and would raise an error on nil. The script values go
    // afterwards.
    void TearDown() override
    {
        stack->Clear();
        // Lua runs the finalizer of a userdata in one collection and frees its memory in a later
        // one. The second collectgarbage() therefore finishes what the first one started.
        host->DoString("calls = nil; s = nil; t = nil; collectgarbage(); collectgarbage()");
    }

    // Joins the notes in the order in which they were made, for example "enter p; leave p". The
    // "or {}" gives an empty text when a script has set the list to nil.
    std::string Calls()
    {
        wf::ScriptHost::StackGuard guard(L);
        luaL_loadstring(L, "return table.concat(calls or {}, '; ')");
        lua_pcall(L, 0, 1, 0);
        // lua_tostring answers null for a value that is neither a string nor a number, and a
        // std::string must not be built from null.
        const char* text = lua_tostring(L, -1);
        return text ? text : "";
    }

    // Evaluates one expression and gives its tostring text, so nil and booleans can be compared as
    // "nil", "true" and "false". It takes an expression and not a statement, because the text is
    // placed inside "return tostring(...)".
    std::string Text(const char* expression)
    {
        wf::ScriptHost::StackGuard guard(L);
        const std::string chunk = std::string("return tostring(") + expression + ")";
        // An expression that fails to compile or to run gives "(error) " and the message. A
        // comparison with an expected value then fails and shows the reason.
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0)
            return std::string("(error) ") + lua_tostring(L, -1);
        return lua_tostring(L, -1);
    }

    // Counts lines, not occurrences, over everything the test has logged so far. The count does
    // not start again between steps, so later checks either state the running total or subtract a
    // count taken earlier.
    size_t LinesContaining(const std::string& text) const
    {
        size_t n = 0;
        for (const std::string& line : log.Lines())
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

    // Takes the handler as a member pointer, so that one helper serves mouse and key events. The
    // position is filled in for key events too, where the callers pass 0, 0 and the key code comes
    // last.
    static bool Send(ScriptedScreen* screen, bool (ScriptedScreen::*handler)(wf::InputEvent*), float x,
                     float y, int key = 0)
    {
        // Adopt takes over the reference that came with new instead of adding one. The event is
        // let go when this function returns, so a handler must not keep the bare pointer beyond
        // the call.
        const ph::Pointer<wf::InputEvent> event(new wf::InputEvent(ph::Vector<float>(x, y), 0, 0, key, 0, 0),
                                                ph::Adopt);
        return (screen->*handler)(event.get());
    }

    // The application's children, not counting slots emptied by a removal.
    size_t LiveChildren() const
    {
        size_t n = 0;
        for (size_t i = 0; i < app->GetChildCount(); ++i)
            n += app->GetChildAt(i) ? 1 : 0;
        return n;
    }

    // Gives null for an empty stack as well as for a top that is not a ScriptedScreen, which is
    // why callers assert on it before use. The pointer holds no reference and is good only while
    // something else keeps the screen.
    ScriptedScreen* Top() const { return dynamic_cast<ScriptedScreen*>(stack->Top()); }

    // Declared before the stack because the stack's initializer uses it and members are
    // initialized in order of declaration. On destruction the order is reversed, so the stack lets
    // go of its screens while the root still exists.
    ph::Pointer<wf::CompositeObject> app{new wf::CompositeObject(), ph::Adopt};
    ph::Pointer<ScreenStack> stack{new ScreenStack(app.get()), ph::Adopt};
};

// Pins the answers of a screen whose class defines no hook: input is not handled (false), while
// entering, leaving and updating succeed (true). Pushing it is enough to have it loaded.
TEST_F(ScriptedScreenTest, ASubclassWithoutHooksAnswersTheDefaults)
{
    ASSERT_TRUE(Run("s = Bare('bare'); s:Release(); stack:Push(s)"));
    ScriptedScreen* screen = Top();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->IsLoaded());
    EXPECT_FALSE(Send(screen, &ScriptedScreen::HandleLeftMouseDown, 1, 2));
    EXPECT_FALSE(Send(screen, &ScriptedScreen::HandleRightMouseUp, 1, 2));
    EXPECT_FALSE(Send(screen, &ScriptedScreen::HandleKeyDown, 0, 0, 13));
    EXPECT_TRUE(screen->onEnter());
    EXPECT_TRUE(screen->onLeave());
    EXPECT_TRUE(screen->Update(0.1f));
    // The script has added nothing to this screen, so the single child counted next comes from the
    // fade-in.
    screen->FadeIn();
    EXPECT_EQ(screen->GetChildCount(), 1u);
    // The script's own calls reach the same defaults.
    EXPECT_EQ(Text("s:Load()"), "true");
    // From a script the hook takes the key number itself. The event object that the C++ handler
    // receives plays no part here.
    EXPECT_EQ(Text("s:onKeyUp(5)"), "false");
    EXPECT_EQ(Text("stack:Top() == s"), "true");
}

// Push alone does not enter a screen, so the first Leave notes nothing. The first Enter notes
// "enter p" and the second is ignored. Later the first Pop leaves the screen, and the second Pop
// finds it not entered, so there is a single "leave p" at the end.
TEST_F(ScriptedScreenTest, EnterAndLeaveArePairedAndTheInputHooksGetTheEvent)
{
    ASSERT_TRUE(Run("s = Probe('p'); s:Release(); stack:Push(s)\n"
                    "s:Leave(); s:Enter(); s:Enter()"));
    ScriptedScreen* screen = Top();
    ASSERT_NE(screen, nullptr);
    // The coordinates arrive as Lua numbers, and Lua writes a whole number without a fraction:
    // 12.5 and 34 become "right 12.5,34".
    EXPECT_TRUE(Send(screen, &ScriptedScreen::HandleRightMouseDown, 12.5f, 34));
    EXPECT_TRUE(Send(screen, &ScriptedScreen::HandleKeyDown, 0, 0, 13));
    // Key 27 reaches the hook just as 13 does and is noted too; only the answer differs. The false
    // is therefore the hook's own result and not a sign that it was skipped.
    EXPECT_FALSE(Send(screen, &ScriptedScreen::HandleKeyDown, 0, 0, 27));
    ASSERT_TRUE(Run("stack:Pop(); stack:Push(s); stack:Pop()"));
    EXPECT_EQ(Calls(), "enter p; right 12.5,34; key 13; key 27; leave p");
}

// The first frame notes "before", then the child sets its mark, and the second frame notes
// "after". Pushing the cover pauses the screen below, so the third frame adds nothing, and the
// list ends with two entries.
TEST_F(ScriptedScreenTest, OnUpdateRunsBeforeTheChildrenAndNotWhilePaused)
{
    ASSERT_TRUE(Run("s = Probe('p'); s:Release(); stack:Push(s)"));
    ScriptedScreen* screen = Top();
    // The local pointer keeps its own reference next to the one held by the tree, so the child
    // outlives the frames below whatever happens to the screen.
    ph::Pointer<MarkingChild> child(new MarkingChild(L), ph::Adopt);
    screen->Add(child.get());
    app->Update(0.1f);
    app->Update(0.1f);
    ASSERT_TRUE(Run("stack:Push(Bare('cover'))"));
    EXPECT_TRUE(screen->IsPaused());
    app->Update(0.1f);
    EXPECT_EQ(Calls(), "update before; update after");
    // The cover screen's creation reference is the script's to drop.
    ASSERT_TRUE(Run("stack:Top():Release()"));
}

// Tries five constructor globals. A screen is passed on and nil stays nil, so a script can
// decline. A missing global, a number and a raised error each lead to a fresh screen named
// NullScreen.
TEST_F(ScriptedScreenTest, CreateScreenFallsBackToNullScreenAndPassesNilOn)
{
    ASSERT_TRUE(host->DoString("function MakeMenu() return Probe('menu') end\n"
                               "function MakeNothing() return nil end\n"
                               "function MakeNumber() return 5 end\n"
                               "function MakeBroken() error('no menu today') end\n"));
    // The names are joined before anything is pushed, while all five results are at hand. The push
    // order matters for the checks below: b becomes the root's first child and a ends up on top of
    // the stack.
    ASSERT_TRUE(Run("a = CreateScreen('MakeMenu'); b = CreateScreen('NoSuchGlobal')\n"
                    "c = CreateScreen('MakeNothing'); d = CreateScreen('MakeNumber')\n"
                    "e = CreateScreen('MakeBroken')\n"
                    "names = a:GetName() .. ',' .. b:GetName() .. ',' .. tostring(c) .. ',' .. d:GetName()\n"
                    "  .. ',' .. e:GetName()\n"
                    "stack:Push(b); stack:Push(a)"));
    EXPECT_EQ(Text("names"), "menu,NullScreen,nil,NullScreen,NullScreen");
    // The error raised by MakeBroken does not reach the calling chunk, which goes on to build
    // "names". The log is the one place where it shows.
    EXPECT_EQ(LinesContaining("no menu today"), 1u);
    // A result of the wrong type, such as the 5 from MakeNumber, has to be turned down without the
    // log reporting a failed cast.
    EXPECT_EQ(LinesContaining("cast failed"), 0u);
    // The engine-made fallback has no script object: its hooks are the defaults.
    ScriptedScreen* null = dynamic_cast<ScriptedScreen*>(app->GetChildAt(0));
    // Child 0 is b, the fallback for the missing global, because it was pushed before the menu.
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->GetName(), "NullScreen");
    EXPECT_TRUE(null->IsLoaded());
    EXPECT_FALSE(Send(null, &ScriptedScreen::HandleKeyDown, 0, 0, 13));
    EXPECT_TRUE(null->Update(0.1f));
    // The script reaches it, as a plain reference.
    EXPECT_EQ(Text("stack:Pop():GetName()"), "menu");
    // The menu has just been popped, so the fallback below it is the top now.
    EXPECT_EQ(Text("stack:Top():GetName()"), "NullScreen");
    // a and b are held by the stack and the tree only.
    ASSERT_TRUE(Run("a = nil; b = nil; d = nil; e = nil; collectgarbage(); collectgarbage()"));
    stack->Clear();
    {
        // Whatever this frame hands to the current pool is given up when the block ends,
        // separately from the references that the fixture's pool still holds.
        ph::AutoreleasePool drain;
        app->Update(0.0f);
    }
    // Ends the fixture's pool early, because references handed over by CreateScreen may still wait
    // in it. It is rebuilt in place at once, since the fixture will destroy this member again.
    // After that b, d and e are gone, which makes the three deletions counted below; c was nil and
    // made no screen.
    pool.~AutoreleasePool();
    new (&pool) ph::AutoreleasePool();
    // The fallbacks that only a script value pointed at went with their pool;
    // the cleared one went with the tree. The popped menu stays in the tree.
    EXPECT_EQ(LinesContaining("--- deleted Screen"), 3u);
    // The screen left is the menu. Popping took it off the stack but not out of the tree, and the
    // clear could not reach it because it was no longer on the stack.
    EXPECT_EQ(LiveChildren(), 1u);
    EXPECT_EQ(app->GetChildAt(0)->GetName(), "menu");
}

// A constructor global may answer a screen it made before, or one that an
// inner CreateScreen took already: only a new screen's creation reference is
// taken, so none is given up twice.
TEST_F(ScriptedScreenTest, CreateScreenTakesOverOnlyTheReferenceOfANewScreen)
{
    // Kept stores its screen in a global and hands out the same one on every call. Nested gets its
    // screen from a CreateScreen call of its own, so the outer call sees one whose creation
    // reference has been taken already.
    ASSERT_TRUE(host->DoString("function Kept() if not kept then kept = Probe('kept') end return kept end\n"
                               "function Fresh() return Probe('fresh') end\n"
                               "function Nested() return CreateScreen('Fresh') end\n"));
    {
        // The creation references go to this pool and are given up at the end of the block. The
        // counts read below would otherwise still include them.
        ph::AutoreleasePool inner;
        ASSERT_TRUE(Run("first = CreateScreen('Kept'); second = CreateScreen('Kept')\n"
                        "nested = CreateScreen('Nested')"));
    }
    // Bare pointers are taken from the globals while these still hold the screens. They must not
    // be used after the globals are set to nil further down.
    ScriptedScreen* kept = luabind::object_cast<ScriptedScreen*>(luabind::globals(L)["kept"]);
    ScriptedScreen* nested = luabind::object_cast<ScriptedScreen*>(luabind::globals(L)["nested"]);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(Text("first == second and second == kept"), "true");
    EXPECT_EQ(nested->GetName(), "fresh");
    // What is left is each script value's holder.
    EXPECT_EQ(kept->GetRefCount(), 1);
    EXPECT_EQ(nested->GetRefCount(), 1);
    ASSERT_TRUE(
        Run("kept = nil; first = nil; second = nil; nested = nil; collectgarbage(); collectgarbage()"));
    // Two screens were made, although three globals name the first of them and CreateScreen was
    // called four times, the inner call included. A reference given up twice would have ended one
    // of them early.
    EXPECT_EQ(LinesContaining("--- deleted Screen"), 2u);
}

// A screen that a script made before the call still has its creation
// reference: CreateScreen hands it to the pool, so the screen goes once its
// holders let go (here after its fade-out); answered twice, it gives that
// reference up once only.
TEST_F(ScriptedScreenTest, CreateScreenTakesTheFreeReferenceOfAScreenMadeEarlier)
{
    // Both screens exist before CreateScreen is called, and neither is released by the script, so
    // each still carries its creation reference.
    ASSERT_TRUE(Run("early = Probe('early'); twice = Probe('twice')\n"
                    "function Early() return early end\n"
                    "function Twice() return twice end\n"));
    {
        // Ending the pool before the count below shows that two calls for the same screen gave up
        // one reference: a second one would have left no reference for the script value.
        ph::AutoreleasePool inner;
        ASSERT_TRUE(Run("first = CreateScreen('Twice'); second = CreateScreen('Twice')"));
    }
    ScriptedScreen* twice = luabind::object_cast<ScriptedScreen*>(luabind::globals(L)["twice"]);
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(Text("first == second and second == twice"), "true");
    EXPECT_EQ(twice->GetRefCount(), 1) << "the script value's holder";

    // Once both names are nil and collected, no script variable refers to the screen. It now
    // depends on the references added by the push.
    ASSERT_TRUE(Run("shown = CreateScreen('Early'); stack:Push(shown)\n"
                    "early = nil; shown = nil; collectgarbage(); collectgarbage()"));
    ScriptedScreen* early = Top();
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->GetName(), "early");
    EXPECT_EQ(early->GetRefCount(), 2) << "the stack and the tree";
    // The text is put together while the screen is alive. Later the pointer is stale, and neither
    // the address nor the name may be read through it.
    const std::string deleted = "--- deleted Screen [" + ScreenAddress(early) + "] {early}";
    // Popping takes the screen off the stack but leaves it in the tree, where the frames below can
    // run its fade-out. The end of the fade takes it out of the tree and so drops the last
    // reference.
    ASSERT_TRUE(Run("stack:Pop():FadeOut()"));
    // Three frames of 0.25 add up to 0.75 seconds, which is long enough for the fade to finish.
    // The pool in each round lets the references of that frame go before the next one starts.
    for (int i = 0; i < 3; ++i)
    {
        ph::AutoreleasePool frame;
        app->Update(0.25f);
    }
    // The total shows that one screen has gone, and the check after it that it was the faded one.
    // The screen named "twice" is still held by its globals.
    EXPECT_EQ(LinesContaining("--- deleted Screen"), 1u);
    EXPECT_EQ(LinesContaining(deleted), 1u);
    EXPECT_EQ(LiveChildren(), 0u);
    // Three globals name this screen, so all of them have to go before it can be deleted. That
    // raises the total from 1 to 2.
    ASSERT_TRUE(Run("first = nil; second = nil; twice = nil; collectgarbage(); collectgarbage()"));
    EXPECT_EQ(LinesContaining("--- deleted Screen"), 2u);
}

// A script may give a screen's creation reference back itself, at once as the
// sample's New() does, or later: CreateScreen then takes nothing more, and the
// screen lives while the script holds it. The script's own "AddRef" and
// "Release" cancel out and leave that reference for CreateScreen to take.
TEST_F(ScriptedScreenTest, CreateScreenTakesNothingOfAScreenWhoseCreationReferenceTheScriptGaveBack)
{
    ASSERT_TRUE(host->DoString("function Given() return given end\n"));
    // The first four sequences give back one reference more than they add, which is the creation
    // reference. The last one adds one and gives back one, so the creation reference is still
    // there for CreateScreen. All five have to end in the same state, with the script value as the
    // sole holder.
    for (const char* handBack :
         {"given:Release()", "given:Autorelease()", "given:AddRef(); given:Release(); given:Release()",
          "given:Release(); given:AddRef(); given:Release()", "given:AddRef(); given:Release()"})
    {
        // Adds the sequence to any failure message from this round, since the checks below look
        // the same for all five.
        SCOPED_TRACE(handBack);
        // The log carries on through all rounds, so each round compares with the count at its own
        // start.
        const size_t deletedBefore = LinesContaining("--- deleted Screen");
        ASSERT_TRUE(Run((std::string("given = Probe('given'); ") + handBack).c_str()));
        // Dropping "given" leaves "held" as the one global for the screen, so the count checked
        // below cannot come from another script name.
        ASSERT_TRUE(Run("held = CreateScreen('Given'); given = nil; collectgarbage()"));
        // Ends two pools while "held" is in place. A reference wrongly handed to a pool would be
        // given up here and delete the screen, which the next check would notice.
        for (int frame = 0; frame < 2; ++frame)
        {
            ph::AutoreleasePool pool;
            app->Update(0.1f);
        }
        EXPECT_EQ(LinesContaining("--- deleted Screen"), deletedBefore);
        EXPECT_EQ(Text("held:GetName()"), "given");
        ScriptedScreen* held = luabind::object_cast<ScriptedScreen*>(luabind::globals(L)["held"]);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->GetRefCount(), 1) << "the script value's holder";
        // The screen has to go exactly once, and as soon as its last script value is collected:
        // neither leaked nor released twice.
        ASSERT_TRUE(Run("held = nil; collectgarbage(); collectgarbage()"));
        EXPECT_EQ(LinesContaining("--- deleted Screen"), deletedBefore + 1);
    }
}

// The calling script gets the hook's own error value: the same string, with
// nothing wrapped around it, or the same table.
TEST_F(ScriptedScreenTest, AHookErrorReachesTheCallingScriptAsTheValueRaised)
{
    // Level 0 keeps Lua from putting a source position in front of a string. onEnter uses the
    // default level, where a position would be added to a string but not to a table, and the
    // screen entered here raises a table.
    ASSERT_TRUE(host->DoString("class 'Refusing' (Screen)\n"
                               "function Refusing:__init(name, raised) Screen.__init(self, name) "
                               "self.raised = raised end\n"
                               "function Refusing:Load() error(self.raised, 0) end\n"
                               "function Refusing:onEnter() error(self.raised) end\n"));
    // Each failing call sits in its own pcall, so the chunk runs to the end and leaves a flag and
    // an error value for each. byTable raises from Load when pushed, and again from onEnter when
    // entered without being on the stack.
    ASSERT_TRUE(Run("raised = {code = 7}\n"
                    "byText = Refusing('text', 'load broke'); byText:Release()\n"
                    "byTable = Refusing('table', raised); byTable:Release()\n"
                    "okText, text = pcall(function() stack:Push(byText) end)\n"
                    "okTable, tableError = pcall(function() stack:Push(byTable) end)\n"
                    "okEnter, enterError = pcall(function() byTable:Enter() end)"));
    EXPECT_EQ(Text("okText"), "false");
    // An exact comparison: any prefix or wrapping added on the way through C++ would break it.
    EXPECT_EQ(Text("text"), "load broke");
    EXPECT_EQ(Text("okTable"), "false");
    // rawequal tells the same table from an equal copy. If it holds, the expression goes on to the
    // field and gives "7"; for a copy it would give "false".
    EXPECT_EQ(Text("rawequal(tableError, raised) and tableError.code"), "7");
    EXPECT_EQ(Text("okEnter"), "false");
    EXPECT_EQ(Text("rawequal(enterError, raised)"), "true");
    // Both pushes failed in Load, and a screen that does not load is not put on the stack.
    EXPECT_EQ(stack->Top(), nullptr);
    ASSERT_TRUE(Run("byText = nil; byTable = nil; raised = nil; collectgarbage()"));
}

// The same kind of hook error has two outcomes, depending on who called. When a script calls Push,
// Enter or Pop, the error is raised in that script. When C++ calls Update, a key handler or Push,
// it is logged and the default answer is used.
TEST_F(ScriptedScreenTest, AHookErrorRisesInTheCallingScriptButNotInTheFrame)
{
    ASSERT_TRUE(host->DoString("class 'Faulty' (Screen)\n"
                               "function Faulty:__init(name) Screen.__init(self, name) end\n"
                               "function Faulty:Load() error('load broke') end\n"
                               "class 'Noisy' (Screen)\n"
                               "function Noisy:__init(name) Screen.__init(self, name) end\n"
                               "function Noisy:onUpdate() error('update broke') end\n"
                               "function Noisy:onKeyDown() error('key broke') end\n"
                               "function Noisy:onEnter() error('enter broke') end\n"));
    ASSERT_TRUE(Run("f = Faulty('f'); f:Release()\n"
                    "ok, message = pcall(function() stack:Push(f) end)"));
    EXPECT_EQ(Text("ok"), "false");
    // These hooks call error() with the default level, so Lua puts a position before the text. The
    // message is searched for that reason.
    EXPECT_NE(Text("message").find("load broke"), std::string::npos);
    EXPECT_EQ(stack->Top(), nullptr);

    ASSERT_TRUE(Run("n = Noisy('n'); n:Release(); stack:Push(n)\n"
                    "entered, why = pcall(function() n:Enter() end)"));
    EXPECT_EQ(Text("entered"), "false");
    EXPECT_NE(Text("why").find("enter broke"), std::string::npos);
    ScriptedScreen* noisy = Top();
    ASSERT_NE(noisy, nullptr);
    // The screen counts as entered even though its hook failed. The later chunk relies on it: its
    // n:Enter() stands outside any pcall and would raise "enter broke" again if the hook ran a
    // second time.
    EXPECT_TRUE(noisy->IsEntered());
    // A broken onUpdate does not change the answer, which stays true as for a screen without the
    // hook. The key handler next likewise falls back to its default, false.
    EXPECT_TRUE(noisy->Update(0.1f));
    EXPECT_FALSE(Send(noisy, &ScriptedScreen::HandleKeyDown, 0, 0, 13));
    EXPECT_EQ(LinesContaining("update broke"), 1u);
    EXPECT_EQ(LinesContaining("screen {n}: onUpdate failed, the frame goes on"), 1u);
    EXPECT_EQ(LinesContaining("screen {n}: onKeyDown failed, the frame goes on"), 1u);

    // A failing leave still takes the screen off the stack, then raises.
    ASSERT_TRUE(host->DoString("function Noisy:onLeave() error('leave broke') end\n"
                               "n:Enter(); popped, reason = pcall(function() stack:Pop() end)"));
    EXPECT_EQ(Text("popped"), "false");
    EXPECT_NE(Text("reason").find("leave broke"), std::string::npos);
    // The error from onLeave is raised after the removal is complete. The stack is empty and the
    // screen no longer refers to it, so a script that catches the error finds a consistent state.
    EXPECT_EQ(stack->Top(), nullptr);
    EXPECT_EQ(noisy->StackOf(), nullptr);
    // Pushed by the engine, a failing load has no script to raise to: logged,
    // and nothing is pushed.
    ScriptedScreen* faulty = luabind::object_cast<ScriptedScreen*>(luabind::globals(L)["f"]);
    // This is the screen whose push failed before. Its Load runs once more, since the first
    // attempt did not leave it loaded.
    stack->Push(faulty, true);
    EXPECT_EQ(stack->Top(), nullptr);
    // Exactly one such line: the earlier push from the script raised its error and did not log it
    // in this form.
    EXPECT_EQ(LinesContaining("screen {f}: Load failed, the frame goes on"), 1u);
    ASSERT_TRUE(Run("f = nil; n = nil; collectgarbage()"));
}

// Lua fields such as self.value live in the script object, not in the C++ screen. The screen
// therefore has to keep that object alive while the stack holds it, even when no script variable
// names it.
TEST_F(ScriptedScreenTest, AScreenKeepsItsScriptFieldsWhileTheStackHoldsIt)
{
    ASSERT_TRUE(host->DoString("class 'Keeper' (Screen)\n"
                               "function Keeper:__init(name) Screen.__init(self, name); self.value = 42 end\n"
                               "function Keeper:onUpdate() seen = self.value end\n"));
    // The pop and the second push come before the script lets go, so the fields have to survive a
    // round trip off the stack as well as the two collections that follow.
    ASSERT_TRUE(Run("s = Keeper('k'); s:Release(); stack:Push(s); stack:Pop(); stack:Push(s)\n"
                    "s = nil; collectgarbage(); collectgarbage()"));
    ScriptedScreen* screen = Top();
    ASSERT_NE(screen, nullptr);
    // One reference is the stack's and one the tree's. The script object kept for the fields must
    // not add a third, or the screen would keep itself alive.
    EXPECT_EQ(screen->GetRefCount(), 2);
    // The hook runs on the kept script object and copies its field into the global "seen", which
    // makes the field visible from outside.
    app->Update(0.1f);
    EXPECT_EQ(Text("seen"), "42");
    EXPECT_EQ(Text("stack:Top().value"), "42");
}

TEST_F(ScriptedScreenTest, AScriptValueOfAScreenTheStackLetGoIsAnErrorNotACrash)
{
    ASSERT_TRUE(host->DoString("class 'Kept' (Screen)\n"
                               "function Kept:__init(name) Screen.__init(self, name); self.value = 7 end\n"));
    // The stack took the screen over, then let it go: the screen is gone while
    // the script still holds its value.
    ASSERT_TRUE(Run("s = Kept('gone'); s:Release(); stack:Push(s); stack:Clear()"));
    // The screen is deleted although "s" still names it: after the Release the script value held
    // no reference, and the clear gave up those of the stack and the tree.
    EXPECT_EQ(LinesContaining("--- deleted Screen"), 1u);
    // The four uses cover a screen passed as an argument, a plain getter, a call that would lead
    // to a hook, and a Release that has no reference left to give back. Each has to fail as a
    // script error.
    for (const char* use : {"stack:Push(s)", "s:GetName()", "s:Enter()", "s:Release()"})
        EXPECT_FALSE(Run(use)) << use;
    EXPECT_EQ(LinesContaining("ERROR: Lua do string error"), 4u) << log.Text();
    // The refused push must not have left an entry for the dead screen on the stack.
    EXPECT_EQ(stack->Size(), 0u);
    // The value itself is still the script's own table-like object.
    EXPECT_EQ(Text("s.value"), "7");
    ASSERT_TRUE(Run("s = nil; collectgarbage(); collectgarbage()"));
}

// Closes the Lua state while a scripted screen is still on the stack. The screen has to notice
// that its script object is gone and go on like one without hooks.
TEST_F(ScriptedScreenTest, AScreenTheStackHoldsPastTheScriptStateGoesQuietly)
{
    ASSERT_TRUE(host->DoString("class 'Lasting' (Screen)\n"
                               "function Lasting:__init(name) Screen.__init(self, name) end\n"
                               "function Lasting:onUpdate() note('update') end\n"
                               "function Lasting:onKeyDown() note('key') return true end\n"));
    ASSERT_TRUE(Run("s = Lasting('lasting'); s:Release(); stack:Push(s); s = nil; collectgarbage()"));
    ScriptedScreen* screen = Top();
    ASSERT_NE(screen, nullptr);
    // Checked before the close as well, so that the false found afterwards is known to come from
    // closing the state.
    ASSERT_TRUE(screen->ScriptSelf().is_valid());
    // The state closes first, as at exit; the stack still holds the screen.
    host->Close();
    EXPECT_FALSE(screen->ScriptSelf().is_valid());
    EXPECT_TRUE(screen->Update(0.1f));
    // The script's onKeyDown would have answered true. The false shows that the default is in use
    // and that the closed state is not called.
    EXPECT_FALSE(Send(screen, &ScriptedScreen::HandleKeyDown, 0, 0, 13));
    // Its end gives nothing back to the closed state.
    {
        ph::AutoreleasePool frame;
        stack->Clear();
    }
    EXPECT_EQ(LinesContaining("--- deleted Screen"), 1u);
}

// Changes the stack from inside hooks that the stack or a frame is running. The key hook pops its
// own screen, the leave hook then clears the whole stack in the middle of that pop, and the key
// hook still calls FadeOut on itself afterwards.
TEST_F(ScriptedScreenTest, AScreenMayPopItselfOrClearTheStackFromItsOwnHooks)
{
    // The update hook acts for the screen named "pusher" alone, so the other two leave the stack
    // as it is. It adds a screen while the frame is going through the tree, and then drops that
    // screen's creation reference.
    ASSERT_TRUE(host->DoString("class 'Leaver' (Screen)\n"
                               "function Leaver:__init(name) Screen.__init(self, name) end\n"
                               "function Leaver:onKeyDown() stack:Pop(); self:FadeOut(); return true end\n"
                               "function Leaver:onLeave() stack:Clear(); return true end\n"
                               "function Leaver:onUpdate() if self:GetName() == 'pusher' then\n"
                               "  stack:Push(Bare('late')); stack:Top():Release() end end\n"));
    // Despite its name, "under" ends up on top of "self". Both have been entered, and no script
    // variable names them any longer, so the stack and the tree decide how long they live.
    ASSERT_TRUE(Run("s = Leaver('self'); s:Release(); stack:Push(s); s:Enter()\n"
                    "t = Leaver('under'); t:Release(); stack:Push(t); stack:Pop(); stack:Push(t); t:Enter()\n"
                    "s = nil; t = nil; collectgarbage()"));
    ScriptedScreen* top = Top();
    ASSERT_NE(top, nullptr);
    {
        // The pool has to stay open for the whole call: the hook goes on using its own screen
        // after the clear has removed it. The deletions are counted after the block.
        ph::AutoreleasePool frame;
        EXPECT_TRUE(Send(top, &ScriptedScreen::HandleKeyDown, 0, 0, 1));
    }
    // The pop's leave cleared the whole stack, which took both screens out of
    // the tree: both went when the frame's pool ended, the fading one too.
    EXPECT_EQ(stack->Size(), 0u);
    EXPECT_EQ(stack->GetCount(), 0);
    EXPECT_EQ(LiveChildren(), 0u);
    EXPECT_EQ(LinesContaining("--- deleted Screen"), 2u);

    // With the stack empty again, this screen is its one entry. The single frame below runs its
    // hook once, so one "late" screen is pushed above it.
    ASSERT_TRUE(Run("p = Leaver('pusher'); p:Release(); stack:Push(p); p = nil"));
    {
        ph::AutoreleasePool frame;
        app->Update(0.1f);
    }
    EXPECT_EQ(Text("stack:Top():GetName()"), "late");
}

} // namespace
