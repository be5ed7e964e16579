#pragma once
// Per-user folders, short path names, the desktop wallpaper setting and the
// registry, on this system: folders follow the XDG conventions, and the
// registry is a per-user file of our own (a profile file, one section a key).
#include "platform/win32/Win32Types.h"

typedef LONG HRESULT_W32;
#define S_OK ((HRESULT_W32)0)
#define E_FAIL ((HRESULT_W32)0x80004005L)

#define CSIDL_PERSONAL 0x0005
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_APPDATA 0x001A
#define CSIDL_FLAG_CREATE 0x8000

// CSIDL_APPDATA: $XDG_DATA_HOME or ~/.local/share; CSIDL_PERSONAL and
// CSIDL_DESKTOPDIRECTORY: the user's XDG documents and desktop folders (or
// ~/Documents, ~/Desktop). With CSIDL_FLAG_CREATE a missing folder is made;
// without it a missing folder fails. A path that would not fit MAX_PATH fails.
HRESULT_W32 SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, LPSTR path);

// This system has no short names: the long name itself, when the file exists.
DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size);

#define SPI_SETDESKWALLPAPER 0x0014
#define SPIF_UPDATEINIFILE 0x0001
#define SPIF_SENDCHANGE 0x0002
// SPI_SETDESKWALLPAPER records the image as the "Wallpaper" value of
// HKEY_CURRENT_USER "Control Panel\Desktop" (there is no desktop to change).
BOOL SystemParametersInfoA(UINT action, UINT param, LPVOID value, UINT winIni);

struct HKEY__;
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F
#define REG_SZ 1
#define REG_DWORD 4
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_MORE_DATA 234L

// Only HKEY_CURRENT_USER. Opening a key that has no values yet succeeds.
LONG RegOpenKeyExA(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegCloseKey(HKEY key);
// REG_SZ (the data's terminator, if any, is not stored) and REG_DWORD.
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegQueryValueExA(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegDeleteValueA(HKEY key, LPCSTR name);

// Test seam: the registry file (empty restores the per-user default).
void Win32SetRegistryFile(const char* path);
