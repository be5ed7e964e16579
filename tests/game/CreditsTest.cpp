// FillCredits against script objects that record the calls they get.
#include "foundation/EngineContext.h"
#include "foundation/LuaApi.h"
#include "framework/scene/ObjectLuaApi.h"
#include "framework/script/ScriptHost.h"
#include "game/ScriptRegistrations.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{

// A script class whose methods note each call in the global `calls`; the
// variants below drop or break one method.
const char* const kRecorder =
    "calls = {}\n"
    "class 'CreditsRecorder'\n"
    "function CreditsRecorder:__init() end\n"
    "function CreditsRecorder:addImage(path) calls[#calls + 1] = 'image:' .. path end\n"
    "function CreditsRecorder:addSpace() calls[#calls + 1] = 'space' end\n"
    "function CreditsRecorder:addTitle(text) calls[#calls + 1] = 'title:' .. text end\n"
    "function CreditsRecorder:addHeading2(text)\n"
    "  calls[#calls + 1] = 'heading:' .. text\n"
    "end\n";

// Each test hands FillCredits a Lua value and compares the calls that value recorded, so the order
// of the credits is tested as well as their content.
class CreditsTest : public testing_support::ScriptFixture
{
protected:
    void SetUp() override
    {
        Open({RegisterObjectLuaApi, RegisterMorvexAppLuaApi}, 2);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the recorder class.
        ASSERT_TRUE(host->DoString(kRecorder));
    }

    // Runs FillCredits on the value of the expression; the calls it got.
    std::vector<std::string> Fill(const std::string& display, bool expected)
    {
        // The list is emptied in the same chunk, so a second Fill in one test starts from nothing.
        // The display is pasted in as Lua source, which is why a text argument brings its own
        // quotes. EXPECT is used because ASSERT cannot return from a function that yields a value.
        EXPECT_TRUE(host->DoString("calls = {}; answer = FillCredits(" + display + ")")) << display;
        EXPECT_EQ(luabind::object_cast<bool>(luabind::globals(L)["answer"]), expected) << display;
        std::vector<std::string> calls;
        luabind::object list = luabind::globals(L)["calls"];
        // Lua lists start at 1, and the first entry that is not a string, such as the nil past the
        // end, stops the copy.
        for (int i = 1; luabind::type(list[i]) == LUA_TSTRING; ++i)
            calls.push_back(luabind::object_cast<std::string>(list[i]));
        return calls;
    }
};

TEST_F(CreditsTest, TheDisplayGetsTheLogoEverySectionAndTheClosingLineInOrder)
{
    // Titles are compared word for word, but entries only by their number, so correcting a name
    // keeps this test passing while adding or removing one means changing the count here.
    const struct
    {
        const char* title;
        int entries;
    } sections[] = {
        {"Executive Producer", 1},
        {"Development Manager", 1},
        {"Game Design", 2},
        {"Additional Game Design", 1},
        {"Art Director", 1},
        {"Artists", 9},
        {"3D Modeling", 3},
        {"Animations", 3},
        {"Technical Director", 1},
        {"Programming", 4},
        {"Sound Design", 3},
        {"Storyline", 1},
        {"Editing", 1},
        {"QA Lead", 1},
        {"Quality Assurance", 5},
        {"Voice Artists", 5},
        {"Administrator", 1},
        {"Special Thanks", 6},
    };
    const std::vector<std::string> calls = Fill("CreditsRecorder()", true);

    size_t at = 0;
    // ASSERT leaves only the lambda, not the test, and at then stays put: a list cut short reports
    // every missing call instead of reading past its end.
    auto next = [&](const std::string& wanted)
    {
        ASSERT_LT(at, calls.size()) << "missing " << wanted;
        EXPECT_EQ(calls[at], wanted) << "call " << at;
        ++at;
    };
    auto nextHeading = [&]()
    {
        ASSERT_LT(at, calls.size());
        EXPECT_EQ(calls[at].compare(0, 8, "heading:"), 0) << calls[at];
        // The prefix "heading:" is 8 characters long, so a longer call carries some text.
        EXPECT_GT(calls[at].size(), 8u) << "an empty entry at call " << at;
        ++at;
    };
    next("image:data/textures/gui/main_menu_screen/logo.png");
    next("space");
    for (const auto& section : sections)
    {
        next(std::string("title:") + section.title);
        for (int i = 0; i < section.entries; ++i)
            nextHeading();
        next("space");
    }
    // The last section has already added its own space, so three stand in a row before the closing
    // line.
    next("space");
    next("space");
    nextHeading();
    // Catches extra calls after the closing line, which the steps above would not notice.
    EXPECT_EQ(at, calls.size());

    int images = 0, titles = 0, headings = 0, spaces = 0;
    for (const std::string& call : calls)
    {
        images += call.compare(0, 6, "image:") == 0;
        titles += call.compare(0, 6, "title:") == 0;
        headings += call.compare(0, 8, "heading:") == 0;
        spaces += call == "space";
    }
    EXPECT_EQ(images, 1);
    // One title for each of the 18 sections. The headings are their 49 entries plus the closing
    // line, and the spaces are 1 after the logo, 18 after sections and 2 before the closing line.
    EXPECT_EQ(titles, 18);
    EXPECT_EQ(headings, 50);
    EXPECT_EQ(spaces, 21);
    EXPECT_TRUE(log.ErrorLines().empty());
}

