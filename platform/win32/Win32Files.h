#pragma once
// File access with Windows semantics: names are matched without regard to
// case when the exact name does not exist, "\" separators are accepted, and
// file searches take a wildcard in their last component.
#include "platform/win32/Win32Types.h"

#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u

struct FILETIME
{
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAA
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};

// "dir/*.bmp": the folder part is taken as it is (case-insensitively when it
// does not exist as written), the last part is a wildcard of '*' and '?'
// matched without regard to case. "." and ".." are reported like Windows does.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE find);

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPVOID security, DWORD creation, DWORD flags,
                   HANDLE templateFile);
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, DWORD* read, LPVOID overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written, LPVOID overlapped);
BOOL CloseHandle(HANDLE handle);

BOOL CreateDirectoryA(LPCSTR path, LPVOID security);
// Makes the folder the process's working folder.
BOOL SetCurrentDirectoryA(LPCSTR path);
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists);
DWORD GetFileAttributesA(LPCSTR name);
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

// The on-disk name for a Windows-style name: "\" turned into "/", a name that
// exists as written taken at once, else each component that does not exist as
// written matched without regard to ASCII case (the smallest match when
// several differ only in case); from the first component without a match the
// rest is kept as written. The engine's one resolver of names.
#include <cstdio>
#include <string>
std::string Win32ResolveFileName(const std::string& name);

// Writes what the C library holds for the file and then the file itself
// through to the disk (FlushFileBuffers); false when either fails.
bool Win32FlushFileToDisk(std::FILE* file);
// Writes the entries of the folder holding path through to the disk, so that
// a file just renamed into it survives a power loss; false when it fails.
bool Win32FlushFolderToDisk(const std::string& path);

// Creates `path` afresh, for writing and reading back, as the temporary file
// of a save. A stale file or link of that name is removed first, and the file
// is made by this call or the call fails (never opened through a link put
// there, never one made meanwhile by someone else). Null when it cannot be
// made; when a folder is in the way, Win32SaveFailureDetail says so.
std::FILE* Win32CreateTemporaryFile(const std::string& path);
// What stopped the last save of this thread (Win32CreateTemporaryFile,
// CopyFileA, WritePrivateProfileStringA) when a path was in the way, as text
// to follow "cannot save <file>": " (the folder <path> is in the way)".
// Empty when that save went through or failed for another reason.
std::string Win32SaveFailureDetail();

// Ends the writing of `temporary`, the new content of `target`, and closes
// `file` in every case. When `ok` (every write of the caller succeeded), the
// stream reports no error, its bytes reach the disk and it closes cleanly, the
// temporary file is renamed over the target and the folder's entries follow
// it to the disk. Otherwise the temporary file is removed and the target is
// left exactly as it was. True when the target now holds the new content.
bool Win32ReplaceFile(std::FILE* file, bool ok, const std::string& temporary, const std::string& target);

// From this call on, a write that would take a file past the process's size
// limit fails (EFBIG) as a write to a full disk fails, instead of ending the
// process by the signal the system sends with it. Called once at start.
void Win32FailOversizedWrites();
