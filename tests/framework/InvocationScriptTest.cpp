/*
 * Tests the invocation objects that let C++ call into Lua by function value, by global name or by
 * method name, with or without a target and an argument. The fixture defines script functions that
 * count their calls in hits and keep their arguments in got; a test fires an invocation, then
 * reads those globals, the error log and the height of the Lua stack. The forms differ in which
 * nil values they skip silently and in what they log on failure, and the table of cases fixes
 * those differences. The last tests use Lua states of their own to check that a wf::ScriptValue
 * notices when its state has been closed.
 */
#include "framework/script/InvocationScript.h"

#include "foundation/AutoreleasePool.h"
#include "framework/script/ScriptHost.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

// The Lua headers declare C functions without a linkage guard of their own, so the wrapper is
// needed for the names to link.
extern "C"
{
#include <lauxlib.h>
#include <lualib.h>
}

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

class InvocationScriptTest : public testing_support::ScriptFixture
{
public:
    void SetUp() override
    {
        Open({});
        // The global none is left undefined on purpose, since the cases use it as their nil value.
        // A failed assertion here keeps the test body from running without these functions.
        ASSERT_TRUE(host->DoString("hits = 0; got = {}\n"
                                   "function Hit(...) hits = hits + 1; got = {...} end\n"
                                   "function Fail() error('named failure') end\n"
                                   "obj = {}\n"
                                   "function obj:m(...) hits = hits + 1; got = {self, ...} end\n"
                                   "function obj:fail() error('method failure') end\n"
                                   "fn = function(...) hits = hits + 1; got = {...} end\n"
                                   "bad = function() error('function failure') end\n"
                                   "target = {}\n"));
    }

    std::vector<std::string> ErrorsSince(size_t from) const { return log.ErrorLines(from); }
};

struct Case
{
    const char* name;
    // Takes the fixture as a parameter because the table entries capture nothing; globals and the
    // Lua state are reached through it.
    std::function<void(InvocationScriptTest&)> fire;
    const char* expectation;         // a script expression that must hold afterwards
    // An empty list means that nothing may be logged, not that the log goes unchecked.
    std::vector<std::string> errors; // substrings of the error lines, in order
};

template <class I> void Fire(I* invocation)
{
    // Adopts the reference from new, so the invocation is destroyed on return. The caller's stack
    // check therefore covers the release of its script references as well as the call.
    ph::Pointer<I> held(invocation, ph::Adopt);
    held->Invoke();
}

template <class I> void FireArg(I* invocation, float arg)
{
    ph::Pointer<I> held(invocation, ph::Adopt);
    held->Invoke(arg);
}