TEST_F(CreditsTest, AFailingMethodStopsTheFillingThere)
{
    // NoHeadings repeats the methods instead of deriving from CreditsRecorder, since it would
    // otherwise inherit addHeading2. BrokenTitles does derive, and replaces only addTitle.
    ASSERT_TRUE(host->DoString("class 'NoHeadings'\n"
                               "function NoHeadings:__init() end\n"
                               "function NoHeadings:addImage(path) calls[#calls + 1] = 'image:' .. path end\n"
                               "function NoHeadings:addSpace() calls[#calls + 1] = 'space' end\n"
                               "function NoHeadings:addTitle(text) calls[#calls + 1] = 'title:' .. text end\n"
                               "class 'BrokenTitles' (CreditsRecorder)\n"
                               "function BrokenTitles:__init() CreditsRecorder.__init(self) end\n"
                               "function BrokenTitles:addTitle(text)\n"
                               "  if #calls >= 8 then error('title shelf is full') end\n"
                               "  calls[#calls + 1] = 'title:' .. text\n"
                               "end\n"));
    // The first title is recorded, then its first entry needs the missing method, so the result is
    // false and the three earlier calls remain.
    EXPECT_EQ(Fill("NoHeadings()", false),
              (std::vector<std::string>{"image:data/textures/gui/main_menu_screen/logo.png", "space",
                                        "title:Executive Producer"}));
    EXPECT_FALSE(log.ErrorLines().empty());

    const size_t before = log.Lines().size();
    const std::vector<std::string> calls = Fill("BrokenTitles()", false);
    ASSERT_FALSE(calls.empty());
    // Added before the failure, and nothing after it.
    EXPECT_EQ(calls.back(), "space");
    // Logo and space make 2 calls, and the first two sections add 3 each (title, one entry,
    // space), which makes 8. The third title then finds the limit reached and raises its error.
    EXPECT_EQ(calls.size(), 8u);
    bool logged = false;
    for (const std::string& line : log.ErrorLines(before))
        logged = logged || line.find("title shelf is full") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(CreditsTest, OnlyObjectsAreFilled)
{
    // A table that has every method still gets no call, like nil, a number or a text.
    ASSERT_TRUE(host->DoString("plain = {}\n"
                               "for _, m in ipairs({'addImage', 'addSpace', 'addTitle', 'addHeading2'}) do\n"
                               "  plain[m] = function() calls[#calls + 1] = m end\n"
                               "end\n"));
    // The functions in plain do work and would record their names, so an empty list shows that the
    // table was turned away before any of them was called.
    for (const char* value : {"plain", "nil", "42", "'credits'"})
        EXPECT_TRUE(Fill(value, false).empty()) << value;
    // A value of the wrong kind is refused with false alone, whereas a failing method also leaves
    // an error line.
    EXPECT_TRUE(log.ErrorLines().empty());
}

} // namespace
