/*
 * Drives the timer factories exposed to Lua from the script call, through a native parent's
 * update, to the callback. The fixture publishes a composite object as the global `parent` and
 * defines Lua callbacks that append their arguments to the global `calls`. A typical test builds a
 * timer in script, attaches it, advances time with Frame, and then reads `calls`, the parent's
 * child count and the log. Loops over cyclic timers destroy each one and run a zero-length frame,
 * so that the next case starts with an empty parent.
 */
#include "framework/scene/TimerLuaApi.h"

#include "foundation/AutoreleasePool.h"
#include "foundation/LuaApi.h"
#include "framework/scene/CompositeObject.h"
#include "framework/scene/ObjectLuaApi.h"
#include "framework/scene/Timer.h"
#include "framework/script/ScriptHost.h"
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

// Owns the parent object and the Lua callbacks the tests share. The script side and the C++ side
// look at the same parent, so a test can attach in Lua and count children in C++.
class TimerLuaApiTest : public testing_support::ScriptFixture
{
protected:
    void SetUp() override
    {
        // The classes must be registered before `parent` is assigned below, because luabind can
        // only hand Lua a pointer whose class it knows.
        Open({RegisterObjectLuaApi, RegisterCompositeObjectLuaApi, RegisterTimerLuaApi});
        luabind::globals(L)["parent"] = parent;
        // `record` stores its whole argument list as one table, so entry 1 is the tag of the
        // callback that ran, and the table's length shows whether extra arguments were passed.
        // `Named` is found as a global, `m` and `fail` as methods of `obj`.
        ASSERT_TRUE(host->DoString("calls = {}\n"
                                   "function record(...) calls[#calls + 1] = {...} end\n"
                                   "function Named(...) record('named', ...) end\n"
                                   "function Fail() error('named failure') end\n"
                                   "obj = {}\n"
                                   "function obj:m(...) record('method', self, ...) end\n"
                                   "function obj:fail() error('method failure') end\n"
                                   "fn = function(...) record('function', ...) end\n"
                                   "bad = function() error('function failure') end\n"
                                   "target = {}\n"));
    }
    void TearDown() override
    {
        // The script's values are dropped and collected while the native parent still exists; only
        // then is the C++ reference released.
        host->DoString("t, parent = nil, nil collectgarbage()");
        parent->Release();
    }

    // One frame of the parent's update, inside its own pool.
    void Frame(float dt)
    {
        // The pool drains when Frame returns, so objects the update autoreleased are already let
        // go when the test makes its next check.
        ph::AutoreleasePool framePool;
        parent->Update(dt);
    }

    // Taken before a step and passed to ErrorLines, this mark limits a check to the lines that
    // step added.
    size_t LogSize() const { return log.Lines().size(); }

    // The fixture holds the creation reference until TearDown, so the pointer stays valid even
    // when a script clears its own `parent`.
    wf::CompositeObject* parent = new wf::CompositeObject();
};

