/*
 * Runs small Lua scripts through the script host and checks their results, the errors logged and
 * the height of the Lua stack afterwards. The fixture opens the host with the geometry functions
 * registered; tests run texts, files or global functions, read values back from Lua and compare
 * the error lines of the log. The rule behind the error tests is that a failing script is reported
 * to the log and its caller, while the state stays usable. The last test works without the fixture
 * and follows the reference count of an object handed to Lua.
 */
#include "framework/script/ScriptHost.h"
#include "foundation/FileSystem.h"
#include "foundation/LuaApi.h"
#include "foundation/Rect.h"
#include "framework/scene/ObjectLuaApi.h"
#include "framework/script/GeometryLuaApi.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLog.h"
#include "tests/support/ZipFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

class ScriptHostTest : public testing_support::ScriptFixture
{
protected:
    void SetUp() override { Open({RegisterGeometryLuaApi}); }

    // Evaluates a Lua expression by running it as a chunk with "return " in front, and gives its
    // truth value. An error marks the test as failed but does not end it.
    bool Boolean(const char* expression)
    {
        // Takes the result or the error text off the stack on return, so that calls in a loop do
        // not pile up values.
        wf::ScriptHost::StackGuard guard(L);
        const std::string chunk = std::string("return ") + expression;
        // A chunk that does not load is not run, because the condition stops at the first failure.
        // Either way the error text is on top of the stack.
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0)
            ADD_FAILURE() << lua_tostring(L, -1);
        return lua_toboolean(L, -1) != 0;
    }

    // Picks the error lines out of the log in order and cuts off the 7 characters of "ERROR: ", so
    // that tests compare the message alone.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (const std::string& line : log.Lines())
            if (line.compare(0, 7, "ERROR: ") == 0)
                errors.push_back(line.substr(7));
        return errors;
    }
};

TEST_F(ScriptHostTest, InstanceIsOneStateWithTheStandardLibraries)
{
    EXPECT_EQ(wf::ScriptHost::Instance(), host);
    EXPECT_TRUE(
        host->DoString("assert(string.format and table.insert and math.floor and io.open and os.time)"));
    EXPECT_TRUE(host->DoString("assert(debug.traceback and package.path and coroutine.create)"));
}

TEST_F(ScriptHostTest, DoStringReportsLoadAndRunErrorsAndStaysUsable)
{
    EXPECT_TRUE(host->DoString("x = 1 + 1"));
    EXPECT_FALSE(host->DoString("this is not lua"));
    EXPECT_FALSE(host->DoString("error('bad thing')"));
    EXPECT_TRUE(host->DoString("y = x * 10"));
    // x was 2 before the two failures and y is 2 * 10, so globals survive a failed script.
    EXPECT_EQ(Number("y"), 20);
    const std::string text = log.Text();
    // The cause on the same line, also for the caller.
    EXPECT_NE(text.find("ERROR: Lua do string error: [string \"error('bad thing')\"]:1: bad thing\n"),
              std::string::npos)
        << text;
    // Only the latest error is kept, without the prefix that the log line has.
    EXPECT_EQ(host->GetLastScriptError(), "[string \"error('bad thing')\"]:1: bad thing");
}

TEST_F(ScriptHostTest, DoFileRunsFromTheBaseFolderAndReportsAMissingFile)
{
    testing_support::TempFolder folder(true);
    folder.Write("s.lua", "loaded = 7 -- the last character matters\n");
    EXPECT_TRUE(host->DoFile("s.lua"));
    EXPECT_EQ(Number("loaded"), 7);
    EXPECT_FALSE(host->DoFile("missing.lua"));
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    // Found at position 0: the line has to begin with this text, while the path after it depends
    // on the temporary folder.
    EXPECT_EQ(errors[0].find("Lua do file error: cannot open "), 0u) << errors[0];
    EXPECT_NE(errors[0].find("missing.lua"), std::string::npos) << errors[0];
}

// With an archive mounted, scripts come out of it, each run whole: a script
// whose last byte is part of its last statement keeps it.
TEST_F(ScriptHostTest, DoFileFromAMountedArchiveRunsTheWholeEntry)
{
    testing_support::TempFolder folder(true);
    ph::FileSystem* fs = ph::FileSystem::Instance();
    // The first script has no newline at its end: with the last byte lost it would still run, but
    // set 4 instead of 42.
    ASSERT_TRUE(foundation_test::MakeZip(
        folder.File("pack.zip"), {{"scripts/s.lua", "packed = 42"}, {"broken.lua", "this is not lua"}}));
    ASSERT_TRUE(fs->MountArchive("pack.zip", "", false));
    EXPECT_TRUE(host->DoFile("scripts/s.lua"));
    EXPECT_EQ(Number("packed"), 42);
    EXPECT_FALSE(host->DoFile("missing.lua"));
    EXPECT_FALSE(host->DoFile("broken.lua"));
    const auto errors = Errors();
    ASSERT_FALSE(errors.empty());
    // The prefix speaks of a string, not a file, because an archive entry is run as text from
    // memory.
    EXPECT_EQ(errors.back().find("Lua do string error: "), 0u) << errors.back();
    // The file system is one shared instance, so an archive left mounted would serve files to
    // later tests.
    fs->UnmountArchive();
}

