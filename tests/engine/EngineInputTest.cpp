// The input queue, fed by messages through the engine's window procedure.
#include "tests/support/EngineTestSupport.h"

#include "platform/win32/Win32Input.h"

using namespace engine_test;

namespace
{

// Feeds window messages to the engine and checks what its event queue, key marks and mouse state
// hold afterwards. Tests Post messages, Pump hands them to the window procedure, and DrainEvents
// takes the queued events out for comparison. Draining and ending a frame are separate steps: key
// marks outlast the drain and go with ClearQueue, while the mouse position and held keys outlast
// both.
class EngineInput : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // The default 800x600 area is centred: (1920 - 800) / 2 = 560 and (1080 - 600) / 2 = 240.
        // Screen coordinates in the tests below are built from these two offsets.
        Start(true); // windowed: the client area sits at (560, 240) on a 1920x1080 screen
    }

    // Hands the posted messages to the window procedure, as the frame loop does.
    void Pump()
    {
        MSG msg;
        // PeekMessageA returns at once when nothing is waiting, so the loop ends instead of
        // blocking. A quit message belongs to no window and has no procedure to go to, so it is
        // removed and dropped.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message != WM_QUIT)
                DispatchMessageA(&msg);
    }

    // Bit 30 tells that the key was already down before the message, and the low word is the
    // repeat count. A first press therefore gives 1 and a repeat gives 0x40000001.
    static LPARAM KeyDownBits(bool repeat) { return repeat ? (static_cast<LPARAM>(1) << 30) | 1 : 1; }
};

TEST_F(EngineInput, LeftClickQueuesDownThenUpAndMarksTheKeyState)
{
    // The move accounts for the first of the three events expected below, and it sets the position
    // that the release reports.
    Post(WM_MOUSEMOVE, 0, MAKELPARAM(100, 120));
    Post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 120));
    Post(WM_LBUTTONUP, 0, MAKELPARAM(100, 120));
    Pump();
    // The down and up marks are kept apart, so a click that starts and ends within one frame still
    // shows both.
    EXPECT_TRUE(eng->Input_KeyDown(VK_LBUTTON));
    EXPECT_TRUE(eng->Input_KeyUp(VK_LBUTTON));
    EXPECT_EQ(eng->Input_GetKey(), VK_LBUTTON);
    // The press takes the mouse capture and the release gives it back, so nothing is captured
    // after a whole click.
    EXPECT_FALSE(eng->captured);
    const auto events = DrainEvents(eng);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].type, ENG_EVENT_MBUTTONDOWN);
    EXPECT_EQ(events[1].key, 1);
    EXPECT_EQ(events[2].type, ENG_EVENT_MBUTTONUP);
    EXPECT_EQ(events[2].key, 1);
    for (const auto& e : events)
    {
        EXPECT_FLOAT_EQ(e.x, 100);
        EXPECT_FLOAT_EQ(e.y, 120);
        EXPECT_EQ(e.chr, 0);
        EXPECT_EQ(e.wheel, 0);
    }
    eng->ClearQueue();
    EXPECT_FALSE(eng->Input_KeyDown(VK_LBUTTON));
    EXPECT_EQ(eng->Input_GetKey(), 0);
    EXPECT_FLOAT_EQ(eng->mouseX, 100) << "the mouse position survives the frame";
}

TEST_F(EngineInput, ButtonDownCapturesAndReleaseIsReportedAtTheLastMovePosition)
{
    Post(WM_MOUSEMOVE, 0, MAKELPARAM(40, 50));
    Post(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, 50));
    Pump();
    EXPECT_TRUE(eng->captured);
    EXPECT_EQ(GetCapture(), eng->window);
    // The release carries (300, 310), yet its event must read (40, 50): the position comes from
    // the last move, not from the button message.
    Post(WM_RBUTTONUP, 0, MAKELPARAM(300, 310));
    Pump();
    EXPECT_EQ(GetCapture(), nullptr);
    const auto events = DrainEvents(eng);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].key, 2);
    EXPECT_FLOAT_EQ(events[2].x, 40);
    EXPECT_FLOAT_EQ(events[2].y, 50);
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 560 + 40) << "the hidden cursor is moved back to the engine's position";
    EXPECT_EQ(cursor.y, 240 + 50);
}

TEST_F(EngineInput, DoubleClickIsAButtonDownWithTheRepeatFlag)
{
    // Windows sends this in place of the second button-down of a double click. If it were not
    // treated as a press, every second quick click would be lost.
    Post(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(7, 8));
    Pump();
    const auto events = DrainEvents(eng);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, ENG_EVENT_MBUTTONDOWN);
    EXPECT_EQ(events[0].flags & ENG_EVENTFLAG_REPEAT, ENG_EVENTFLAG_REPEAT);
}

