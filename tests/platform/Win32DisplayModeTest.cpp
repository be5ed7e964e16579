// A full-screen device's display mode in the window layer: the window over
// the whole display, the picture fitted into it with its aspect kept, and the
// mouse in the mode's pixels.
#include "platform/win32/Win32Messages.h"
#include "platform/win32/Win32Window.h"

#include <SDL.h>

#include <gtest/gtest.h>

namespace
{

std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST(Win32FitPicture, FillsTheLimitingSideAndCentresTheOther)
{
    struct Case
    {
        int areaWidth, areaHeight, width, height;
        RECT fit;
    };
    const Case cases[] = {
        {1600, 1200, 1280, 720, {0, 150, 1600, 1050}}, // wider picture: bars above and below
        {1920, 1080, 1024, 768, {240, 0, 1680, 1080}}, // narrower picture: bars left and right
        {1920, 1080, 1280, 720, {0, 0, 1920, 1080}},   // the same shape: the whole area
        {1366, 768, 1920, 1080, {0, 0, 1365, 768}},    // 1365.3 wide, to the nearest pixel
        {1000, 1000, 3, 2, {0, 166, 1000, 833}},       // 666.7 high
        {0, 1080, 1280, 720, {0, 0, 0, 0}},
        {1920, 1080, 1280, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(Win32FitPicture(c.areaWidth, c.areaHeight, c.width, c.height)), Text(c.fit))
            << c.width << "x" << c.height << " in " << c.areaWidth << "x" << c.areaHeight;
}

LRESULT CALLBACK QuietProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// A window on SDL's off-screen driver, as the engine makes it for full
// screen (at the mode's size in the corner), with the SDL events as its input.
class Win32DisplayMode : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Win32SetDetachedWindows(false);
        Win32SetEventSource(nullptr);
        Win32ClearMessageQueue();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &QuietProc;
        wc.lpszClassName = "DisplayModeTest";
        ASSERT_NE(RegisterClassA(&wc), 0);
        hwnd = CreateWindowExA(0, "DisplayModeTest", "t", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 720, nullptr,
                               nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr) << SDL_GetError();
        sdl = Win32GetSDLWindow(hwnd);
        ASSERT_NE(sdl, nullptr);
        ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
    }

    void TearDown() override
    {
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
        UnregisterClassA("DisplayModeTest", nullptr);
        Win32ClearMessageQueue();
    }

    // Where a mouse move at a pixel of the SDL window reaches the window.
    POINT MoveAt(int x, int y)
    {
        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(sdl);
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
        POINT at = {-1, -1};
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message == WM_MOUSEMOVE)
                at = {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        return at;
    }

    HWND hwnd = nullptr;
    SDL_Window* sdl = nullptr;
    SDL_Rect display = {};
};

TEST_F(Win32DisplayMode, TheWindowCoversTheDisplayAndTheMouseIsInTheModesPixels)
{
    ASSERT_TRUE(Win32SetDisplayMode(hwnd, 1280, 720));
    int x = -1, y = -1, w = 0, h = 0;
    SDL_GetWindowPosition(sdl, &x, &y);
    SDL_GetWindowSize(sdl, &w, &h);
    EXPECT_EQ(x, display.x);
    EXPECT_EQ(y, display.y);
    EXPECT_EQ(w, display.w);
    EXPECT_EQ(h, display.h);
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(Text(client), Text(RECT{0, 0, 1280, 720})) << "the client area stays the mode's";

    const RECT fit = Win32FitPicture(w, h, 1280, 720);
    const POINT centre = MoveAt((fit.left + fit.right) / 2, (fit.top + fit.bottom) / 2);
    EXPECT_EQ(centre.x, 640);
    EXPECT_EQ(centre.y, 360);
    const POINT corner = MoveAt(fit.right - 1, fit.bottom - 1);
    EXPECT_EQ(corner.x, 1279);
    EXPECT_EQ(corner.y, 719);
    // Outside the picture (a bar, or past it) the mouse is at its edge.
    const POINT before = MoveAt(0, 0);
    EXPECT_EQ(before.x, 0);
    EXPECT_EQ(before.y, 0);
    const POINT after = MoveAt(w - 1, h - 1);
    EXPECT_EQ(after.x, 1279);
    EXPECT_EQ(after.y, 719);
}

TEST_F(Win32DisplayMode, GivenBackTheWindowIsWhereItsRecordSays)
{
    ASSERT_TRUE(Win32SetDisplayMode(hwnd, 1280, 720));
    ASSERT_TRUE(Win32SetDisplayMode(hwnd, 0, 0));
    SetWindowPos(hwnd, HWND_NOTOPMOST, 40, 30, 640, 360, 0);
    int x = -1, y = -1, w = 0, h = 0;
    SDL_GetWindowPosition(sdl, &x, &y);
    SDL_GetWindowSize(sdl, &w, &h);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    EXPECT_EQ(MoveAt(100, 50).x, 100) << "the mouse is in the window's own pixels again";
    EXPECT_FALSE(Win32SetDisplayMode(reinterpret_cast<HWND>(&x), 1280, 720)) << "no window";
}

} // namespace