TEST_F(InvocationScriptTest, EachFormTestsItsValuesAndTreatsErrorsByItsRoad)
{
    // Just the fixed start of Lua's message; what follows depends on how the called value was
    // reached.
    const std::string nilCall = "attempt to call";
    // Rules the table fixes: a nil function or target is skipped without a log line, except that
    // ScriptInvocationArg calls its function untested and so logs Lua's error. A method target is
    // tested for truth, not for type: nil and false are skipped, while 5 and true pass the test
    // and fail on indexing. A script error gives one line in the function and method forms and two
    // in the named forms, Lua's message and then the line with the function's name.
    const std::vector<Case> cases = {
        {"function",
         [](InvocationScriptTest& t) { Fire(new wf::ScriptInvocation(t.Global("fn"))); },
         "hits == 1 and #got == 0",
         {}},
        {"function nil",
         [](InvocationScriptTest& t) { Fire(new wf::ScriptInvocation(t.Global("none"))); },
         "hits == 0",
         {}},
        {"function fails",
         [](InvocationScriptTest& t) { Fire(new wf::ScriptInvocation(t.Global("bad"))); },
         "hits == 0",
         {"function failure"}},
        {"function+target",
         [](InvocationScriptTest& t)
         { Fire(new wf::ScriptInvocationTarget(t.Global("fn"), t.Global("target"))); },
         "hits == 1 and got[1] == target",
         {}},
        {"function+target nil",
         [](InvocationScriptTest& t)
         { Fire(new wf::ScriptInvocationTarget(t.Global("fn"), t.Global("none"))); },
         "hits == 0",
         {}},
        {"function+target fails",
         [](InvocationScriptTest& t)
         { Fire(new wf::ScriptInvocationTarget(t.Global("bad"), t.Global("target"))); },
         "hits == 0",
         {"function failure"}},
        {"named", [](InvocationScriptTest&) { Fire(new wf::ScriptNamedInvocation("Hit")); }, "hits == 1", {}},
        {"named missing",
         [](InvocationScriptTest&) { Fire(new wf::ScriptNamedInvocation("Nope")); },
         "hits == 0",
         {nilCall, "script call function Nope runtime error"}},
        {"named fails",
         [](InvocationScriptTest&) { Fire(new wf::ScriptNamedInvocation("Fail")); },
         "hits == 0",
         {"named failure", "script call function Fail runtime error"}},
        {"method",
         [](InvocationScriptTest& t) { Fire(new wf::ScriptNamedInvocationTarget("m", t.Global("obj"))); },
         "hits == 1 and got[1] == obj and #got == 1",
         {}},
        {"method missing",
         [](InvocationScriptTest& t) { Fire(new wf::ScriptNamedInvocationTarget("nope", t.Global("obj"))); },
         "hits == 0",
         {nilCall}},
        {"method fails",
         [](InvocationScriptTest& t) { Fire(new wf::ScriptNamedInvocationTarget("fail", t.Global("obj"))); },
         "hits == 0",
         {"method failure"}},
        {"method of nil",
         [](InvocationScriptTest& t) { Fire(new wf::ScriptNamedInvocationTarget("m", t.Global("none"))); },
         "hits == 0",
         {}},
        {"method of a number",
         [](InvocationScriptTest& t)
         { Fire(new wf::ScriptNamedInvocationTarget("m", luabind::object(t.L, 5))); },
         "hits == 0",
         {"attempt to index"}},
        {"arg function",
         [](InvocationScriptTest& t) { FireArg(new wf::ScriptInvocationArg<float>(t.Global("fn")), 2.5f); },
         "hits == 1 and got[1] == 2.5",
         {}},
        {"arg function nil is still called",
         [](InvocationScriptTest& t) { FireArg(new wf::ScriptInvocationArg<float>(t.Global("none")), 2.5f); },
         "hits == 0",
         {nilCall}},
        {"arg function+target",
         [](InvocationScriptTest& t)
         { FireArg(new wf::ScriptInvocationTargetArg<float>(t.Global("fn"), t.Global("target")), 2.5f); },
         "hits == 1 and got[1] == target and got[2] == 2.5",
         {}},
        {"arg function+target nil function",
         [](InvocationScriptTest& t)
         { FireArg(new wf::ScriptInvocationTargetArg<float>(t.Global("none"), t.Global("target")), 2.5f); },
         "hits == 0",
         {}},
        {"arg function+target fails",
         [](InvocationScriptTest& t)
         { FireArg(new wf::ScriptInvocationTargetArg<float>(t.Global("bad"), t.Global("target")), 2.5f); },
         "hits == 0",
         {"function failure"}},
        {"arg named",
         [](InvocationScriptTest&) { FireArg(new wf::ScriptNamedInvocationArg<float>("Hit"), 2.5f); },
         "hits == 1 and got[1] == 2.5",
         {}},
        {"arg named missing",
         [](InvocationScriptTest&) { FireArg(new wf::ScriptNamedInvocationArg<float>("Nope"), 2.5f); },
         "hits == 0",
         {nilCall, "script call function Nope runtime error"}},
        {"arg named fails",
         [](InvocationScriptTest&) { FireArg(new wf::ScriptNamedInvocationArg<float>("Fail"), 2.5f); },
         "hits == 0",
         {"named failure", "script call function Fail runtime error"}},
        {"arg method",
         [](InvocationScriptTest& t)
         { FireArg(new wf::ScriptNamedInvocationTargetArg<float>("m", t.Global("obj")), 2.5f); },
         "hits == 1 and got[1] == obj and got[2] == 2.5",
         {}},
        {"arg method missing",
         [](InvocationScriptTest& t)
         { FireArg(new wf::ScriptNamedInvocationTargetArg<float>("nope", t.Global("obj")), 2.5f); },
         "hits == 0",
         {nilCall}},
        {"arg method of false",
         [](InvocationScriptTest& t)
         { FireArg(new wf::ScriptNamedInvocationTargetArg<float>("m", luabind::object(t.L, false)), 2.5f); },
         "hits == 0",
         {}},
        {"arg method of a boolean true",
         [](InvocationScriptTest& t)
         { FireArg(new wf::ScriptNamedInvocationTargetArg<float>("m", luabind::object(t.L, true)), 2.5f); },
         "hits == 0",
         {"attempt to index"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cases share one Lua state, so the counters are reset for each; otherwise a hit from an
        // earlier case would satisfy a later expectation.
        ASSERT_TRUE(host->DoString("hits = 0; got = {}"));
        const size_t before = log.Lines().size();
        const int top = lua_gettop(L);
        c.fire(*this);
        // Holds for failing cases too: an error message left on the stack would raise the height
        // by one.
        EXPECT_EQ(lua_gettop(L), top);
        EXPECT_TRUE(Check(c.expectation)) << c.expectation;
        const std::vector<std::string> errors = ErrorsSince(before);
        // Has to be fatal, because the loop below indexes c.errors by the number of lines logged
        // and would run past its end if more were logged than expected.
        ASSERT_EQ(errors.size(), c.errors.size());
        for (size_t i = 0; i < errors.size(); ++i)
            EXPECT_NE(errors[i].find(c.errors[i]), std::string::npos) << errors[i];
    }
}

TEST_F(InvocationScriptTest, AMethodIsLookedUpAtEachCall)
{
    ph::Pointer<wf::InvocationArg<float>> invocation(
        new wf::ScriptNamedInvocationTargetArg<float>("m", Global("obj")), ph::Adopt);
    invocation->Invoke(1.0f);
    ASSERT_TRUE(host->DoString("function obj:m(x) replaced = x end"));
    invocation->Invoke(7.0f);
    // The first call reached the old m and raised hits to 1. The second ran the new one, which
    // sets replaced and leaves hits alone, so the method was not bound at construction.
    EXPECT_TRUE(Check("hits == 1 and replaced == 7"));
}

TEST_F(InvocationScriptTest, ScriptFormsHaveNoTarget)
{
    const luabind::object fn = Global("fn");
    const luabind::object obj = Global("obj");
    std::vector<ph::Pointer<wf::Invocation>> plain = {
        ph::Pointer<wf::Invocation>(new wf::ScriptInvocation(fn), ph::Adopt),
        ph::Pointer<wf::Invocation>(new wf::ScriptInvocationTarget(fn, obj), ph::Adopt),
        ph::Pointer<wf::Invocation>(new wf::ScriptNamedInvocation("Hit"), ph::Adopt),
        ph::Pointer<wf::Invocation>(new wf::ScriptNamedInvocationTarget("m", obj), ph::Adopt)};
    std::vector<ph::Pointer<wf::InvocationArg<float>>> withArg = {
        ph::Pointer<wf::InvocationArg<float>>(new wf::ScriptInvocationArg<float>(fn), ph::Adopt),
        ph::Pointer<wf::InvocationArg<float>>(new wf::ScriptInvocationTargetArg<float>(fn, obj), ph::Adopt),
        ph::Pointer<wf::InvocationArg<float>>(new wf::ScriptNamedInvocationArg<float>("Hit"), ph::Adopt),
        ph::Pointer<wf::InvocationArg<float>>(new wf::ScriptNamedInvocationTargetArg<float>("m", obj),
                                              ph::Adopt)};
    for (const auto& invocation : plain)
        EXPECT_EQ(invocation->GetTarget(), nullptr);
    for (const auto& invocation : withArg)
        EXPECT_EQ(invocation->GetTarget(), nullptr);
}

TEST_F(InvocationScriptTest, AnInvocationKeepsItsClosureAlive)
{
    // The local n is reachable only through the closure, so the answer 41 + 1 needs both the
    // function and its upvalue to survive the collection.
    ASSERT_TRUE(host->DoString("local n = 41; made = function() answer = n + 1 end"));
    ph::Pointer<wf::Invocation> invocation(new wf::ScriptInvocation(Global("made")), ph::Adopt);
    // Clearing the global leaves the invocation's own reference as the one thing that keeps the
    // function from being collected.
    ASSERT_TRUE(host->DoString("made = nil; collectgarbage('collect'); collectgarbage('collect')"));
    invocation->Invoke();
    EXPECT_TRUE(Check("answer == 42"));
}

struct Unregistered
{
    virtual ~Unregistered() {}
};

TEST_F(InvocationScriptTest, AnArgumentThatCannotReachTheScriptIsContained)
{
    // No script class exists for the argument: the conversion throws before
    // the call, and each form keeps to its road.
    Unregistered value;
    const int top = lua_gettop(L);
    const size_t before = log.Lines().size();
    ph::Pointer<wf::InvocationArg<Unregistered*>> dropped(
        new wf::ScriptNamedInvocationTargetArg<Unregistered*>("m", Global("obj")), ph::Adopt);
    dropped->Invoke(&value);
    // The method form drops the failed conversion silently.
    EXPECT_TRUE(ErrorsSince(before).empty());
    ph::Pointer<wf::InvocationArg<Unregistered*>> named(
        new wf::ScriptNamedInvocationArg<Unregistered*>("Hit"), ph::Adopt);
    named->Invoke(&value);
    const std::vector<std::string> errors = ErrorsSince(before);
    // The count starts at the same mark as above, where nothing had been logged, so this line
    // comes from the named form. It is one line instead of the two of a runtime error, as Lua
    // raised no message of its own.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].find("script call function Hit "), 0u) << errors[0];
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_TRUE(Check("hits == 0"));
}

TEST_F(InvocationScriptTest, AFailingInvocationLeavesTheStackAsItWas)
{
    const int top = lua_gettop(L);
    ph::Pointer<wf::Invocation> failing(new wf::ScriptNamedInvocationTarget("fail", Global("obj")),
                                        ph::Adopt);
    ph::Pointer<wf::InvocationArg<float>> missing(new wf::ScriptNamedInvocationArg<float>("Nope"), ph::Adopt);
    // One slot lost per failure would add up to 2000 here, far beyond the 20 free slots Lua
    // guarantees a C caller, so a small leak cannot go unnoticed.
    for (int i = 0; i < 1000; ++i)
    {
        failing->Invoke();
        missing->Invoke(1.0f);
    }
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_TRUE(host->DoString("assert(true)"));
}

// Lua's allocations served one after another from an arena that each new
// state starts again from its beginning: a state made the same way as one
// closed before gets the same addresses, its registry's included.
class ReplayArena
{
public:
    lua_State* NewState()
    {
        // Hands the same bytes out again, so the state made before must already be closed: two
        // live states would overwrite each other.
        m_used = 0;
        return lua_newstate(&ReplayArena::Allocate, this);
    }

private:
    // Follows Lua's allocator contract, in which one function allocates, resizes and frees. Space
    // is never taken back, and even a shrinking block moves to a fresh place; addresses thus
    // depend on nothing but the sequence of requests, which makes them repeatable.
    static void* Allocate(void* arena, void* block, size_t oldSize, size_t newSize)
    {
        ReplayArena& self = *static_cast<ReplayArena*>(arena);
        if (newSize == 0)
            return nullptr;
        // Rounds up to a multiple of 16 to keep blocks aligned: 1 becomes 16, 16 stays 16 and 17
        // becomes 32.
        const size_t size = (newSize + 15) & ~size_t(15);
        // A null result for a nonzero size tells Lua that memory has run out.
        if (self.m_used + size > self.m_bytes.size())
            return nullptr;
        void* fresh = self.m_bytes.data() + self.m_used;
        self.m_used += size;
        // For a new block there is nothing to copy, and oldSize need not be a length then. When
        // resizing, the smaller size bounds the copy: growing from 16 to 40 copies 16 bytes,
        // shrinking from 40 to 16 also 16.
        if (block)
            std::memcpy(fresh, block, std::min(oldSize, newSize));
        return fresh;
    }

    // One mebibyte, sized once and never grown, because a reallocation would move the memory under
    // a live state.
    std::vector<unsigned char> m_bytes = std::vector<unsigned char>(1 << 20);
    size_t m_used = 0;
};

wf::ScriptValue NewTable(lua_State* L)
{
    lua_newtable(L);
    // Takes its own reference to the table before the pop below removes it from the stack; the
    // other way round the index -1 would no longer name it.
    const wf::ScriptValue value{luabind::object(luabind::from_stack(L, -1))};
    lua_pop(L, 1);
    return value;
}

TEST(ScriptValueTest, AHandleOfAClosedStateStaysDeadWhenALaterStateGetsItsAddresses)
{
    ReplayArena arena;
    lua_State* first = arena.NewState();
    ASSERT_NE(first, nullptr);
    const wf::ScriptValue kept = NewTable(first);
    EXPECT_TRUE(kept.IsLive());
    lua_close(first);
    lua_State* second = arena.NewState();
    // Precondition of the test: with a different address, kept could look dead merely because the
    // pointers differ, and nothing would be shown about reuse.
    ASSERT_EQ(second, first) << "the arena gives the same addresses again";
    {
        // Made by the same steps as kept, in a state at the same address, so a handle that went by
        // address alone would take the two for equals. The block ends it before its state is
        // closed.
        const wf::ScriptValue fresh = NewTable(second);
        EXPECT_TRUE(fresh.IsLive());
        EXPECT_FALSE(kept.IsLive()) << "the value belongs to the closed state";
        EXPECT_FALSE(kept.IsTrue());
    }
    // kept is destroyed after this, with both states closed; the arena, declared before it, still
    // holds the memory at that point.
    lua_close(second);
}

TEST(ScriptValueTest, AHandleOutlivingItsStateIsDroppedWithoutTouchingIt)
{
    // A state with the standard allocator rather than the arena: its memory really is freed on
    // closing, so a stray access becomes visible to the address sanitizer, which would see nothing
    // wrong inside the arena's vector.
    lua_State* other = luaL_newstate();
    luaL_openlibs(other);
    luabind::open(other);
    luaL_dostring(other, "ran = 0; f = function() ran = ran + 1 end; t = {}");
    ph::Pointer<wf::Invocation> invocation(
        new wf::ScriptInvocationTarget(luabind::globals(other)["f"], luabind::globals(other)["t"]),
        ph::Adopt);
    invocation->Invoke();
    // Shows that the invocation works while the state lives, so its later silence is due to the
    // closing and not to a bad setup.
    EXPECT_EQ(luabind::object_cast<int>(luabind::globals(other)["ran"]), 1);
    wf::ScriptValue copy(luabind::globals(other)["f"]);
    EXPECT_TRUE(copy.IsTrue());
    lua_close(other);
    EXPECT_FALSE(copy.IsLive());
    EXPECT_FALSE(copy.IsTrue());
    // Neither the call nor the releases below reach the freed state (the
    // address sanitizer would report it).
    invocation->Invoke();
    // Copying a dead handle must not try to take a new reference in the closed state; the copy is
    // simply dead as well.
    wf::ScriptValue copyOfDead(copy);
    EXPECT_FALSE(copyOfDead.IsLive());
    // Releases the function and target references explicitly; copy and copyOfDead follow when the
    // test returns, also after the closing.
    invocation = nullptr;
}

} // namespace
