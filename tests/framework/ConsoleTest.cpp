// The debug console: its lines and the log messages it mirrors, the input
// line's keys, commands through the built-in script table, the drawing, and
// the nested frame loop that blocks a script until "y" is typed.
#include "framework/ui/Console.h"

#include "foundation/AutoreleasePool.h"
#include "framework/scene/ElementLuaApi.h"
#include "framework/scene/ObjectLuaApi.h"
#include "framework/script/DebugLogLuaApi.h"
#include "framework/script/ScriptHost.h"
#include "framework/shell/InputEvent.h"
#include "framework/shell/RunLoop.h"
#include "framework/ui/ConsoleLuaApi.h"
#include "platform/win32/Win32Clipboard.h"
#include "tests/framework/GUIControlTestSupport.h"
#include "tests/support/EngineTestSupport.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/TestLog.h"

#include <log4cplus/logger.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using wf::Console;
using wf::InputEvent;

namespace
{

// Copies the lines, newest first, so a test can compare them while the console goes on changing
// its own list.
std::vector<std::string> Lines(const Console* console)
{
    return std::vector<std::string>(console->GetLines().begin(), console->GetLines().end());
}

// Builds a key-down event. With the default character of 0 the event carries a key alone, and 0 is
// one of the characters the console refuses to type.
InputEvent Key(int key, int chr = 0, int flags = 0)
{
    return InputEvent(ph::Vector<float>(0, 0), 0, wf::InputEventType::KeyDown, key, chr, flags);
}

// Types the text as key-downs, each letter with its character.
void Type(Console* console, const std::string& text)
{
    for (char c : text)
    {
        // Windows key codes for letters equal the upper-case ASCII codes, so 'a' is sent as key 65
        // with character 'a'. Other characters use their own code as the key. Avoid '&' and '(' in
        // such texts: their codes 38 and 40 are the keys these tests use for Up and Down. The cast
        // keeps characters above 127 from turning negative.
        InputEvent e = Key(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c, static_cast<unsigned char>(c));
        console->HandleKeyDown(&e);
    }
}

// Returns the console's answer: true means it consumed the key, false that the event goes on along
// the chain, which can happen even when the console has acted on it.
bool Press(Console* console, int key, int flags = 0)
{
    InputEvent e = Key(key, 0, flags);
    return console->HandleKeyDown(&e);
}

// A script global as text ("nil" when it is none).
std::string GlobalText(const char* name)
{
    lua_State* L = wf::ScriptHost::Instance()->GetState();
    lua_getglobal(L, name);
    // Lua turns a number into text here but answers null for nil, tables and functions, which then
    // read as "nil". The text belongs to Lua, so it is copied into the string before the pop lets
    // go of the value.
    const char* text = lua_tostring(L, -1);
    std::string value = text ? text : "nil";
    lua_pop(L, 1);
    return value;
}

// The element classes and the console's interface; the application is a
// script table that counts the exits.
bool RegisterConsoleScripts()
{
    wf::ScriptHost* host = wf::ScriptHost::Instance();
    lua_State* L = host->GetState();
    RegisterObjectLuaApi(L);
    RegisterCompositeObjectLuaApi(L);
    RegisterElementLuaApi(L);
    RegisterConsoleLuaApi(L);
    RegisterDebugLogLuaApi(L);
    return host->DoString("exits = 0\n"
                          "local app = { PerformExit = function(self) exits = exits + 1 end }\n"
                          "function GetApplication() return app end");
}

void PutOnClipboard(const std::string& text)
{
    // Clipboard data must lie in movable global memory, and CF_TEXT ends at a zero byte, hence the
    // one extra byte.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // From a successful call on, the system owns the block, so it is not freed here.
    // EmptyClipboard has to come first because it makes the caller the clipboard's owner.
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

class ConsoleScriptTest : public testing_support::ScriptFixture
{
protected:
    void SetUp() override
    {
        Open({}, 2);
        ASSERT_TRUE(RegisterConsoleScripts());
        console = Console::Instance();
    }

    // Sets the whole line at once and presses Enter, so the text does not pass the rule for typed
    // characters. The line is cleared even though the key is reported as not consumed.
    void Enter(const std::string& line)
    {
        console->SetInputLine(line);
        EXPECT_FALSE(Press(console, 13)) << "Enter goes on along the chain";
        EXPECT_EQ(console->GetInputLine(), "");
    }

    Console* console = nullptr;
};

// The checks at the top expect a console that nobody has used yet: lines left over from earlier
// use, or an earlier Go, would make them fail.
TEST(ConsoleTest, StartsHiddenPausedInFrontAndOnce)
{
    Console* console = Console::Instance();
    EXPECT_EQ(Console::Instance(), console);
    EXPECT_EQ(console->GetName(), "MainConsole");
    EXPECT_EQ(console->GetZ(), 1000);
    EXPECT_TRUE(console->IsPaused());
    EXPECT_FALSE(console->IsVisible());
    EXPECT_FALSE(console->IsBlocked());
    EXPECT_TRUE(console->GetLines().empty());
    EXPECT_FALSE(console->HitTest(ph::Vector<float>(5, 5))) << "the mouse passes through";
    EXPECT_TRUE(console->AcceptsKeyFocus());
    InputEvent up(ph::Vector<float>(0, 0), 0, wf::InputEventType::KeyUp, 65, 'a', 0);
    EXPECT_FALSE(console->HandleKeyUp(&up));

    console->SetInputLine("typed");
    console->Go();
    EXPECT_FALSE(console->IsPaused());
    EXPECT_EQ(console->GetInputLine(), "") << "waking the console clears its line";
    console->SetInputLine("typed");
    console->Go();
    EXPECT_EQ(console->GetInputLine(), "typed") << "only a paused console clears it";

    // A parent that adds and drops it never takes the last reference.
    {
        // The inner pool ends with the block, so references handed to it are released before the
        // count is read. The remaining 1 is the reference that keeps the single console alive.
        ph::AutoreleasePool pool;
        ph::Pointer<wf::CompositeObject> parent(new wf::CompositeObject(), ph::Adopt);
        parent->Add(console);
        parent->DetachAllChildren();
    }
    EXPECT_EQ(console->GetRefCount(), 1);
}

TEST(ConsoleTest, LinesNewestFirstCappedAndSplitAtLineBreaks)
{
    Console* console = Console::Instance();
    for (int i = 1; i <= 30; ++i)
        console->AddLines("line " + std::to_string(i));
    std::vector<std::string> lines = Lines(console);
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines.front(), "line 30");
    EXPECT_EQ(lines.back(), "line 6");

    // The pieces are added in reading order, so the last one is the newest and comes first in the
    // list. In the next call the trailing break produces an empty last piece, which counts as a
    // line.
    console->AddLines("a\nb");
    lines = Lines(console);
    EXPECT_EQ(lines[0], "b");
    EXPECT_EQ(lines[1], "a");
    console->AddLines("c\n");
    lines = Lines(console);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "c");