// Each factory form calls what it names with the arguments its form gives:
// the echo forms add the timer itself, last. A string picks the by-name forms.
TEST_F(TimerLuaApiTest, EachFactoryFormCallsItsCallbackWithItsArguments)
{
    struct Case
    {
        // Spliced into a chunk after `t = `, so it has to be a single expression that yields the
        // timer.
        const char* create;
        // Lua condition evaluated with `c` set to the one recorded call. The `#c` part catches
        // surplus arguments that the other comparisons would miss.
        const char* expectation;
    };
    const std::vector<Case> cases = {
        {"CreateTimer(0.5, 'Named')", "c[1] == 'named' and #c == 1"},
        {"CreateTimer(0.5, 'm', obj)", "c[1] == 'method' and c[2] == obj and #c == 2"},
        {"CreateTimer(0.5, fn)", "c[1] == 'function' and #c == 1"},
        {"CreateTimer(0.5, fn, target)", "c[1] == 'function' and c[2] == target and #c == 2"},
        {"CreateEchoTimer(0.5, 'Named')", "c[1] == 'named' and same(c[2], t) and #c == 2"},
        {"CreateEchoTimer(0.5, 'm', obj)", "c[1] == 'method' and c[2] == obj and same(c[3], t) and #c == 3"},
        {"CreateEchoTimer(0.5, fn)", "c[1] == 'function' and same(c[2], t) and #c == 2"},
        {"CreateEchoTimer(0.5, fn, target)",
         "c[1] == 'function' and c[2] == target and same(c[3], t) and #c == 3"},
    };
    // Compares printed text instead of Lua identity, because the timer handed to an echo callback
    // may be a different userdata from the one in `t`, though both wrap the same object.
    ASSERT_TRUE(host->DoString("function same(a, b) return tostring(a) == tostring(b) end"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.create);
        ASSERT_TRUE(Run(std::string("calls = {}; t = ") + c.create + "; t:AttachTo(parent)"));
        // Half of the 0.5 s delay passes here and the other half below. Both steps are exact in
        // binary, so the second one lands on zero without rounding.
        Frame(0.25f);
        EXPECT_TRUE(Check("#calls == 0"));
        Frame(0.25f);
        ASSERT_TRUE(Check("#calls == 1"));
        ASSERT_TRUE(host->DoString("c = calls[1]"));
        EXPECT_TRUE(Check(c.expectation)) << c.expectation;
        EXPECT_EQ(parent->GetChildCount(), 0u) << "a one-shot timer leaves its parent";
        EXPECT_TRUE(log.ErrorLines().empty());
    }
}

TEST_F(TimerLuaApiTest, FactoryResultIsAnUnattachedOneShotTimer)
{
    // 1.5 has an exact float form, so the value survives the trip from Lua's number to float and
    // back, and plain equality works.
    ASSERT_TRUE(host->DoString("t = CreateTimer(1.5, fn)\n"
                               "assert(t:GetTimeToFire() == 1.5 and t.timeToFire == 1.5)\n"
                               "assert(t.cyclic == false and t:Parent() == nil)\n"
                               "assert(string.find(tostring(t), '^Object '))"));
    // The fields are changed after creation but before attaching, which shows that script writes
    // reach the native timer found below.
    ASSERT_TRUE(
        host->DoString("t.cyclic = true; t.timeToFire = 0.25; t:SetName('tick'); t:AttachTo(parent)"));
    auto* timer = dynamic_cast<wf::Timer*>(parent->GetChildByName("tick", false));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->IsCyclic());
    EXPECT_FLOAT_EQ(timer->GetTimeToFire(), 0.25f);
    // Four steps of 0.125 s make 0.5 s, two periods of 0.25 s, so the timer fires on the second
    // and fourth frames.
    for (int i = 0; i < 4; ++i)
        Frame(0.125f);
    EXPECT_TRUE(Check("#calls == 2 and t:GetTimeToFire() == 0.25"));
    // Besides the period, the setter restarts the countdown, so the time left is the full new
    // second.
    ASSERT_TRUE(host->DoString("t:SetTimeToFire(1)"));
    EXPECT_FLOAT_EQ(timer->GetTimeLeft(), 1.0f);
}

// The pool holds the only reference: a timer the script never attaches dies
// with the frame, unfired, and lets go of its callback.
TEST_F(TimerLuaApiTest, AnUnattachedTimerNeverFiresAndDiesWithThePool)
{
    // The table has weak values, so it can observe `f` without keeping it alive. Once the chunk
    // ends, only a surviving timer could still hold the function.
    ASSERT_TRUE(Run("weak = setmetatable({}, {__mode = 'v'})\n"
                    "local f = function() fired = true end\n"
                    "weak[1] = f\n"
                    "CreateTimer(0, f)\n"
                    "CreateEchoTimer(0, f)"));
    // Two cycles are run because Lua finalizes a userdata in one cycle and frees it, with what it
    // refers to, in a later one.
    ASSERT_TRUE(host->DoString("collectgarbage(); collectgarbage()"));
    EXPECT_TRUE(Check("weak[1] == nil and fired == nil"));
    Frame(1.0f);
    EXPECT_TRUE(Check("fired == nil"));
}

TEST_F(TimerLuaApiTest, AnAttachedTimerOutlivesItsScriptValue)
{
    // The timer is never stored in a variable, so after the collection below only the parent's
    // reference can keep it alive.
    ASSERT_TRUE(Run("CreateTimer(1, fn):AttachTo(parent)"));
    ASSERT_TRUE(host->DoString("collectgarbage(); collectgarbage()"));
    Frame(1.0f);
    EXPECT_TRUE(Check("#calls == 1"));
}

