/*
 * Declares fixed-width aliases, opaque handles and word-packing macros for the platform layer.
 * Most handles point to distinct incomplete structs, so the compiler rejects a window passed where
 * a menu is expected; HANDLE and HGDIOBJ are plain void pointers without that check.
 */
#pragma once
// The Win32 base types the engine is written against, with their Windows widths.
#include <cstdint>

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
// Fixed at 32 bits because long has 64 on 64-bit Linux, which would change struct layouts and the
// packing macros.
typedef int32_t LONG;
typedef uint32_t UINT;
typedef int16_t SHORT;
typedef char CHAR;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef void* LPVOID;
typedef BYTE* PBYTE;
typedef intptr_t LPARAM;
typedef uintptr_t WPARAM;
typedef intptr_t LRESULT;
typedef intptr_t INT_PTR;
typedef uintptr_t ULONG_PTR;
typedef void* HANDLE;
typedef int64_t LONGLONG;

struct HWND__;
typedef HWND__* HWND;
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
struct HCURSOR__;
typedef HCURSOR__* HCURSOR;
// Icons and cursors share one type, so the compiler does not tell them apart.
typedef HCURSOR HICON;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;
struct HDC__;
typedef HDC__* HDC;
typedef void* HGDIOBJ;
struct HHOOK__;
typedef HHOOK__* HHOOK;
// Any function; cast to the real type before calling.
typedef void (*FARPROC)();
struct HMENU__;
typedef HMENU__* HMENU;
typedef WORD ATOM;

#define CALLBACK
#define WINAPI

struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;

struct POINT
{
    LONG x;
    LONG y;
};
typedef POINT* LPPOINT;

// QuadPart overlays the two halves; LowPart comes first, which fits a little-endian machine.
union LARGE_INTEGER
{
    struct
    {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};

#define LOWORD(l) ((WORD)(((ULONG_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((ULONG_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((ULONG_PTR)(w)) & 0xff))
// The upper half is shifted as a DWORD, since shifting 0x8000 or more as a signed int would
// overflow.
#define MAKELONG(a, b)                                                                                       \
    ((LONG)(((WORD)(((ULONG_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((ULONG_PTR)(b)) & 0xffff))) << 16))
// The DWORD cast stops sign extension: MAKELONG(0, 0x8000) is negative, yet becomes 0x80000000 in
// a 64-bit LPARAM.
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
// The SHORT cast restores the sign, so 0xFFFB reads as -5; coordinates can be negative left of or
// above the origin.
#define GET_X_LPARAM(lp) ((int)(SHORT)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(SHORT)HIWORD(lp))
#define GET_WHEEL_DELTA_WPARAM(wp) ((SHORT)HIWORD(wp))
#define WHEEL_DELTA 120
#define MAX_PATH 260
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
typedef intptr_t LONG_PTR;