    // A flood keeps the newest pieces only; a huge line is cut.
    std::string flood;
    for (int i = 0; i < 100000; ++i)
        flood += std::to_string(i) + "\n";
    // The text ends in a break followed by 5000 x's, so the x's are the last piece, cut to the
    // maximum length. That leaves 24 places for numbers, from 99999 down to 99976.
    console->AddLines(flood + std::string(5000, 'x'));
    lines = Lines(console);
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], std::string(Console::kMaxLineLength, 'x'));
    EXPECT_EQ(lines[1], "99999");
    EXPECT_EQ(lines[24], "99976");
}

TEST(ConsoleTest, LogMessagesArriveWithoutTheLayout)
{
    testing_support::TestLog log;
    EngineContext::logVerbosity = 4;
    Console* console = Console::Instance();
    LOG(0) << "first\nsecond";
    LOG(2) << "third";
    const std::vector<std::string> lines = Lines(console);
    // An assertion that stops the test, since the checks below index the first three lines.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "third");
    EXPECT_EQ(lines[1], "second");
    EXPECT_EQ(lines[2], "first");
    EXPECT_EQ(lines.back(), "[Log started]") << "the console was there before the first line";
    EXPECT_EQ(log.CountLinesWith("third"), 1u) << "the log file still gets every line";
    // The console receives log messages through an appender with this name on the root logger. The
    // exit test below looks the name up again to see that it has been removed.
    EXPECT_TRUE(log4cplus::Logger::getRoot().getAppender("consoleLogger"));
}

