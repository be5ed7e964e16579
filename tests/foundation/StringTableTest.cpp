/*
 * Writes small string table files into a temporary folder, loads them and checks both the values
 * read back and the lines logged. The parser cases go through Lookup, which builds a fresh
 * engStringTable from one text for one name. The later cases use the StringTableManager singleton,
 * directly or through Lua, where a default table and named tables follow different rules for
 * built-in texts and missing keys. That singleton keeps its tables from one case to the next, so
 * cases that depend on its state set the default table themselves.
 */
#include "foundation/StringTable.h"
#include "foundation/DamagedFiles.h"
#include "foundation/FileSystem.h"
#include "foundation/LuaApi.h"
#include "foundation/StringTableLuaApi.h"
#include "foundation/StringTableManager.h"
#include "tests/foundation/FoundationTestSupport.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

extern "C"
{
#include <lauxlib.h>
#include <lualib.h>
}

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using foundation_test::TempFolder;
using foundation_test::WriteFile;

class StringTables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineContext::logVerbosity = 0;
        // Names such as "table.txt" are resolved against this folder. The file system is a
        // singleton, so TearDown has to clear the path again or later tests would look in a folder
        // that belonged to this case.
        ph::FileSystem::Instance()->SetBasePath(dir.Path());
    }
    void TearDown() override { ph::FileSystem::Instance()->SetBasePath(""); }

    // The value of name in a table read from the given file text, or "<none>".
    std::string Lookup(const std::string& text, const std::string& name)
    {
        WriteFile(dir / "table.txt", text);
        engStringTable table("table.txt");
        // Null and "" must stay distinct: null means the name is absent, while EMPTY has a real
        // value of no characters. Returning std::string copies the text before the local table is
        // destroyed.
        const char* value = table.GetString(name);
        return value ? value : "<none>";
    }

    std::vector<std::string> LoggedLines() const { return foundation_test::LinesAfterStart(log); }

    testing_support::TestLog log;
    TempFolder dir;
};

const std::string H = "[ENGSTRINGTABLE]\n";

TEST_F(StringTables, EntriesCommentsAndEscapes)
{
    // JOIN shows that a line break inside quotes shrinks, with the blanks around it, to one space;
    // CRLF shows the same for a CR LF pair. An escape without a meaning of its own, \q, yields the
    // bare character. The last entry ends at the end of the text, without a line break.
    const std::string text = H + "A = \"x\"\n; a comment with = and \"quotes\"\nB=\"y\"\n"
                                 "JOIN = \"one   \n     two\"\n"
                                 "ESC = \"line\\nbreak \\\"quoted\\\" back\\\\slash \\q\"\n"
                                 "\tCRLF\t=\t\"a\r\n  b\"\r\n"
                                 "DUP = \"first\"\nDUP = \"second\"\n"
                                 "EMPTY = \"\"\r; lines ended by CR alone\rCR = \"cr\"";
    EXPECT_EQ(Lookup(text, "A"), "x");
    EXPECT_EQ(Lookup(text, "B"), "y");
    EXPECT_EQ(Lookup(text, "JOIN"), "one two");
    EXPECT_EQ(Lookup(text, "ESC"), "line\nbreak \"quoted\" back\\slash q");
    EXPECT_EQ(Lookup(text, "CRLF"), "a b");
    EXPECT_EQ(Lookup(text, "DUP"), "second");
    EXPECT_EQ(Lookup(text, "EMPTY"), "");
    EXPECT_EQ(Lookup(text, "CR"), "cr");
    EXPECT_EQ(Lookup(text, "a"), "<none>"); // names compare exactly
    EXPECT_TRUE(LoggedLines().empty());
}

TEST_F(StringTables, MalformedFilesKeepWhatCameBeforeTheFault)
{
    struct Case
    {
        std::string text;
        const char* name;
        const char* value;
        bool malformed;
    };
    // Running out of text is not always a fault: an open quote, a trailing backslash or a lone
    // name at the end is accepted silently, with the backslash and the lone name dropped. "A ="
    // with nothing after it is malformed. After a fault reading stops, so in the third case C is
    // never reached although its own line is well formed.
    const Case cases[] = {
        {"[ENGSTRINGTABLE]", "A", "<none>", false},
        {"[ENGSTRINGTABLE]\nA = \"x\"\nB \"y\"\nC = \"z\"", "A", "x", true},
        {"[ENGSTRINGTABLE]\nA = \"x\"\nB = y\"\nC = \"z\"", "C", "<none>", true},
        {"[ENGSTRINGTABLE]\nA = \"unterminated", "A", "unterminated", false},
        {"[ENGSTRINGTABLE]\nA = \"trailing\\", "A", "trailing", false},
        {"[ENGSTRINGTABLE]\nA = \"x\"\nNAMEATEND", "A", "x", false},
        {"[ENGSTRINGTABLE]\n; comment to the end", "A", "<none>", false},
        {"[ENGSTRINGTABLE]\nA =", "A", "<none>", true},
        {"[ENGSTRINGTABL]\nA = \"x\"", "A", "<none>", true},
        {"[ENG", "A", "<none>", true},
        {"", "A", "<none>", true},
    };
    const std::string formatLine = "ERROR: String table table.txt has incorrect format.";
    auto formatLines = [&]
    {
        const std::vector<std::string> lines = log.Lines();
        return std::count(lines.begin(), lines.end(), formatLine);
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The log gathers lines over all the cases, so each one compares the count before and
        // after its own lookup.
        const auto before = formatLines();
        EXPECT_EQ(Lookup(c.text, c.name), c.value);
        EXPECT_EQ(formatLines(), before + (c.malformed ? 1 : 0));
    }
}

