#pragma once
// Shared state of the Win32 layer's own files. Not for the layers above.
#include "platform/win32/Win32Messages.h"
#include "platform/win32/Win32Window.h"

#include <string>
#include <vector>

struct SDL_Window;

struct HWND__
{
    std::string className;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    LONG style = 0;
    LONG exStyle = 0;
    RECT rect = {0, 0, 0, 0}; // screen coordinates; no frame, so also the client area
    std::string title;
    HWND parent = nullptr;
    SDL_Window* sdl = nullptr;
    uint32_t sdlId = 0;
    bool visible = false;
    bool minimized = false;
    HICON icon = nullptr;
    HCURSOR classCursor = nullptr;
    // The display mode of a full-screen device on this window; 0 = none.
    int modeWidth = 0;
    int modeHeight = 0;
};

struct HCURSOR__
{
    int systemId = 0; // an IDC_ number, 0 for icons
    void* sdlCursor = nullptr;
};

namespace win32
{

// What a HANDLE points at: files, searches, processes. CloseHandle deletes it.
struct KernelObject
{
    virtual ~KernelObject() {}
};

const std::vector<HWND>& Windows();
HWND WindowFromSdlId(uint32_t id);
// The window that receives key input: the focused one, else the first.
HWND KeyTarget();
// Activation as Windows reports it: WM_ACTIVATE is sent only on a change.
void SetActiveWindow(HWND hwnd, bool active, bool minimized);

// Forgets the queued messages of a window that is going away.
void DropMessages(HWND hwnd);

// A point of the SDL window's pixels in the window's client area, and back:
// the same but while a display mode is in force (see Win32SetDisplayMode).
POINT ClientFromWindowPixels(HWND hwnd, int x, int y);
POINT WindowPixelsFromClient(HWND hwnd, int x, int y);
bool InDisplayMode(HWND hwnd);
// Brings the SDL window in line with the record: frame, position, size,
// z-order, or the whole display while a display mode is in force.
void PlaceWindow(HWND hwnd);
void CoverDisplay(HWND hwnd);
// True when the window manager had the window in full screen.
bool UncoverDisplay(HWND hwnd);

bool VideoReady();
bool EnsureVideo();
void PumpSdlEvents();

// Key and button state as messages are taken from the queue.
void NoteRetrievedMessage(const MSG& msg);
// Held state as input arrives.
void NoteAsyncKey(int vk, bool down);
void NoteCursor(int screenX, int screenY);
void NoteCursorLeft(HWND hwnd);
// Toggle states read from the platform when the first window opens.
void InitToggleKeys(bool caps, bool num, bool scroll);

int VkFromScancode(int scancode, bool numLock);
UINT ScanFromVk(int vk);
bool IsExtendedVk(int vk, int scancode);

// Mouse buttons with Windows' double clicks (time and distance).
void MouseButton(HWND hwnd, int button, bool down, int x, int y);
UINT MouseKeyFlags();

std::string Cp1252ToUtf8(const std::string& text);

} // namespace win32