// A failing callback is logged on its invocation's road and never reaches the
// frame; a cyclic timer keeps firing after it.
TEST_F(TimerLuaApiTest, FailingCallbacksAreContainedAndCyclicTimersGoOn)
{
    struct Case
    {
        const char* create;
        std::vector<std::string> errors; // per firing, substrings in order
    };
    // Start of Lua's own message when the value called is not a function, as when a global or
    // method of that name does not exist.
    const std::string nilCall = "attempt to call";
    // By-name global calls log two lines, the Lua error and then one naming the function; method
    // and function forms log one. An explicit nil function or nil target makes the plain timer do
    // nothing, silently, while a nil echo function is still called and fails.
    const std::vector<Case> cases = {
        {"CreateTimer(0, 'Fail')", {"named failure", "script call function Fail runtime error"}},
        {"CreateTimer(0, 'Missing')", {nilCall, "script call function Missing runtime error"}},
        {"CreateTimer(0, 'fail', obj)", {"method failure"}},
        {"CreateTimer(0, 'missing', obj)", {nilCall}},
        {"CreateTimer(0, bad)", {"function failure"}},
        {"CreateTimer(0, bad, target)", {"function failure"}},
        {"CreateTimer(0, nil)", {}},
        {"CreateTimer(0, fn, nil)", {}},
        {"CreateEchoTimer(0, 'Fail')", {"named failure", "script call function Fail runtime error"}},
        {"CreateEchoTimer(0, 'Missing')", {nilCall, "script call function Missing runtime error"}},
        {"CreateEchoTimer(0, 'fail', obj)", {"method failure"}},
        {"CreateEchoTimer(0, bad)", {"function failure"}},
        {"CreateEchoTimer(0, nil)", {nilCall}},
        {"CreateEchoTimer(0, bad, target)", {"function failure"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.create);
        ASSERT_TRUE(Run(std::string("t = ") + c.create + "; t.cyclic = true; t:AttachTo(parent)"));
        // Each case must leave the Lua stack at this height. A value left behind by a failed call
        // would add up over a cyclic timer's life.
        const int top = lua_gettop(L);
        // The delay is zero, so each frame brings a firing. The second one proves that the first
        // failure did not end the timer.
        for (int firing = 0; firing < 2; ++firing)
        {
            const size_t before = LogSize();
            Frame(0.1f);
            const std::vector<std::string> errors = log.ErrorLines(before);
            // This has to be an ASSERT, because the loop below indexes the expected list with the
            // actual list's positions.
            ASSERT_EQ(errors.size(), c.errors.size());
            for (size_t i = 0; i < errors.size(); ++i)
                EXPECT_NE(errors[i].find(c.errors[i]), std::string::npos) << errors[i];
        }
        EXPECT_EQ(lua_gettop(L), top);
        EXPECT_EQ(parent->GetChildCount(), 1u);
        ASSERT_TRUE(host->DoString("t:Destroy()"));
        Frame(0.0f);
    }
    // `calls` is not reset between cases, so this covers them all, including `CreateTimer(0, fn,
    // nil)`, whose valid function must not run.
    EXPECT_TRUE(Check("#calls == 0"));
}

// For one scope the state's allocator refuses every block above `limit` bytes,
// as an exhausted address space does; smaller blocks are served as before.
class RefusingAllocator
{
public:
    // Saves the current allocator with its user data, then installs its own with `this` as user
    // data. Lua keeps that raw address, so the object must not move, which is why copying is
    // deleted.
    RefusingAllocator(lua_State* L, size_t limit) : m_L(L), m_limit(limit)
    {
        m_alloc = lua_getallocf(L, &m_data);
        lua_setallocf(L, &Allocate, this);
    }
    // Must run while the state is still open. As a local of the test it ends before TearDown, so
    // later frees go straight to the saved allocator.
    ~RefusingAllocator() { lua_setallocf(m_L, m_alloc, m_data); }
    RefusingAllocator(const RefusingAllocator&) = delete;
    RefusingAllocator& operator=(const RefusingAllocator&) = delete;

private:
    static void* Allocate(void* data, void* block, size_t oldSize, size_t newSize)
    {
        RefusingAllocator* self = static_cast<RefusingAllocator*>(data);
        // Only growth is refused. Lua requires that shrinking and freeing succeed, so a block
        // already over the limit may still go from 8 MiB to 6 MiB, or to 0.
        if (newSize > self->m_limit && newSize > oldSize)
            return nullptr;
        return self->m_alloc(self->m_data, block, oldSize, newSize);
    }

    lua_State* m_L;
    size_t m_limit;
    lua_Alloc m_alloc;
    // Belongs to the saved allocator and must accompany each forwarded call; passing `this`
    // instead would give it the wrong context.
    void* m_data;
};

// Lua runs no message handler for a memory error: the error line, with Lua's
// own text, comes from the call itself, once, and the timer goes on.
TEST_F(TimerLuaApiTest, AMemoryErrorInACallbackIsLoggedWithItsText)
{
    // Starts from a 1 MiB string and doubles it up to eight times, which would end at 256 MiB. The
    // same function is reachable as a value, a global and a method, one for each way of naming a
    // callback.
    ASSERT_TRUE(host->DoString(
        "function hog() local s = string.rep('x', 1048576) for i = 1, 8 do s = s .. s end end\n"
        "Hog = hog\n"
        "obj.hog = hog\n"));
    struct Case
    {
        const char* create;
        std::vector<std::string> errors; // per firing
    };
    const std::string memory = "not enough memory";
    const std::vector<Case> cases = {
        {"CreateTimer(0, hog)", {memory}},
        {"CreateTimer(0, hog, target)", {memory}},
        {"CreateTimer(0, 'hog', obj)", {memory}},
        {"CreateTimer(0, 'Hog')", {memory, "script call function Hog runtime error"}},
        {"CreateEchoTimer(0, hog)", {memory}},
        {"CreateEchoTimer(0, 'Hog')", {memory, "script call function Hog runtime error"}},
    };
    // 4 MiB leaves ordinary script work untouched. The string that `hog` grows from 2 to 4 MiB
    // also needs room for its header, so that block exceeds the limit and is refused.
    RefusingAllocator refusing(L, 4 << 20);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.create);
        ASSERT_TRUE(Run(std::string("t = ") + c.create + "; t.cyclic = true; t:AttachTo(parent)"));
        for (int firing = 0; firing < 2; ++firing)
        {
            const size_t before = LogSize();
            Frame(0.1f);
            // Whole lists are compared, not substrings, so a second report or any text added to
            // Lua's message fails the test.
            EXPECT_EQ(log.ErrorLines(before), c.errors);
        }
        EXPECT_EQ(parent->GetChildCount(), 1u);
        ASSERT_TRUE(host->DoString("t:Destroy()"));
        Frame(0.0f);
    }
    // The state is whole: the next call runs.
    ASSERT_TRUE(Run("calls = {}; t = CreateTimer(0, fn); t:AttachTo(parent)"));
    Frame(0.1f);
    EXPECT_TRUE(Check("#calls == 1"));
}