TEST_F(StringTables, LongNamesAndValuesAreCut)
{
    const std::string name(100, 'n');
    const std::string value(9000, 'v');
    const std::string text = H + name + " = \"" + value + "\"\nNEXT = \"ok\"";
    // A name keeps its first 63 characters and a value its first 8191. The surplus is still
    // consumed, which is why NEXT, right after the cut value, reads correctly.
    EXPECT_EQ(Lookup(text, name.substr(0, 63)), std::string(8191, 'v'));
    EXPECT_EQ(Lookup(text, "NEXT"), "ok");
}

TEST_F(StringTables, DefaultTableHasTheBuiltInsAndMarksMissingKeys)
{
    WriteFile(dir / "en.txt", H + "WARNING = \"file warning\"\nHELLO = \"Hello\"\n");
    StringTableManager& tables = StringTableManager::Instance();
    // Before any file: only the built-ins. An earlier case of the process may
    // have set a table, so the manager goes back to a table of no file (a
    // script's empty name is reported as not found).
    const std::vector<std::string> before = LoggedLines();
    tables.SetStringTable("");
    EXPECT_EQ(tables.GetLocalizedString("WARNING"), "Warning!");
    const std::vector<std::string> after = LoggedLines();
    // Compares only the lines added since before was taken; std::min keeps the start iterator
    // inside the vector should the second list be shorter.
    EXPECT_EQ(std::vector<std::string>(after.begin() + std::min(before.size(), after.size()), after.end()),
              (std::vector<std::string>{"ERROR: file not found "}));
    EXPECT_EQ(tables.GetLocalizedString("HELLO"), "$HELLO");

    tables.SetStringTable("en.txt");
    EXPECT_EQ(tables.GetLocalizedString("HELLO"), "Hello");
    // In the default table a built-in text wins over the file: en.txt defines WARNING as "file
    // warning", yet the built-in is returned.
    EXPECT_EQ(tables.GetLocalizedString("WARNING"), "Warning!");
    EXPECT_EQ(tables.GetLocalizedString("NO_SOUND_CARD"),
              "Sound card not detected. The game will continue without audio.");
    EXPECT_EQ(tables.GetLocalizedString("FORCING_FULLSCREEN"),
              "Your screen resolution is not supported for windowed game mode.\n"
              "Game will be automatically switched to full screen.");
    EXPECT_EQ(
        tables.GetLocalizedString("CANNOT_SWITCH_WINDOWED"),
        "The game cannot be switched to windowed mode\nbecause your screen resolution is not supported.");
    EXPECT_EQ(tables.GetLocalizedString("MISSING"), "$MISSING");

    // The same file as a named table gives its own WARNING. A missing key there is marked with
    // table and key, while an unknown table is marked with the table name alone.
    tables.SetNamedStringTable("en.txt", "menu");
    EXPECT_EQ(tables.GetLocalizedStringFromTable("WARNING", "menu"), "file warning");
    EXPECT_EQ(tables.GetLocalizedStringFromTable("MISSING", "menu"), "|menu|$MISSING");
    EXPECT_EQ(tables.GetLocalizedStringFromTable("HELLO", "other"), "$|other|");

    // A bad file leaves only the built-ins in the default table.
    WriteFile(dir / "bad.txt", "short");
    // Loading replaces the default table even when the file is bad, so HELLO from en.txt is gone.
    tables.SetStringTable("bad.txt");
    EXPECT_EQ(tables.GetLocalizedString("HELLO"), "$HELLO");
    EXPECT_EQ(tables.GetLocalizedString("WARNING"), "Warning!");
}

TEST_F(StringTables, AMissingTableIsADamagedFileNamedInOneErrorLine)
{
    // Clears earlier records so that the notice taken below can only come from the two loads in
    // this case.
    ph::ForgetDamagedFiles();
    const std::vector<std::string> before = LoggedLines();
    StringTableManager::Instance().SetStringTable("strings/gone.txt");
    StringTableManager::Instance().SetNamedStringTable("strings/other.txt", "menu");
    const std::vector<std::string> after = LoggedLines();
    EXPECT_EQ(std::vector<std::string>(after.begin() + std::min(before.size(), after.size()), after.end()),
              (std::vector<std::string>{
                  "ERROR: file not found strings/gone.txt",
                  "ERROR: String table strings/gone.txt cannot be read: the file is missing",
                  "ERROR: file not found strings/other.txt",
                  "ERROR: String table strings/other.txt cannot be read: the file is missing"}));
    EXPECT_TRUE(ph::TakeDamagedFileNotice());
    ph::ForgetDamagedFiles();
    // Leaves the shared manager with a default table of no file for whichever case runs next.
    StringTableManager::Instance().SetStringTable("");
}

TEST_F(StringTables, ScriptFunctions)
{
    WriteFile(dir / "en.txt", H + "HELLO = \"Hello\"\n");
    WriteFile(dir / "menu.txt", H + "PLAY = \"Play\"\n");
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // luabind has to be opened on the state before any functions are registered with it.
    luabind::open(L);
    RegisterStringTableLuaApi(L);
    const char* script =
        "SetStringTable('en.txt')\n"
        "SetNamedStringTable('menu.txt', 'menu')\n"
        "return GetLocalizedString('HELLO') .. ',' .. GetLocalizedString('PLAY', 'menu') .. ','"
        " .. GetLocalizedString('PLAY') .. ',' .. GetLocalizedString('X', 'nomenu')";
    ASSERT_EQ(luaL_dostring(L, script), 0) << lua_tostring(L, -1);
    // PLAY exists only in the menu table, so asking without a table name gives "$PLAY". The string
    // belongs to the Lua state and must be read before lua_close.
    EXPECT_STREQ(lua_tostring(L, -1), "Hello,Play,$PLAY,$|nomenu|");
    lua_close(L);
}

} // namespace
