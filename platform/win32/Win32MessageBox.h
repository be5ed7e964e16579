#pragma once
// Modal message boxes. With no display, or with MORVEX_HEADLESS set, nothing
// blocks: the caption and text go to standard error instead.
#include "platform/win32/Win32Types.h"

#define MB_OK 0x00000000u
#define MB_ICONERROR 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONWARNING 0x00000030u
#define MB_ICONINFORMATION 0x00000040u
#define IDOK 1

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// True when message boxes do not open a window (no display, one that was
// found not to answer, or the test switch).
bool MessageBoxIsHeadless();