TEST_F(EngineInput, RepeatedKeyQueuesEveryPressButMarksTheKeyOnce)
{
    Post(WM_KEYDOWN, 'A', KeyDownBits(false));
    Post(WM_KEYDOWN, 'A', KeyDownBits(true));
    Post(WM_KEYDOWN, 'A', KeyDownBits(true));
    Pump();
    const auto events = DrainEvents(eng);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].flags & ENG_EVENTFLAG_REPEAT, 0);
    EXPECT_EQ(events[1].flags & ENG_EVENTFLAG_REPEAT, ENG_EVENTFLAG_REPEAT);
    EXPECT_EQ(events[2].flags & ENG_EVENTFLAG_REPEAT, ENG_EVENTFLAG_REPEAT);
    for (const auto& e : events)
    {
        EXPECT_EQ(e.type, ENG_EVENT_KEYDOWN);
        EXPECT_EQ(e.key, 'A');
        EXPECT_EQ(e.chr, 'a');
    }
    // Three presses leave the mark at 1, so it cannot be used to count presses within a frame; the
    // queue can.
    EXPECT_EQ(eng->keyStates['A'], 1);
    EXPECT_EQ(eng->Input_GetChar(), 'a');
}

TEST_F(EngineInput, ModifiersGiveFlagsAndCharacters)
{
    // Every message queues one event, so the indices below follow the posting order: 0 to 2 are
    // Shift down, 2, Shift up; 3 and 4 are Caps Lock; 5 is Q; 6 and 7 are Ctrl and C.
    Post(WM_KEYDOWN, VK_SHIFT, KeyDownBits(false));
    Post(WM_KEYDOWN, '2', KeyDownBits(false));
    // Shift has to be up before Q, or event 5 would carry the Shift flag as well. Releasing Caps
    // Lock, by contrast, leaves the lock on.
    Post(WM_KEYUP, VK_SHIFT, 0);
    Post(WM_KEYDOWN, VK_CAPITAL, KeyDownBits(false));
    Post(WM_KEYUP, VK_CAPITAL, 0);
    Post(WM_KEYDOWN, 'Q', KeyDownBits(false));
    Post(WM_KEYDOWN, VK_CONTROL, KeyDownBits(false));
    Post(WM_KEYDOWN, 'C', KeyDownBits(false));
    Pump();
    const auto events = DrainEvents(eng);
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[1].chr, '@');
    EXPECT_EQ(events[1].flags & ENG_EVENTFLAG_SHIFT, ENG_EVENTFLAG_SHIFT);
    EXPECT_EQ(events[5].chr, 'Q') << "Caps Lock on";
    EXPECT_EQ(events[5].flags & ENG_EVENTFLAG_CAPSLOCK, ENG_EVENTFLAG_CAPSLOCK);
    EXPECT_EQ(events[5].flags & ENG_EVENTFLAG_SHIFT, 0);
    // Ctrl with a letter gives the letter's place in the alphabet, so C gives 3.
    EXPECT_EQ(events[7].chr, 3) << "Ctrl+C";
    EXPECT_EQ(events[7].flags & ENG_EVENTFLAG_CTRL, ENG_EVENTFLAG_CTRL);
    EXPECT_EQ(events[2].type, ENG_EVENT_KEYUP);
}

TEST_F(EngineInput, PositionsAreClampedToTheScreenAndKeysCarryTheMousePosition)
{
    struct Case
    {
        int x, y;
        float ex, ey;
    };
    // Valid positions are 0 to 799 and 0 to 599. The point (800, 10) is one past the right edge
    // and becomes (799, 10), while (-1, 700) is corrected on both axes to (0, 599).
    const Case cases[] = {{-5, 10, 0, 10}, {800, 10, 799, 10}, {10, 600, 10, 599}, {-1, 700, 0, 599}};
    for (const Case& c : cases)
    {
        // MAKELPARAM keeps 16 bits of each value, so -5 travels as 0xFFFB. Only a signed reading
        // of that word gives -5 again; an unsigned one would clamp to the right edge.
        Post(WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
        Pump();
        const auto events = DrainEvents(eng);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_FLOAT_EQ(events[0].x, c.ex) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(events[0].y, c.ey) << c.x << "," << c.y;
    }
    // A key message has no position of its own. The expected (0, 599) is what the last case left
    // behind, so reordering the cases changes this check.
    Post(WM_KEYDOWN, VK_SPACE, KeyDownBits(false));
    Pump();
    const auto events = DrainEvents(eng);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FLOAT_EQ(events[0].x, 0);
    EXPECT_FLOAT_EQ(events[0].y, 599);
    EXPECT_EQ(events[0].chr, ' ');
}

TEST_F(EngineInput, WheelNotchesAddUpUntilTheFrameEnds)
{
    // The wheel message carries screen coordinates.
    Post(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(560 + 30, 240 + 20));
    Post(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(560 + 30, 240 + 20));
    Post(WM_MOUSEWHEEL, MAKEWPARAM(0, 240), MAKELPARAM(560 + 30, 240 + 20));
    // One notch is 120 units. Here -119 / 120 truncates to 0, but the event is still queued.
    Post(WM_MOUSEWHEEL, MAKEWPARAM(0, -119), MAKELPARAM(560 + 30, 240 + 20));
    Pump();
    const auto events = DrainEvents(eng);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, ENG_EVENT_MOUSEWHEEL);
    EXPECT_EQ(events[0].wheel, -1);
    EXPECT_EQ(events[0].key, 0);
    // Event positions are in client coordinates: 590 - 560 = 30 and 260 - 240 = 20.
    EXPECT_FLOAT_EQ(events[0].x, 30);
    EXPECT_FLOAT_EQ(events[0].y, 20);
    EXPECT_EQ(events[2].wheel, 2);
    EXPECT_EQ(events[3].wheel, 0);
    // The frame's total is -1 - 1 + 2 + 0 = 0.
    EXPECT_EQ(eng->Input_GetMouseWheel(), 0);
    eng->ClearQueue();
    Post(WM_MOUSEWHEEL, MAKEWPARAM(0, -240), MAKELPARAM(600, 300));
    Pump();
    EXPECT_EQ(eng->Input_GetMouseWheel(), -2);
    eng->ClearQueue();
    EXPECT_EQ(eng->Input_GetMouseWheel(), 0);
}