// In the first script `local t;` stands apart from the assignment so that the closure captures the
// local. Written as one statement, `t` inside the function would mean a global.
TEST_F(TimerLuaApiTest, ACallbackMayDestroyItsOwnTimer)
{
    // The script keeps no value of either timer; the closure's upvalue is all.
    ASSERT_TRUE(Run("local t; t = CreateTimer(0, function() record('plain'); t:Destroy() end)\n"
                    "t.cyclic = true; t:AttachTo(parent)\n"
                    "local e = CreateEchoTimer(0, function(timer) record('echo'); timer:Destroy() end)\n"
                    "e.cyclic = true; e:AttachTo(parent)"));
    // Both timers are cyclic with zero delay, so without the Destroy calls two frames would record
    // four calls instead of two.
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_TRUE(Check("#calls == 2"));
    EXPECT_EQ(parent->GetChildCount(), 0u);
    EXPECT_TRUE(log.ErrorLines().empty());
}

TEST_F(TimerLuaApiTest, WrongArgumentsAreScriptErrors)
{
    // In order: a delay that cannot be read as a number, no callback, no arguments at all, and one
    // argument too many.
    const std::vector<std::string> calls = {"CreateTimer('soon', 'Named')", "CreateTimer(1)",
                                            "CreateEchoTimer()", "CreateTimer(1, 'm', obj, 4)"};
    for (const std::string& call : calls)
    {
        SCOPED_TRACE(call);
        const size_t before = LogSize();
        EXPECT_FALSE(Run(call));
        ASSERT_FALSE(log.ErrorLines(before).empty());
        // A result of 0 means that the line begins with this prefix, so the error came from
        // running the chunk and not from a timer's callback.
        EXPECT_EQ(log.ErrorLines(before)[0].find("Lua do string error:"), 0u);
    }
    EXPECT_FALSE(Run("t = CreateTimer(1, fn); t.timeToFire = 'later'"));
}

