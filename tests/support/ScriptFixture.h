#pragma once
// Test helper: the framework's one script state as the script interface tests
// drive it. `ScriptState` opens it with the registrations a test needs and
// runs text and expressions on it; `ScriptFixture` is a test fixture with a log
// of its own, a pool for the test's objects and that state. The state itself
// goes after every case (tests/support/FreshFrameworkState.cpp).
#include "foundation/AutoreleasePool.h"
#include "foundation/EngineContext.h"
#include "framework/script/ScriptHost.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>
#include <luabind/luabind.hpp>

#include <initializer_list>
#include <string>

namespace testing_support
{

class ScriptState
{
public:
    using Registration = void (*)(lua_State*);

    // The host's state, the log at `verbosity`, the registrations made in order.
    void Open(std::initializer_list<Registration> registrations, int verbosity = 4)
    {
        EngineContext::logVerbosity = verbosity;
        host = wf::ScriptHost::Instance();
        L = host->GetState();
        for (Registration registration : registrations)
            registration(L);
    }

    // Runs the text the way a frame runs it: inside a pool of its own. A
    // failure is logged by the host and answers false.
    bool Run(const std::string& text)
    {
        ph::AutoreleasePool framePool;
        return host->DoString(text);
    }

    // Runs text that must work, as Run does: a failure fails the test, and so
    // does an error line the text adds to `errorLog` when there is one.
    void Require(const std::string& text)
    {
        const size_t before = errorLog ? errorLog->ErrorLines().size() : 0;
        EXPECT_TRUE(Run(text)) << text;
        if (errorLog)
        {
            EXPECT_EQ(errorLog->ErrorLines().size(), before) << text << "\n" << errorLog->Text();
        }
    }

    // The value of the expression as tostring gives it ("nil" for nil), or
    // "(error) " and the message when it fails.
    std::string Text(const std::string& expression)
    {
        wf::ScriptHost::StackGuard guard(L);
        if (!Evaluate("tostring(" + expression + ")"))
            return std::string("(error) ") + lua_tostring(L, -1);
        return lua_tostring(L, -1);
    }

    // Whether the expression is true; an error fails the test.
    bool Check(const std::string& expression)
    {
        wf::ScriptHost::StackGuard guard(L);
        if (!Evaluate(expression))
        {
            ADD_FAILURE() << expression << ": " << lua_tostring(L, -1);
            return false;
        }
        return lua_toboolean(L, -1) != 0;
    }

    // The expression as a number; an error fails the test.
    double Number(const std::string& expression)
    {
        wf::ScriptHost::StackGuard guard(L);
        if (!Evaluate(expression))
        {
            ADD_FAILURE() << expression << ": " << lua_tostring(L, -1);
            return 0;
        }
        return lua_tonumber(L, -1);
    }

    luabind::object Global(const char* name) const { return luabind::globals(L)[name]; }

    wf::ScriptHost* host = nullptr;
    lua_State* L = nullptr;
    // The log whose error lines Require counts; none: only the answer counts.
    const TestLog* errorLog = nullptr;

private:
    // Pushes the value of the expression, or the error message; whether it worked.
    bool Evaluate(const std::string& expression)
    {
        const std::string chunk = "return " + expression;
        return luaL_loadstring(L, chunk.c_str()) == 0 && lua_pcall(L, 0, 1, 0) == 0;
    }
};

class ScriptFixture : public ::testing::Test, public ScriptState
{
public:
    using ScriptState::Run; // not the Test's own

    TestLog log;
    ph::AutoreleasePool pool;
};

} // namespace testing_support