TEST_F(EngineInput, KeyNamesAndKeyCodesOutsideTheTable)
{
    // Codes without a name give "?" and not null, whether they are negative, zero, unnamed or
    // above 255.
    const std::pair<int, const char*> names[] = {{65, "A"},
                                                 {112, "F1"},
                                                 {123, "F12"},
                                                 {222, "Apostrophe"},
                                                 {1, "Left Mouse Button"},
                                                 {96, "NumPad 0"},
                                                 {48, "0"},
                                                 {13, "Enter"},
                                                 {3, "?"},
                                                 {255, "?"},
                                                 {300, "?"},
                                                 {-1, "?"},
                                                 {0, "?"},
                                                 {191, "Slash"},
                                                 {32, "Space"}};
    for (const auto& n : names)
        EXPECT_STREQ(eng->Input_GetKeyName(n.first), n.second) << n.first;
    // A script may name any number as a key equivalent.
    Post(WM_KEYDOWN, 300, KeyDownBits(false));
    Post(WM_KEYUP, 1000, 0);
    Pump();
    // Both numbers still reach the queue as events, but they leave no key mark, so the state
    // queries below answer false.
    EXPECT_EQ(DrainEvents(eng).size(), 2u);
    EXPECT_FALSE(eng->Input_KeyDown(300));
    EXPECT_FALSE(eng->Input_KeyUp(1000));
    EXPECT_FALSE(eng->Input_KeyDown(-3));
    EXPECT_FALSE(eng->Input_GetKeyState(4096));
}

TEST_F(EngineInput, HeldKeyStateFollowsTheMessages)
{
    Post(WM_KEYDOWN, 'W', KeyDownBits(false));
    Pump();
    EXPECT_TRUE(eng->Input_GetKeyState('W'));
    // ClearQueue drops the marks of one frame only. The held state changes with the down and up
    // messages, so W stays held until its release arrives.
    eng->ClearQueue();
    EXPECT_TRUE(eng->Input_GetKeyState('W')) << "held across frames";
    Post(WM_KEYUP, 'W', 0);
    Pump();
    EXPECT_FALSE(eng->Input_GetKeyState('W'));
}

TEST_F(EngineInput, MouseIsOverTheWindowOnlyWhileTheCursorIsInside)
{
    SetCursorPos(560 + 10, 240 + 10);
    eng->UpdateMouseOver();
    EXPECT_TRUE(eng->Input_IsMouseOver());
    SetCursorPos(10, 10);
    eng->UpdateMouseOver();
    EXPECT_FALSE(eng->Input_IsMouseOver());
    // The cursor is still at (10, 10), outside the window, so the capture alone decides the next
    // answer.
    eng->captured = true;
    eng->UpdateMouseOver();
    EXPECT_TRUE(eng->Input_IsMouseOver()) << "a captured drag counts as over";
}

TEST_F(EngineInput, InputInitTakesTheCursorInClientCoordinates)
{
    SetCursorPos(560 + 33, 240 + 44);
    // A leftover mark, which InputInit must reset to 0 along with reading the cursor: 593 - 560 =
    // 33 and 284 - 240 = 44.
    eng->keyStates['X'] = 3;
    eng->InputInit();
    float x = 0, y = 0;
    eng->Input_GetMousePos(&x, &y);
    EXPECT_FLOAT_EQ(x, 33);
    EXPECT_FLOAT_EQ(y, 44);
    EXPECT_EQ(eng->keyStates['X'], 0);
}

} // namespace