TEST_F(ScriptHostTest, CallFunctionOfAMissingGlobalLogsTwoLines)
{
    host->CallFunction("Nope");
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("attempt to call a nil value"), std::string::npos) << errors[0];
    // Lua's own message comes first and does not name the function here; the second line, from the
    // host, does.
    EXPECT_EQ(errors[1], "script call function Nope runtime error");
}

TEST_F(ScriptHostTest, AnErrorThatIsNoTextIsLoggedWithWhatItWas)
{
    // Covers values that error() accepts besides text. RaiseOwn can describe itself through
    // __tostring. RaiseBad raises a second error inside __tostring, which must not escape the
    // error handling: the log falls back to the bare type.
    ASSERT_TRUE(host->DoString("function RaiseTable() error({}) end\n"
                               "function RaiseNil() error(nil) end\n"
                               "function RaiseOwn() error(setmetatable({}, {__tostring = function() "
                               "return 'door jammed' end})) end\n"
                               "function RaiseBad() error(setmetatable({}, {__tostring = function() "
                               "error('worse') end})) end\n"
                               "function RaiseBool() error(false) end"));
    const int top = lua_gettop(L);
    for (const char* name : {"RaiseTable", "RaiseNil", "RaiseOwn", "RaiseBad", "RaiseBool"})
        host->CallFunction(name);
    // A script text logs one line with its prefix, while a function call logs two.
    EXPECT_FALSE(host->DoString("error({})"));
    EXPECT_EQ(lua_gettop(L), top);
    const std::vector<std::string> expected = {
        "(error object is a table value)",
        "script call function RaiseTable runtime error",
        "(error object is a nil value)",
        "script call function RaiseNil runtime error",
        "(error object is a table value: door jammed)",
        "script call function RaiseOwn runtime error",
        "(error object is a table value)",
        "script call function RaiseBad runtime error",
        "(error object is a boolean value)",
        "script call function RaiseBool runtime error",
        "Lua do string error: (error object is a table value)",
    };
    EXPECT_EQ(Errors(), expected);
    EXPECT_TRUE(host->DoString("assert(1 + 1 == 2)")) << "the state stays usable";
}

