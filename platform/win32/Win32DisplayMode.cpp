// The display mode of a full-screen device: the window over the whole
// display, and its client area in the mode's pixels.
#include "platform/win32/Win32Internal.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>

namespace
{

// Whether the desktop's window manager puts windows in full screen itself
// (one that follows the window-manager hints: its check window on the root).
// A window placed over the display by hand is moved off it again by such a
// manager; with none, the hand is all there is.
bool ManagerTakesFullScreen(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info))
        return false;
    if (info.subsystem == SDL_SYSWM_WAYLAND)
        return true;
    if (info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data) == Success &&
                       type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return found;
}

// The fitted picture's place in the SDL window, and the mode's size; false
// when there is no mode or nothing to fit into.
bool Fitted(HWND hwnd, RECT* fit, double* modeWidth, double* modeHeight)
{
    if (!win32::InDisplayMode(hwnd) || !hwnd->sdl)
        return false;
    int w = 0, h = 0;
    SDL_GetWindowSize(hwnd->sdl, &w, &h);
    *fit = Win32FitPicture(w, h, hwnd->modeWidth, hwnd->modeHeight);
    *modeWidth = hwnd->modeWidth;
    *modeHeight = hwnd->modeHeight;
    return fit->right > fit->left && fit->bottom > fit->top;
}

} // namespace

namespace win32
{

bool InDisplayMode(HWND hwnd)
{
    return hwnd->modeWidth > 0 && hwnd->modeHeight > 0;
}

void CoverDisplay(HWND hwnd)
{
    SDL_Window* window = hwnd->sdl;
    if (ManagerTakesFullScreen(window))
    {
        if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN))
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    const int index = SDL_GetWindowDisplayIndex(window);
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &bounds) != 0)
        return;
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
}

bool UncoverDisplay(HWND hwnd)
{
    if (!(SDL_GetWindowFlags(hwnd->sdl) & SDL_WINDOW_FULLSCREEN))
        return false;
    SDL_SetWindowFullscreen(hwnd->sdl, 0);
    return true;
}

// Pixel centres are mapped, so that each pixel of the window lands in the
// mode's pixel it shows. Where the bars are, the mouse is at the picture's
// edge, as the mouse of a display in that mode cannot leave it.
POINT ClientFromWindowPixels(HWND hwnd, int x, int y)
{
    RECT fit;
    double mw = 0, mh = 0;
    if (!Fitted(hwnd, &fit, &mw, &mh))
        return {x, y};
    const double cx = std::floor((x + 0.5 - fit.left) * mw / (fit.right - fit.left));
    const double cy = std::floor((y + 0.5 - fit.top) * mh / (fit.bottom - fit.top));
    return {static_cast<LONG>(std::min(std::max(cx, 0.0), mw - 1)),
            static_cast<LONG>(std::min(std::max(cy, 0.0), mh - 1))};
}

POINT WindowPixelsFromClient(HWND hwnd, int x, int y)
{
    RECT fit;
    double mw = 0, mh = 0;
    if (!Fitted(hwnd, &fit, &mw, &mh))
        return {x, y};
    return {static_cast<LONG>(fit.left + std::floor((x + 0.5) * (fit.right - fit.left) / mw)),
            static_cast<LONG>(fit.top + std::floor((y + 0.5) * (fit.bottom - fit.top) / mh))};
}

} // namespace win32

RECT Win32FitPicture(int areaWidth, int areaHeight, int width, int height)
{
    if (areaWidth <= 0 || areaHeight <= 0 || width <= 0 || height <= 0)
        return {0, 0, 0, 0};
    long long w = areaWidth, h = areaHeight;
    // The side that limits the scale fills the area; the other is rounded to
    // the nearest pixel and centred.
    if (static_cast<long long>(areaWidth) * height > static_cast<long long>(areaHeight) * width)
        w = (static_cast<long long>(areaHeight) * width * 2 + height) / (2LL * height);
    else
        h = (static_cast<long long>(areaWidth) * height * 2 + width) / (2LL * width);
    const LONG left = static_cast<LONG>((areaWidth - w) / 2), top = static_cast<LONG>((areaHeight - h) / 2);
    return {left, top, left + static_cast<LONG>(w), top + static_cast<LONG>(h)};
}

BOOL Win32SetDisplayMode(HWND hwnd, int width, int height)
{
    if (!IsWindow(hwnd))
        return FALSE;
    if (width <= 0 || height <= 0)
        width = height = 0;
    if (hwnd->modeWidth == width && hwnd->modeHeight == height)
        return TRUE;
    hwnd->modeWidth = width;
    hwnd->modeHeight = height;
    if (width == 0 && hwnd->sdl && win32::UncoverDisplay(hwnd))
    {
        // The window manager puts the window back where it was before it
        // covered the display, and the record takes that place: a move to
        // the mode's corner now, and back at once, would come before the
        // manager's frame and land the window a frame's width off.
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(hwnd->sdl, &x, &y);
        SDL_GetWindowSize(hwnd->sdl, &w, &h);
        hwnd->rect = {x, y, x + w, y + h};
    }
    win32::PlaceWindow(hwnd);
    return TRUE;
}