// No time hangs the frame or fires more than once per update. Zero and
// negative times are due at once and read back as given; a time that is not a
// number never fires, and the script's fault is reported.
TEST_F(TimerLuaApiTest, ZeroNegativeAndNotANumberTimesFromScripts)
{
    struct Case
    {
        const char* script;   // builds t
        const char* readBack; // holds afterwards
        int firings;          // over five updates, cyclic
        const char* warning;
    };
    // Lua numbers are doubles but the timer keeps a float, so 1e300 becomes infinity: the negative
    // one is due at once, the positive one never. The NaN rows compare the value with itself,
    // since only NaN differs from itself.
    const std::vector<Case> cases = {
        {"t = CreateTimer(0, fn)", "t.timeToFire == 0", 5, nullptr},
        // Negative times are kept as given: due at once, read back unchanged.
        {"t = CreateTimer(-1, fn)", "t.timeToFire == -1", 5, nullptr},
        {"t = CreateEchoTimer(-0.5, fn)", "t.timeToFire == -0.5", 5, nullptr},
        {"t = CreateTimer(1, fn); t:SetTimeToFire(-2)", "t:GetTimeToFire() == -2", 5, nullptr},
        {"t = CreateTimer(1, fn); t.timeToFire = -0.25", "t.timeToFire == -0.25", 5, nullptr},
        {"t = CreateTimer(-1e300, fn)", "t.timeToFire == -math.huge", 5, nullptr},
        {"t = CreateTimer(0/0, fn)", "t.timeToFire ~= t.timeToFire", 0,
         "CreateTimer: the time to fire is not a number; the timer will not fire"},
        {"t = CreateTimer(1, fn); t.timeToFire = 0/0", "t.timeToFire ~= t.timeToFire", 0,
         "timeToFire: the time to fire is not a number; the timer will not fire"},
        {"t = CreateTimer(1e300, fn)", "t.timeToFire == math.huge", 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        ASSERT_TRUE(host->DoString("calls = {}"));
        // Marked before the script runs, because the warning is written while the time is being
        // set, not when the timer is updated.
        const size_t before = LogSize();
        ASSERT_TRUE(Run(std::string(c.script) + "; t.cyclic = true; t:AttachTo(parent)"));
        std::vector<std::string> lines;
        const std::vector<std::string> all = log.Lines();
        for (size_t i = before; i < all.size(); ++i)
            if (all[i].compare(0, 4, "INFO") != 0) // the log's own banner
                lines.push_back(all[i]);
        if (c.warning)
        {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], std::string("WARN : ") + c.warning);
        }
        else
            EXPECT_TRUE(lines.empty());

        // The frames mix zero, long and short steps. With a time of -1, the first update fires at
        // -1 and re-arms to -2, so the timer stays due and fires five times; the 10 s step adds no
        // extra firing.
        for (float dt : {0.0f, 10.0f, 0.0f, 0.5f, 0.01f})
            Frame(dt);
        EXPECT_TRUE(Check("#calls == " + std::to_string(c.firings)));
        // Checked after the firings, so it also shows that re-arming leaves the configured time
        // alone.
        EXPECT_TRUE(Check(c.readBack)) << c.readBack;
        EXPECT_EQ(parent->GetChildCount(), 1u);
        ASSERT_TRUE(host->DoString("t:Destroy()"));
        Frame(0.0f);
    }
}

} // namespace
