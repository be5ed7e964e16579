/*
 * Runs short Lua chunks against the cursor binding, then checks from C++ what they left behind:
 * pool entries, reference counts, log lines and recorded quads. The chunks assert inside Lua, so a
 * failed script assertion reaches the test as a false result of DoString. Cursors pass from script
 * to C++ through the global c; the tests that create one clear it and collect garbage before they
 * end, while the pool and the engine are still alive.
 */
#include "framework/ui/CursorLuaApi.h"
#include "foundation/LuaApi.h"
#include "framework/script/ScriptHost.h"
#include "framework/ui/Cursor.h"
#include "render/SpriteLuaApi.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/ScriptFixture.h"

#include <string>

namespace
{

// The engine stand-in outlives the pool: textures the pool lets go release
// themselves through it.
class CursorScripts : public ::testing::Test, public testing_support::ScriptState
{
protected:
    void SetUp() override { Open({RegisterSpriteLuaApi, RegisterCursorLuaApi}, 2); }

    // Gives the raw pointer behind a script global and takes no reference, so the result is usable
    // only while something else holds the cursor.
    wf::Cursor* Global(const char* name) const
    {
        return luabind::object_cast<wf::Cursor*>(luabind::globals(L)[name]);
    }

    int Count(const std::string& text) const
    {
        int n = 0;
        for (const std::string& line : log.Lines())
            n += line.find(text) != std::string::npos;
        return n;
    }

    // Members are destroyed in reverse order: the pool first, then the engine, then the log, which
    // therefore still exists while the pool lets its objects go.
    testing_support::TestLog log;
    rendertest::RecordingEngine engine;
    ph::AutoreleasePool pool;
};

TEST_F(CursorScripts, AnEmptyNameOrTextureNameGivesNilAndCreatesNothing)
{
    EXPECT_TRUE(host->DoString("assert(CreateCursorByTextureName('', 'cursors/hand') == nil)\n"
                               "assert(CreateCursorByTextureName('hand', '') == nil)\n"
                               "assert(CreateCursorByTextureName('', '') == nil)"));
    EXPECT_EQ(pool.GetCount(), 0u);
}

TEST_F(CursorScripts, AMissingTextureGivesANamedCursorThatDrawsNothing)
{
    ASSERT_TRUE(host->DoString("c = CreateCursorByTextureName('hand', 'cursors/hand')\n"
                               "assert(c ~= nil)\n"
                               "assert(c:GetName() == 'hand' and c.name == 'hand')\n"
                               "assert(c:GetAnimation() ~= nil)\n"
                               "assert(c:GetAngle() == 0)"));
    EXPECT_EQ(Count("Cursor hand: texture cursors/hand not found; the cursor draws nothing"), 1);
    wf::Cursor* cursor = Global("c");
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->GetName(), "hand");
    // The creation reference went to the pool: the pool's is the only one.
    EXPECT_EQ(pool.GetCount(), 1u);
    // The global c is still set here, so a count of 1 also shows that the script value adds no
    // reference of its own.
    EXPECT_EQ(cursor->GetRefCount(), 1);
    EXPECT_EQ(cursor->GetAnimation()->GetRefCount(), 1);
    wf::Cursor::Draw(wf::CursorSoftware, cursor, 10, 10);
    wf::Cursor::Draw(wf::CursorSystemWithBadge, cursor, 10, 10);
    EXPECT_TRUE(engine.quads.empty());
    host->DoString("c = nil collectgarbage()");
}

TEST_F(CursorScripts, AngleReadsAndWritesAndRefusesNaN)
{
    // In Lua 0/0 is NaN and 1/0 is infinity; one goes through the method and the other through the
    // property, hence the two log lines counted below. The values 1.5 and -0.25 are exact in a
    // float, so they still compare equal after the trip through it.
    ASSERT_TRUE(host->DoString("c = CreateCursorByTextureName('hand', 'cursors/hand')\n"
                               "c.angle = 1.5\n"
                               "assert(c:GetAngle() == 1.5)\n"
                               "c:SetAngle(-0.25)\n"
                               "assert(c.angle == -0.25)\n"
                               "c:SetAngle(0/0)\n"
                               "c.angle = 1/0\n"
                               "assert(c.angle == -0.25)"));
    EXPECT_EQ(Global("c")->GetAngle(), -0.25f);
    EXPECT_EQ(Count("Cursor hand: angle"), 2);
    host->DoString("c = nil collectgarbage()");
}

TEST_F(CursorScripts, NameIsReadOnlyAndScriptsCannotConstructCursors)
{
    ASSERT_TRUE(host->DoString("c = CreateCursorByTextureName('hand', 'cursors/hand')\n"
                               "local ok, e = pcall(function() c.name = 'arrow' end)\n"
                               "assert(not ok and string.find(e, 'read only'))\n"
                               "assert(c.name == 'hand')\n"
                               "assert(not pcall(function() return Cursor() end))"));
    EXPECT_EQ(Global("c")->GetName(), "hand");
    host->DoString("c = nil collectgarbage()");
}

TEST_F(CursorScripts, WrongArgumentsAreScriptErrors)
{
    // Covers a missing argument, a table in place of a string, and a string in place of a number;
    // the last must leave the angle at 0.
    EXPECT_TRUE(host->DoString("assert(not pcall(CreateCursorByTextureName, 'hand'))\n"
                               "assert(not pcall(CreateCursorByTextureName, {}, 'cursors/hand'))\n"
                               "c = CreateCursorByTextureName('hand', 'cursors/hand')\n"
                               "assert(not pcall(function() c:SetAngle('left') end))\n"
                               "assert(c.angle == 0)"));
    host->DoString("c = nil collectgarbage()");
}

} // namespace
