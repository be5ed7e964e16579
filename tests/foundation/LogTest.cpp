/*
 * Checks the LOG macro and its Lua counterparts by writing lines and reading the log file back. It
 * covers the line format, the filtering by EngineContext::logVerbosity, the mapping of levels to
 * names and the fresh file at each start. The "[Log started]" line comes first in each file, so it
 * heads the expected lists.
 */
#include "foundation/Log.h"
#include "foundation/LogLuaApi.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

// Lua is a C library, so its functions need C linkage to be found by the linker.
extern "C"
{
#include <lauxlib.h>
#include <lualib.h>
}
#include <luabind/luabind.hpp>

#include <regex>

namespace
{

// The verbosity is global and some tests raise it, so it is set back to 0 before each one.
class Logging : public ::testing::Test
{
protected:
    void SetUp() override { EngineContext::logVerbosity = 0; }
    testing_support::TestLog log;
};

TEST_F(Logging, FirstLineIsLogStartedAtInfoWhateverTheVerbosity)
{
    LOG(0) << "boom " << 42;
    const auto raw = log.RawLines();
    ASSERT_EQ(raw.size(), 2u);
    EXPECT_TRUE(std::regex_match(raw[0], std::regex(R"(\d\d:\d\d:\d\d\.\d{3} INFO : \[Log started\])")))
        << raw[0];
    EXPECT_TRUE(std::regex_match(raw[1], std::regex(R"(\d\d:\d\d:\d\d\.\d{3} ERROR: boom 42)"))) << raw[1];
}

TEST_F(Logging, VerbosityDecidesWhetherALineIsBuiltAndLevelsMapToNames)
{
    // Counts how often the operands are evaluated: a hidden line must not run the code to its
    // right, so callers cannot rely on side effects there.
    int built = 0;
    auto count = [&built] { return ++built; };
    LOG(1) << "hidden " << count();
    EXPECT_EQ(built, 0);
    EngineContext::logVerbosity = 4;
    LOG(0) << "e";
    LOG(1) << "w";
    LOG(2) << "i";
    LOG(3) << "d";
    LOG(4) << "t " << count(); // built, then dropped by the library's default threshold
    EXPECT_EQ(built, 1);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"INFO : [Log started]", "ERROR: e", "WARN : w",
                                                     "INFO : i", "DEBUG: d"}));
}

// Without braces, a macro that expanded to a bare if would capture the else, and "else" would not
// be logged.
TEST_F(Logging, LogIsOneStatementInsideAnUnbracedIfElse)
{
    const bool never = EngineContext::logVerbosity > 100;
    if (never)
        LOG(0) << "then";
    else
        LOG(0) << "else";
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"INFO : [Log started]", "ERROR: else"}));
}

TEST_F(Logging, LibraryLevelsAreClamped)
{
    EXPECT_EQ(ph::LogLibraryLevel(0), 40000);
    EXPECT_EQ(ph::LogLibraryLevel(3), 10000);
    EXPECT_EQ(ph::LogLibraryLevel(4), 0);
    EXPECT_EQ(ph::LogLibraryLevel(-7), 40000);
    EXPECT_EQ(ph::LogLibraryLevel(99), 0);
}

TEST_F(Logging, ScriptFunctionsLogAndSetTheVerbosity)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luabind::open(L);
    RegisterLogLuaApi(L);
    EngineContext::logVerbosity = 4;
    // A negative level ends up as ERROR, while 99 leaves no line even at verbosity 4.
    ASSERT_EQ(luaL_dostring(L, "MLog(2, 'hello') MLog(3, 'dbg') MLog(-1, 'negative') MLog(99, 'big')"), 0);
    ASSERT_EQ(luaL_dostring(L, "MSetLogLevel(0) MLog(1, 'quiet') MLog(0, 'loud')"), 0);
    EXPECT_EQ(EngineContext::logVerbosity, 0);
    lua_close(L);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"INFO : [Log started]", "INFO : hello", "DEBUG: dbg",
                                                     "ERROR: negative", "ERROR: loud"}));
}

TEST_F(Logging, EachStartReplacesTheLogFile)
{
    {
        // The inner block closes the stream, so the old text is on disk before the first LOG
        // starts the file anew.
        std::ofstream old(log.Path());
        old << "a previous run\n";
    }
    LOG(0) << "new";
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"INFO : [Log started]", "ERROR: new"}));
}

} // namespace