// At exit the console dies before handlers registered ahead of it run: a line
// logged by one of them must not reach it, and nobody gets the dead console.
void LogAfterTheConsole()
{
    LOG(0) << "logged after the console";
    // The lookup returns an empty pointer once no appender of that name is attached. The message
    // for the death test is printed only if this holds and Instance answers null as well.
    const bool detached = !log4cplus::Logger::getRoot().getAppender("consoleLogger");
    if (detached && Console::Instance() == nullptr)
        std::fprintf(stderr, "late line handled\n");
    // The parent process matches the expected text against stderr, so the text has to be written
    // out before the process is gone.
    std::fflush(stderr);
}

TEST(ConsoleDeathTest, TheAppenderLeavesWithTheConsoleAtExit)
{
    // This style starts the test program afresh for the child, which therefore builds its own log
    // and console in the order given below and inherits no console from the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The order inside the block matters. Exit handlers run in reverse order of registration, so
    // registering the function before the first call of Instance makes it run after the console's
    // destruction. The other way round it would meet a live console and print nothing, and the
    // expected text would be missing.
    EXPECT_EXIT(
        {
            testing_support::TestLog log;
            EngineContext::logVerbosity = 2;
            LOG(2) << "logging is up";
            std::atexit(&LogAfterTheConsole);
            Console::Instance()->AddLines("alive");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "late line handled");
}

TEST(ConsoleTest, EditingKeysAndTheCharacterRule)
{
    Console* console = Console::Instance();
    Type(console, "ab} 1");
    EXPECT_EQ(console->GetInputLine(), "ab} 1");

    // Refused characters answer false and type nothing.
    for (int c : {int('`'), int('~'), 31, 127, 0, 200})
    {
        // The key stays 65 throughout, so each refusal can come from the character alone: the two
        // console keys, a control code, delete, none, and a code beyond ASCII.
        InputEvent e = Key(65, c);
        EXPECT_FALSE(console->HandleKeyDown(&e)) << c;
    }
    EXPECT_EQ(console->GetInputLine(), "ab} 1");

    EXPECT_FALSE(Press(console, 8)) << "Backspace acts and goes on along the chain";
    EXPECT_EQ(console->GetInputLine(), "ab} ");
    console->SetInputLine("");
    EXPECT_FALSE(Press(console, 8));
    EXPECT_EQ(console->GetInputLine(), "");

    // V without Ctrl is a letter; with it, a paste of the text as it is.
    InputEvent v = Key(86, 'v');
    EXPECT_TRUE(console->HandleKeyDown(&v));
    EXPECT_EQ(console->GetInputLine(), "v");
    // The pasted text holds '~', '`' and a tab, which could not be typed. A paste skips the
    // character rule and is appended to what already stands in the line.
    PutOnClipboard("x ~`\t y");
    EXPECT_TRUE(Press(console, 86, wf::InputEventFlag::Ctrl));
    EXPECT_EQ(console->GetInputLine(), "vx ~`\t y");
}

TEST(ConsoleTest, TabCompletesFromTheRegisteredNamesInOrder)
{
    Console* console = Console::Instance();
    for (const char* name : {"collectGarbage", "col", "exit", "collectGarbage"})
        console->RegisterCommand(name);
    // A name registered twice keeps its first place. The order matters because completion takes
    // the first name that fits.
    EXPECT_EQ(console->GetCommandNames(), (std::vector<ph::string>{"collectGarbage", "col", "exit"}));

    EXPECT_TRUE(Press(console, 9));
    EXPECT_EQ(console->GetInputLine(), "") << "an empty line stays empty";
    console->SetInputLine("col");
    // "col" is itself a registered name, yet the line becomes "collectGarbage ", because that name
    // was registered earlier and starts with the same letters. An exact match gets no preference.
    // The added space lets the user go on with the arguments.
    EXPECT_TRUE(Press(console, 9));
    EXPECT_EQ(console->GetInputLine(), "collectGarbage ");
    console->SetInputLine("ex");
    console->CompleteCommand();
    EXPECT_EQ(console->GetInputLine(), "exit ");
    console->SetInputLine("zz");
    console->CompleteCommand();
    EXPECT_EQ(console->GetInputLine(), "zz");
}

TEST(ConsoleTest, TrimSpacesTakesSpacesOnly)
{
    EXPECT_EQ(wf::TrimSpaces("  exit  "), "exit");
    EXPECT_EQ(wf::TrimSpaces("    "), "");
    EXPECT_EQ(wf::TrimSpaces(" a b "), "a b");
    EXPECT_EQ(wf::TrimSpaces("\ta\t"), "\ta\t");
}

TEST_F(ConsoleScriptTest, CommandsRunThroughTheScriptTableAndPrintTheirAnswer)
{
    EXPECT_EQ(console->GetCommandNames(),
              (std::vector<ph::string>{"exit", "collectGarbage", "dropTextureCache"}));
    // The spaces around the command are cut before the lookup, otherwise the name would not be
    // found.
    Enter("  exit  ");
    EXPECT_EQ(GlobalText("exits"), "1");
    EXPECT_EQ(Lines(console).front(), "exiting.");
    Enter("foo bar");
    EXPECT_EQ(Lines(console).front(), "Command not found: 'foo bar'") << "the command itself is not echoed";
    // The first word selects the command and the rest are arguments, so the extra word does no
    // harm here. An unknown command, in contrast, is reported with its whole line.
    Enter("collectGarbage now");
    EXPECT_EQ(Lines(console).front(), "calling garbage collector");

    // A handler that answers nothing prints nothing.
    ASSERT_TRUE(host->DoString("ConsoleCommands['quiet'] = function(params) seen = params[2] end"));
    // Comparing sizes works while the list is below its limit of 25; at the limit a new line would
    // push out an old one and the size would not change.
    const size_t before = console->GetLines().size();
    Enter("quiet 42");
    // Lua tables count from 1 and the command name comes first, so params[2] is the first
    // argument.
    EXPECT_EQ(GlobalText("seen"), "42");
    EXPECT_EQ(console->GetLines().size(), before);

    // Spaces only run nothing.
    Enter("    ");
    // The four are the exit, foo bar, collectGarbage and quiet lines. A failed command is kept
    // like a good one, while a line of spaces is not.
    EXPECT_EQ(console->GetHistory().size(), 4u);
    EXPECT_TRUE(log.ErrorLines().empty());
}

TEST_F(ConsoleScriptTest, HistoryKeepsRepeatsOnceAndWalksWithUpAndDown)
{
    EXPECT_TRUE(Press(console, 38)) << "Up on a fresh history";
    EXPECT_EQ(console->GetInputLine(), "");
    for (const char* line : {"one", "one", "two"})
        Enter(line);
    EXPECT_EQ(console->GetHistory(), (std::vector<ph::string>{"one", "two"}));
    // The index equals the number of entries, which means one past the newest. From here Up gives
    // 1 and 0 and stays at the oldest; Down gives 1 and then 2, where the line is cleared, and
    // goes no further.
    EXPECT_EQ(console->GetHistoryIndex(), 2u);

    EXPECT_TRUE(Press(console, 38));
    EXPECT_EQ(console->GetInputLine(), "two");
    Press(console, 38);
    EXPECT_EQ(console->GetInputLine(), "one");
    Press(console, 38);
    EXPECT_EQ(console->GetInputLine(), "one");
    EXPECT_TRUE(Press(console, 40));
    EXPECT_EQ(console->GetInputLine(), "two");
    Press(console, 40);
    EXPECT_EQ(console->GetInputLine(), "") << "Down past the newest clears the line";
    Press(console, 40);
    EXPECT_EQ(console->GetHistoryIndex(), 2u);
}

TEST_F(ConsoleScriptTest, WithoutAnEngineLoopABlockEndsAtOnce)
{
    console->BlockExecution();
    EXPECT_FALSE(console->IsBlocked());
    EXPECT_TRUE(console->IsVisible());
    EXPECT_FALSE(console->IsPaused());
    EXPECT_EQ(EngineContext::savedFrameFunc, nullptr);
    bool shown = false;
    // Searches all lines because the message about the frame loop is logged after this one and
    // stands in front of it.
    for (const std::string& line : Lines(console))
        shown = shown || line == "Script execution blocked at ? line: -1. Continue?";
    EXPECT_TRUE(shown) << "no script called it";
    EXPECT_EQ(log.CountLinesWith("Console: the frame loop could not run"), 1u);
}

TEST_F(ConsoleScriptTest, AFailingOrStrangeProcessFunctionPrintsNothing)
{
    struct Case
    {
        const char* script;
        const char* logged;
    };
    // The function has to return a string. A number is refused as well, although Lua would convert
    // it to text, and so is a missing result.
    const Case cases[] = {
        {"function ProcessConsoleCommand(c, cmd) error('broken') end",
         "script call function ProcessConsoleCommand runtime error"},
        {"function ProcessConsoleCommand(c, cmd) return 5 end",
         "script call function ProcessConsoleCommand cast failed error"},
        {"function ProcessConsoleCommand(c, cmd) end",
         "script call function ProcessConsoleCommand cast failed error"},
        {"ProcessConsoleCommand = nil", "script call function ProcessConsoleCommand runtime error"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(host->DoString(c.script));
        // Several cases log the same text, so each one compares with the count taken just before
        // it and not with a fixed number.
        const size_t before = log.CountLinesWith(c.logged);
        EXPECT_TRUE(console->ExecuteCommand("anything"));
        EXPECT_EQ(log.CountLinesWith(c.logged), before + 1) << c.script;
        // What the console shows is the log's own line, nothing from the result.
        EXPECT_EQ(Lines(console).front(), c.logged) << c.script;
        // Both the failing and the strange results must be taken off the Lua stack, or each
        // command would leave something behind.
        EXPECT_EQ(lua_gettop(L), 0);
    }
    // The console's argument reaches a replaced function.
    ASSERT_TRUE(
        host->DoString("function ProcessConsoleCommand(c, cmd) return tostring(c == Console) .. cmd end"));
    console->ExecuteCommand("!");
    EXPECT_EQ(Lines(console).front(), "true!");
}

TEST_F(ConsoleScriptTest, ScriptFunctionsAndMethods)
{
    // The doubled backslash passes C++ as one, so Lua sees its own escape for a line break and
    // logs two lines.
    ASSERT_TRUE(host->DoString("DebugLog('one\\ntwo')\n"
                               "Console:RegisterCommand('teleport')\n"
                               "Console:RegisterCommand('exit')\n"
                               "ShowConsole()\n"
                               "Console:Log('three')\n"
                               "named = Console:GetName()"));
    EXPECT_EQ(Lines(console), (std::vector<std::string>{"three", "two", "one"}));
    EXPECT_EQ(console->GetCommandNames().back(), "teleport");
    // The three built-in names plus teleport. Registering exit again adds nothing.
    EXPECT_EQ(console->GetCommandNames().size(), 4u);
    EXPECT_FALSE(console->IsVisible()) << "ShowConsole changes nothing";
    EXPECT_EQ(GlobalText("named"), "MainConsole");
    EXPECT_FALSE(host->DoString("Console()")) << "no script constructor";
}

// The console over the engine's real frame loop on a detached window: key
// messages posted one per nested frame, from the render function.
class ConsoleBlockTest : public engine_test::EngineFixture, public wf::RunLoopDelegate
{
protected:
    // Puts a render function on the engine that does one queued step per drawn frame. It stays in
    // place while a nested loop swaps the frame function, so the steps also run during a block.
    void SetUp() override
    {
        EngineFixture::SetUp();
        Start(true);
        EngineContext::logVerbosity = 2;
        ASSERT_TRUE(RegisterConsoleScripts());
        console = Console::Instance();
        eng->System_SetStateFunc(ENG_RENDERFUNC, &engine_test::RenderThunk);
        engine_test::RenderSlot() = [this]
        {
            ++renders;
            // Counted before the step runs, so the frame that posts the last key is included:
            // seven keys give seven blocked frames.
            if (console->IsBlocked())
                ++blockedRenders;
            if (!pending.empty())
            {
                // The step runs while it still sits in the vector. It must not add to pending,
                // since growing the vector could move the function out from under its own call.
                pending.front()();
                pending.erase(pending.begin());
            }
            // Safety net: a block that never ends would hang the test.
            if (renders == 100)
                PostQuitMessage(0);
        };
        loop = new wf::RunLoop;
        loop->SetDelegate(this);
    }

    void TearDown() override
    {
        // The slot's function captures this fixture, so it is cleared before anything it uses is
        // released or shut down.
        engine_test::RenderSlot() = nullptr;
        loop->Release();
        EngineFixture::TearDown();
    }

    void HandleRunLoopEvent(wf::RunLoop*, InputEvent*) override { ++outerEvents; }
    void RunLoopFrame(wf::RunLoop* l, float) override
    {
        // A hook that blocks keeps the outer loop inside its first frame. A count of 2 thus proves
        // that the loop went on after the block, and the second frame asks it to stop.
        ++frames;
        if (frames == 1 && onFirstFrame)
            onFirstFrame();
        if (frames >= 2)
            l->RequestStop();
    }

    // Queues one key per frame. Posted all at once, the keys could be handled without a frame
    // being drawn in between, and the count of blocked frames would lose its meaning.
    void KeyPerFrame(const std::vector<WPARAM>& keys)
    {
        for (WPARAM key : keys)
            pending.push_back([this, key] { Post(WM_KEYDOWN, key, 0); });
    }

    Console* console = nullptr;
    wf::RunLoop* loop = nullptr;
    std::vector<std::function<void()>> pending;
    std::function<void()> onFirstFrame;
    int frames = 0;
    int renders = 0;
    int blockedRenders = 0;
    int outerEvents = 0;
};

TEST_F(ConsoleBlockTest, AScriptWaitsInANestedLoopUntilYIsEntered)
{
    testing_support::TestLog log;
    // The first line, exit, is entered while the script is blocked and is thrown away. Only the
    // second line, y, ends the block.
    KeyPerFrame({'E', 'X', 'I', 'T', VK_RETURN, 'Y', VK_RETURN});
    bool returned = false;
    onFirstFrame = [&]
    {
        // The script ends its call only when the block does, so the flag set after it shows that
        // control came back through Lua to the outer frame.
        EXPECT_TRUE(wf::ScriptHost::Instance()->DoString("Console:BlockExecution() returned = true"));
        returned = true;
    };
    loop->Run();

    EXPECT_TRUE(returned);
    EXPECT_EQ(blockedRenders, 7) << "the loop drew a frame per key until the answer";
    EXPECT_EQ(GlobalText("exits"), "0") << "a command entered while blocked does not run";
    EXPECT_EQ(frames, 2) << "the outer loop went on after the block";
    EXPECT_EQ(outerEvents, 0) << "the keys went to the console alone";
    EXPECT_FALSE(console->IsBlocked());
    EXPECT_TRUE(console->IsVisible());
    EXPECT_FALSE(console->IsPaused());
    EXPECT_TRUE(console->GetHistory().empty()) << "the ignored line is not history";
    // The place is given as chunk name and line. DoString names the chunk after its text, so the
    // script itself appears here.
    EXPECT_EQ(Lines(console).front(), "Script execution blocked at Console:BlockExecution() returned = true "
                                      "line: 1. Continue?");
    EXPECT_EQ(EngineContext::savedFrameFunc, nullptr);
    EXPECT_EQ(eng->System_GetStateFunc(ENG_FRAMEFUNC), &wf::RunLoop::FrameCallback);
    EXPECT_EQ(eng->loopDepth, 0);
}

TEST_F(ConsoleBlockTest, ClosingTheWindowDuringTheBlockEndsEveryLoop)
{
    // The quit message is taken from the queue by the nested loop, where the outer loop can no
    // longer see it. The quit therefore has to be passed on, or the outer loop would go on to a
    // second frame.
    pending.push_back([] { PostQuitMessage(0); });
    onFirstFrame = [&] { console->BlockExecution(); };
    loop->Run();

    EXPECT_EQ(frames, 1) << "the outer loop ended with the nested one";
    EXPECT_FALSE(console->IsBlocked());
    EXPECT_EQ(EngineContext::savedFrameFunc, nullptr);
    EXPECT_EQ(eng->System_GetStateFunc(ENG_FRAMEFUNC), &wf::RunLoop::FrameCallback);
    EXPECT_EQ(wf::RunLoop::StackDepth(), 0u);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "no second quit is left behind";
}

TEST_F(ConsoleBlockTest, AQuitDuringABlockBeforeTheMainLoopStillEndsTheMainLoop)
{
    pending.push_back([] { PostQuitMessage(0); });
    // During start-up: no loop runs yet.
    eng->System_SetStateFunc(ENG_FRAMEFUNC, &engine_test::FrameThunk);
    console->BlockExecution();
    EXPECT_FALSE(console->IsBlocked());
    // The block puts back whatever frame function was installed before it, here the test's thunk
    // and not the run loop's callback.
    EXPECT_EQ(eng->System_GetStateFunc(ENG_FRAMEFUNC), &engine_test::FrameThunk);

    loop->Run();
    EXPECT_EQ(frames, 0) << "the main loop ended on the quit at once";
}

// The drawing, on the built-in font of a device of the off-screen driver.
class ConsoleDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineContext::logVerbosity = 1;
        // Stops the set-up when the font cannot be opened, because the tests read through the font
        // pointer.
        ASSERT_TRUE(fonts.Open()) << SDL_GetError();
        console = Console::Instance();
    }

    // The engine is declared first and so destroyed last, after the fonts and the pool have
    // released what they hold.
    controltest::InputEngine engine;
    ph::AutoreleasePool pool;
    controltest::SystemFontCache fonts;
    Console* console = nullptr;
};

