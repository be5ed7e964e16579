#pragma once
// Keyboard and mouse: virtual-key codes, key state as of the message being
// handled, the US keyboard layout's characters, capture, the cursor and its
// position, the low-level keyboard hook and synthesised input.
#include "platform/win32/Win32Types.h"

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F10 0x79
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE

// High bit: held; low bit: toggled (Caps Lock, Num Lock, Scroll Lock). As of
// the last message taken from the queue.
SHORT GetKeyState(int key);
// High bit: held now (as the input arrived, before its message is handled).
SHORT GetAsyncKeyState(int key);
BOOL GetKeyboardState(PBYTE state);
// The character of a key in a keyboard state, for the US layout, as a
// Windows-1252 byte. Returns 1 with the character, or 0 when the key gives none.
int ToAscii(UINT key, UINT scanCode, const BYTE* keyState, WORD* chars, UINT flags);
// The scan code of a virtual key (MAPVK_VK_TO_VSC) and back (MAPVK_VSC_TO_VK).
#define MAPVK_VK_TO_VSC 0
#define MAPVK_VSC_TO_VK 1
UINT MapVirtualKeyA(UINT code, UINT mapType);

HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// Screen coordinates; the layer follows the cursor through the mouse events.
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);

#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_HAND MAKEINTRESOURCEA(32649)
// System cursors only (instance null); anything else is null.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// Null hides the cursor over the windows; returns the previous cursor.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL show);

// The low-level keyboard hook. It receives this program's own key input, in
// the order it arrives, before the key becomes a message; an answer other than
// 0 swallows the key. (The desktop's other keys belong to the window manager.)
#define WH_KEYBOARD_LL 13
#define HC_ACTION 0
#define LLKHF_EXTENDED 0x01
#define LLKHF_INJECTED 0x10
#define LLKHF_ALTDOWN 0x20
#define LLKHF_UP 0x80

struct KBDLLHOOKSTRUCT
{
    DWORD vkCode;
    DWORD scanCode;
    DWORD flags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};
typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// Synthesised keyboard input: it passes the hooks and reaches the focused
// window like typed keys.
#define INPUT_MOUSE 0
#define INPUT_KEYBOARD 1
#define KEYEVENTF_EXTENDEDKEY 0x0001
#define KEYEVENTF_KEYUP 0x0002
struct KEYBDINPUT
{
    WORD wVk;
    WORD wScan;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};
struct INPUT
{
    DWORD type;
    KEYBDINPUT ki;
};
UINT SendInput(UINT count, INPUT* inputs, int size);

// Test seam: forgets every held key and button, the toggles, the capture and
// the double-click memory.
void Win32ResetInputState();

// Key input as it arrives from the platform or from SendInput: runs the hooks,
// updates the held state and posts WM_(SYS)KEYDOWN/UP to the focused window.
// Answers false when a hook swallowed it.
bool Win32KeyInput(int vk, bool down, bool repeat, bool injected);