// A long error text is logged cut at 64 KB with its length, on the roads of
// the message handler and of script texts; the value the call fails with is
// the whole text.
TEST_F(ScriptHostTest, ALongErrorIsLoggedCutWithItsLength)
{
    // Level 0 keeps Lua from putting the script position in front, so the text is exactly 200000
    // bytes long.
    ASSERT_TRUE(host->DoString("function RaiseLong() error(string.rep('x', 200000), 0) end"));
    size_t raised = 0;
    // The callback runs while the error value is still on the stack, which is the place to measure
    // it before it is dropped.
    host->CallGlobalThen("RaiseLong",
                         [&](lua_State* L, int status)
                         {
                             EXPECT_NE(status, 0);
                             lua_tolstring(L, -1, &raised);
                         });
    EXPECT_EQ(raised, 200000u);
    // The edge of the limit: 65536 bytes go out whole, and one byte more is cut and gets the note
    // with the length.
    EXPECT_FALSE(host->DoString("error(string.rep('y', 65536), 0)"));
    EXPECT_FALSE(host->DoString("error(string.rep('z', 65537), 0)"));
    const std::string cut = "... (cut: the error text is ";
    const std::string text = log.Text();
    for (const std::string& line :
         {"ERROR: " + std::string(65536, 'x') + cut + "200000 bytes long)\n",
          "Lua do string error: " + std::string(65536, 'y') + "\n",
          "Lua do string error: " + std::string(65536, 'z') + cut + "65537 bytes long)\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line.substr(0, 40);
}

TEST_F(ScriptHostTest, CallsReachGlobalsWithArgumentsAndResults)
{
    ASSERT_TRUE(host->DoString("function Add(a, b) calls = (calls or 0) + 1 return a + b end "
                               "function Name() return 'n' end"));
    // Add raises its counter before a + b fails on nil, so this failed call counts as well and the
    // total below is 3.
    host->CallFunction("Add"); // no arguments: a runtime error, logged
    int sum = 0;
    EXPECT_TRUE(host->CallGlobalResult("Add", sum, 2, 40));
    EXPECT_EQ(sum, 42);
    EXPECT_TRUE(host->CallGlobal("Add", 1, 1));
    EXPECT_EQ(Number("calls"), 3);
    // Starts at 5 to show that a result of the wrong type leaves the caller's variable alone.
    int notANumber = 5;
    EXPECT_FALSE(host->CallGlobalResult("Name", notANumber));
    EXPECT_EQ(notANumber, 5);
    const auto errors = Errors();
    // Two lines come from the call without arguments and one from the failed conversion; the
    // successful calls add none.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[1], "script call function Add runtime error");
    EXPECT_EQ(errors[2], "script call function Name cast failed error");
}

TEST_F(ScriptHostTest, BadTargetsAreLoggedErrorsNeverAPanic)
{
    ASSERT_TRUE(
        host->DoString("notAFunction = 5 obj = { Greet = function(self, n) self.greeted = n end } num = 3"));
    EXPECT_FALSE(host->CallGlobal("notAFunction"));
    luabind::object globals = luabind::globals(L);
    // CallMethod returns a status with 0 for success, the reverse of the bool that CallGlobal
    // returns.
    EXPECT_EQ(host->CallMethod(globals["obj"], "Greet", 9), 0);
    EXPECT_EQ(Number("obj.greeted"), 9);
    EXPECT_NE(host->CallMethod(globals["obj"], "Missing"), 0);
    EXPECT_NE(host->CallMethod(globals["num"], "Greet"), 0);
    // A strict-globals guard that raises on unknown names is honoured inside the call.
    ASSERT_TRUE(
        host->DoString("setmetatable(_G, { __index = function(_, k) error('no global ' .. k) end })"));
    // Here the lookup of the name itself raises an error. It has to happen inside the protected
    // call, because Lua answers an unprotected error with its panic function, after which the
    // program ends.
    host->CallFunction("Undefined");
    // Taken off again, or each later look at an unknown global in this state would raise.
    ASSERT_TRUE(host->DoString("setmetatable(_G, nil)"));
    const std::string text = log.Text();
    EXPECT_NE(text.find("no global Undefined"), std::string::npos);
    EXPECT_NE(text.find("script call function Undefined runtime error"), std::string::npos);
    EXPECT_TRUE(host->DoString("assert(obj.greeted == 9)"));
}

TEST_F(ScriptHostTest, EveryErrorRoadRestoresTheStackTop)
{
    ASSERT_TRUE(
        host->DoString("function Fails() error('x') end function Returns() return 1, 2, 3 end v = 1"));
    EngineContext::logVerbosity = -1; // keep the thousands of lines out of the log
    const int top = lua_gettop(L);
    luabind::object number = luabind::globals(L)["v"];
    // Goes through failures of loading, running, finding and converting, and through calls whose
    // results nobody takes. Repeated 1000 times, a single slot lost on one of them grows into an
    // unmistakable difference.
    for (int i = 0; i < 1000; ++i)
    {
        host->DoString("error('x')");
        // Succeeds, but leaves three results that the host has to drop.
        host->DoString("return 1, 2, 3");
        host->DoString("syntax error here");
        host->CallFunction("Fails");
        host->CallFunction("Missing");
        host->CallGlobal("Returns");
        int r = 0;
        host->CallGlobalResult("Returns", r);
        host->CallGlobalResult("Fails", r);
        // The target is a number, so the method lookup fails before there is anything to call.
        host->CallMethod(number, "m");
        host->DoFile("no/such/file.lua");
    }
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(ScriptHostTest, TableToDWORD)
{
    struct Case
    {
        const char* value;
        // A double, as Lua's numbers are: 0xFFFFFFFF does not fit a signed 32-bit int.
        double expected;
    };
    // The bytes are alpha, red, green, blue from the top: 128, 16, 32, 48 give 0x80102030. A
    // missing or non-numeric alpha counts as 255, but a missing or non-numeric colour part, or a
    // value that is no table, gives 0xFFFFFFFF. Parts are not clamped: red 256 shifted by 16 bits
    // is 0x01000000 and lands in the alpha byte.
    const Case cases[] = {
        {"5", 0xFFFFFFFFu},
        {"'text'", 0xFFFFFFFFu},
        {"nil", 0xFFFFFFFFu},
        {"{r=1, g=2, b=3}", 0xFF010203u},
        {"{r=1, g=2}", 0xFFFFFFFFu},
        {"{r=1, g='x', b=3}", 0xFFFFFFFFu},
        {"{r=0, g=0, b=0, a=0}", 0},
        {"{r=256, g=0, b=0, a=0}", 0x01000000u},
        {"{r=16, g=32, b=48, a=128}", 0x80102030u},
        {"{r=1, g=2, b=3, a='half'}", 0xFF010203u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Number((std::string("TableToDWORD(") + c.value + ")").c_str()), c.expected) << c.value;
}

TEST_F(ScriptHostTest, TestPointInRectIncludesEveryEdge)
{
    // The arguments are x 10, y 20, width 30, height 40, so the far edges are 40 and 60. The list
    // has the four corners and one point on each edge.
    const char* inside[] = {"10, 20", "40, 20", "10, 60", "40, 60", "25, 20", "10, 45", "25, 60", "40, 45"};
    for (const char* p : inside)
        EXPECT_TRUE(Boolean((std::string("TestPointInRect(") + p + ", 10, 20, 30, 40)").c_str())) << p;
    // One point just beyond each side, 0.001 away.
    const char* outside[] = {"9.999, 30", "40.001, 30", "20, 19.999", "20, 60.001"};
    for (const char* p : outside)
        EXPECT_FALSE(Boolean((std::string("TestPointInRect(") + p + ", 10, 20, 30, 40)").c_str())) << p;
}

// Returns by value, so the script gets a temporary that no C++ variable keeps alive.
ph::Rect SampleRect()
{
    return ph::Rect(1, 2, 3, 4);
}

TEST_F(ScriptHostTest, PointAndRectValues)
{
    luabind::module(L)[luabind::def("SampleRect", &SampleRect)];
    EXPECT_TRUE(host->DoString("p = Point(3, 4) p.x = p.x + 1 assert(p.x == 4 and p.y == 4)"));
    // 1 + 3 = 4 and 2 + 4 = 6. r is a global on purpose: the next two scripts go on with it.
    EXPECT_TRUE(
        host->DoString("r = SampleRect() assert(r:minX() == 1 and r:minY() == 2)"
                       " assert(r:maxX() == 4 and r:maxY() == 6 and r:width() == 3 and r:height() == 4)"));
    // origin gives access to the rectangle's own point, not to a copy. The write moves the
    // rectangle and keeps its width: 5 + 3 = 8.
    EXPECT_TRUE(host->DoString("r.origin.x = 5 assert(r:minX() == 5 and r:maxX() == 8)"));
    // The size is a Point too, and the top is still 2, so the bottom becomes 2 + 20 = 22.
    EXPECT_TRUE(host->DoString("r.size = Point(10, 20) assert(r:width() == 10 and r:maxY() == 22)"));
    // The point belongs to a rectangle that nothing else refers to. While o is in use, the
    // collection must not take that rectangle away.
    EXPECT_TRUE(host->DoString("local o = SampleRect().origin collectgarbage() assert(o.y == 2)"));
    EXPECT_TRUE(Errors().empty()) << log.Text();
}

} // namespace

namespace
{

class Counted : public ph::RefCounter
{
public:
    ~Counted() override { ++destroyed; }
    static int destroyed;
};
int Counted::destroyed = 0;

// Lets the C++ side read the count of the object the script holds. It owns nothing and dangles
// once the object is destroyed.
Counted* lastMade = nullptr;
Counted* MakeCounted()
{
    lastMade = new Counted();
    return lastMade;
}

TEST(RefCounterScript, AddRefAutoreleaseAndRelease)
{
    wf::ScriptHost* host = wf::ScriptHost::Instance();
    lua_State* L = host->GetState();
    // Counted is bound below without methods of its own, so the AddRef, Autorelease and Release
    // the script calls come from the base class bound here.
    RegisterObjectLuaApi(L);
    luabind::module(
        L)[luabind::class_<Counted, ph::RefCounter>("Counted"), luabind::def("MakeCounted", &MakeCounted)];
    ASSERT_TRUE(host->DoString("c = MakeCounted() c:AddRef() c:AddRef()"));
    // The 1 from creation plus two AddRef calls: handing the pointer to Lua adds no reference.
    EXPECT_EQ(lastMade->GetRefCount(), 3);
    {
        ph::AutoreleasePool pool;
        ASSERT_TRUE(host->DoString("assert(c:Autorelease() == c) c:Release()"));
        // Release acts at once, 3 to 2, while Autorelease leaves its share to the pool, whose end
        // brings the count to 1.
        EXPECT_EQ(lastMade->GetRefCount(), 2);
    }
    EXPECT_EQ(lastMade->GetRefCount(), 1);
    // Release drops the last reference and destroys the object. Collecting the Lua value
    // afterwards must not destroy it a second time, so the counter has to read exactly 1.
    ASSERT_TRUE(host->DoString("c:Release() c = nil collectgarbage()"));
    EXPECT_EQ(Counted::destroyed, 1);
}

} // namespace
