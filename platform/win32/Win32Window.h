#pragma once
// Window classes, windows and their procedures, painting, and placement.
// A window is an SDL window made with SDL_WINDOW_OPENGL, so the device layer
// can make its GL context on it; tests can ask for detached windows instead,
// which keep their geometry and messages but open nothing on screen.
#include "platform/win32/Win32Types.h"

typedef LRESULT(CALLBACK* WNDPROC)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

struct WNDCLASSA
{
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_EX_TOPMOST 0x00000008L

#define CW_USEDEFAULT ((int)0x80000000)

#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GCL_HICON (-14)
#define GCL_HCURSOR (-12)

#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)(intptr_t)-1)
#define HWND_NOTOPMOST ((HWND)(intptr_t)-2)

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CYCAPTION 4
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37

#define BLACK_BRUSH 4

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_RESTORE 9

#define IDI_APPLICATION MAKEINTRESOURCEA(32512)

struct PAINTSTRUCT
{
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

ATOM RegisterClassA(const WNDCLASSA* windowClass);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);

// Sends WM_CREATE before it returns. Position and size are those of the whole
// window; windows have no frame here, so the client area is the same rectangle.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Sends WM_DESTROY, then closes the platform window. A destroyed handle is
// no longer a window; destroying it again fails.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// The default answers: SC_CLOSE sends WM_CLOSE, WM_CLOSE destroys the window,
// Alt+F4 (WM_SYSKEYDOWN with F4) sends SC_CLOSE, WM_SETCURSOR in the client
// area shows the class cursor.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

BOOL ShowWindow(HWND hwnd, int command);
BOOL UpdateWindow(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
int GetWindowTextA(HWND hwnd, LPSTR text, int size);
LONG GetWindowLongA(HWND hwnd, int index);
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
BOOL GetClientRect(HWND hwnd, LPRECT rect);
BOOL ClientToScreen(HWND hwnd, LPPOINT point);
BOOL ScreenToClient(HWND hwnd, LPPOINT point);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetActiveWindow();
HWND GetForegroundWindow();
HWND WindowFromPoint(POINT point);
int GetSystemMetrics(int index);
UINT GetDoubleClickTime();

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
HGDIOBJ GetStockObject(int object);

// A window's device context, for the display queries below.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define VREFRESH 116
// VREFRESH: the refresh rate of the display the window is on, in Hz; 60 when
// the display does not tell (a value of 0 or 1 means "the hardware default"
// on Windows, which callers then cannot pace by).
int GetDeviceCaps(HDC dc, int index);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);

// Icons are named resources of the executable; none are built in, so a named
// icon is only remembered. The application icon exists.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);

// A full-screen device's display mode, set by the Direct3D layer. Windows
// gives the display the mode's size and the window covers it. Here the
// display keeps its own size: the window covers the whole display, the
// picture is fitted into it with its aspect kept (bars where the aspects
// differ), and the window's client area, mouse positions included, stays in
// the mode's pixels. A size of 0 gives the display back to the desktop and
// the window its own place. FALSE for a handle that is no window.
BOOL Win32SetDisplayMode(HWND hwnd, int width, int height);

// Where a picture of width x height goes in an area of areaWidth x
// areaHeight: as large as fits with its aspect kept, centred. Empty when
// either has no size.
RECT Win32FitPicture(int areaWidth, int areaHeight, int width, int height);

// Test seam: while set, new windows are detached (no SDL window).
void Win32SetDetachedWindows(bool detached);

// The SDL window behind a window handle (null for detached windows).
struct SDL_Window;
SDL_Window* Win32GetSDLWindow(HWND hwnd);

// Why no window can open (no display, or one that does not answer), once a
// window or the screen's size needed SDL's video and found none: the cause a
// failed start gives. Empty while that has not happened.
const char* Win32DisplayProblem();
