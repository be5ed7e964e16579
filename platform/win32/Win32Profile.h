#pragma once
// Private profile (ini) files with Windows' rules: sections and keys match
// without regard to case, blanks around keys and values are dropped, a value
// in matching quotes loses them, a missing key gives the default. Writing
// changes only the line of the key (or adds it at the end of its section, or
// adds the section at the end of the file); every other byte stays as it was.
// The file is written beside the original and renamed over it.
#include "platform/win32/Win32Types.h"

#include <string>

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR result, DWORD size,
                               LPCSTR fileName);
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName);
// A null value removes the key, a null key the whole section.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// The value of one key, of any length; found is false when the key is missing
// (the result is then the default).
std::string Win32GetProfileString(const char* section, const char* key, const char* defaultValue,
                                  const char* fileName, bool* found = nullptr);
