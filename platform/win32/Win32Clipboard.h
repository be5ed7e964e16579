#pragma once
// The clipboard, for text (CF_TEXT, Windows-1252 bytes). The desktop's
// clipboard is used while SDL's video is up (its UTF-8 converted both ways);
// otherwise, as in tests, a clipboard of this process alone.
#include "platform/win32/Win32Types.h"

#include <cstddef>

typedef HANDLE HGLOBAL;
#define CF_TEXT 1
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040

HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
LPVOID GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
HGLOBAL GlobalFree(HGLOBAL memory);
size_t GlobalSize(HGLOBAL memory);

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
BOOL IsClipboardFormatAvailable(UINT format);
// The clipboard keeps the block it returns; the caller locks it and does not free it.
HANDLE GetClipboardData(UINT format);
// The clipboard takes the block over.
HANDLE SetClipboardData(UINT format, HANDLE memory);