TEST_F(ConsoleDrawTest, BackgroundLinesUpwardsFromThePromptAndTheFontPutBack)
{
    pr::Font* font = fonts.font;
    // Scale and colour are set to values the console does not draw with, so the checks at the end
    // can tell whether it restored them.
    font->SetScale(2.0f);
    font->SetColor(0xFF123456);
    console->AddLines("A\nB");
    console->SetInputLine("C");
    console->SetXY(5, 7);
    console->Render(1);

    // The fill, then B, A (output) and the prompt.
    ASSERT_GE(engine.quads.size(), 1u);
    const engQuad& fill = engine.quads[0];
    EXPECT_EQ(fill.v[0].col, 0xAA00000Fu);
    EXPECT_FLOAT_EQ(fill.v[0].x, 0);
    EXPECT_FLOAT_EQ(fill.v[0].y, 0) << "the position does not move the background";
    EXPECT_FLOAT_EQ(fill.v[2].x, 800) << "the screen width, without an application";
    // Corner 2 lies opposite corner 0, so its y is the height of the background: the font's height
    // plus 200.
    EXPECT_FLOAT_EQ(fill.v[2].y, font->GetHeight() + 200);

    std::vector<const engQuad*> green, white;
    // Output lines are drawn in green and the prompt in white, so the colour sorts the glyphs
    // without knowing their order. The pointers lead into engine.quads and hold as long as nothing
    // more is drawn.
    for (size_t i = 1; i < engine.quads.size(); ++i)
        (engine.quads[i].v[0].col == 0xFF00CC00u ? green : white).push_back(&engine.quads[i]);
    ASSERT_EQ(green.size(), 2u);
    // '>', 'C', '_', and the space when the font has a glyph for it.
    ASSERT_EQ(white.size(), font->HasGlyph(' ') ? 4u : 3u);
    for (const engQuad* q : white)
        EXPECT_EQ(q->v[0].col, 0xFFFFFFFFu);
    // The newest line is drawn first, so the first green glyph is B and the second A, with y
    // growing downwards.
    const float b = green[0]->v[0].y, a = green[1]->v[0].y, prompt = white[0]->v[0].y;
    EXPECT_FLOAT_EQ(b - a, font->GetHeight() * 0.5f) << "the older line sits a half line higher";
    EXPECT_FLOAT_EQ(prompt - b, font->GetHeight() * 0.5f) << "the newest just above the prompt";
    // The text starts 10 to the right of the console's x of 5. A pixel of play on either side
    // allows for the space a glyph keeps at its left edge.
    EXPECT_LT(green[0]->v[0].x, 5 + 10 + 1.0f);
    EXPECT_GE(green[0]->v[0].x, 5 + 10 - 1.0f);
    // Half scale: a glyph is half as tall as the font's own height would make it.
    EXPECT_LE(green[0]->v[2].y - green[0]->v[0].y, font->GetHeight() * 0.5f + 0.01f);

    EXPECT_EQ(font->GetScale(), 2.0f);
    EXPECT_EQ(font->GetColor(), 0xFF123456u);
}

TEST(ConsoleNoFontTest, WithoutTheFontOnlyTheBackgroundIsDrawnAndOneLineLogged)
{
    testing_support::TestLog log;
    EngineContext::logVerbosity = 2;
    controltest::InputEngine engine;
    Console* console = Console::Instance();
    console->Render(1);
    console->Render(2);
    // One background per Render call and no glyphs. Its height is now 200, as there is no font
    // height to add.
    ASSERT_EQ(engine.quads.size(), 2u);
    EXPECT_FLOAT_EQ(engine.quads[0].v[2].y, 200);
    EXPECT_EQ(log.CountLinesWith("Console: font \"SystemFont\" not available"), 1u);
    EXPECT_EQ(Lines(console).front(), "Console: font \"SystemFont\" not available; the text is not drawn")
        << "the line logged while drawing lands in the console";
}

} // namespace
