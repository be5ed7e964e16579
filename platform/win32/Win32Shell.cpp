/*
 * Serves folder, wallpaper and registry calls from environment variables, the user's
 * user-dirs.dirs and one profile file. Folder lookups settle on a path and check or create it
 * before it reaches the caller's buffer. Registry values are reached through a heap-allocated key
 * that holds only its section path: open it, set, query or delete values through it, then close
 * it. Values travel as tagged one-line text, and each access asks for the profile file's path
 * anew. The wallpaper call is simply a client of these registry functions.
 */
#include "platform/win32/Win32Shell.h"

#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32Profile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// Override set by Win32SetRegistryFile; while it is empty, RegistryFile works out the per-user
// path on each call.
std::string registryFile;

std::string Home()
{
    const char* home = std::getenv("HOME");
    std::string h = home && *home ? std::string(home) : std::string("/tmp");
    // Callers append "/..." to the result, so trailing slashes go: "/home/u//" becomes "/home/u".
    // The size check keeps a lone "/" from becoming empty.
    while (h.size() > 1 && h.back() == '/')
        h.pop_back();
    return h;
}

std::string FromEnvironment(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    // Only a value starting with '/' counts, so a relative setting cannot tie the result to the
    // working directory; unset and empty also give the fallback.
    return value && *value == '/' ? std::string(value) : fallback;
}

// XDG_*_DIR="$HOME/Folder" from the user's user-dirs.dirs, if it names one.
std::string UserDir(const char* name, const std::string& fallback)
{
    const std::string config = FromEnvironment("XDG_CONFIG_HOME", Home() + "/.config");
    FILE* f = std::fopen((config + "/user-dirs.dirs").c_str(), "r");
    if (!f)
        return fallback;
    std::string result = fallback;
    char line[1024];
    const size_t nameLength = std::strlen(name);
    while (std::fgets(line, sizeof line, f))
    {
        // The '=' must follow the name at once, or a longer name with the same prefix would match.
        // After a match of nameLength characters, that index is at worst the terminator.
        if (std::strncmp(line, name, nameLength) != 0 || line[nameLength] != '=')
            continue;
        std::string value = line + nameLength + 1;
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With a home of /home/u, "$HOME/Docs" becomes "/home/u/Docs"; no other variable is
        // expanded.
        if (value.compare(0, 5, "$HOME") == 0)
            value = Home() + value.substr(5);
        // A relative or empty value is skipped, and a later matching line replaces an earlier one.
        if (!value.empty() && value[0] == '/')
            result = value;
    }
    std::fclose(f);
    return result;
}

bool MakeFolders(const std::string& path)
{
    // mkdir makes one level at a time, so each prefix is tried in turn: "/a/b" makes "/a", then
    // "/a/b". Starting at 1 skips the empty prefix before a leading slash.
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/')
        {
            const std::string part = path.substr(0, i);
            if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        }
    return true;
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string RegistryFile()
{
    if (!registryFile.empty())
        return registryFile;
    // The default folder is created even when the caller only wants to read; an override path is
    // returned as it is, with no folder made.
    const std::string folder = FromEnvironment("XDG_CONFIG_HOME", Home() + "/.config") + "/morvex";
    MakeFolders(folder);
    return folder + "/registry.ini";
}

} // namespace

// A key is its path; the record lives until RegCloseKey.
struct HKEY__
{
    std::string path;
};

HRESULT_W32 SHGetFolderPathA(HWND, int folder, HANDLE, DWORD, LPSTR path)
{
    if (!path)
        return E_FAIL;
    // Emptied first, so each failure below leaves an empty string instead of old buffer contents.
    path[0] = 0;
    std::string result;
    // The flag sits above the low byte, so 0x801A still selects CSIDL_APPDATA (0x1A).
    switch (folder & 0xFF)
    {
    case CSIDL_APPDATA:
        result = FromEnvironment("XDG_DATA_HOME", Home() + "/.local/share");
        break;
    case CSIDL_PERSONAL:
        result = UserDir("XDG_DOCUMENTS_DIR", Home() + "/Documents");
        break;
    case CSIDL_DESKTOPDIRECTORY:
        result = UserDir("XDG_DESKTOP_DIR", Home() + "/Desktop");
        break;
    default:
        return E_FAIL;
    }
    // The longest accepted path is 259 characters, leaving one for the terminator. Testing this
    // before MakeFolders means an overlong path creates nothing.
    if (result.size() >= MAX_PATH)
        return E_FAIL;
    if (!IsFolder(result) && (!(folder & CSIDL_FLAG_CREATE) || !MakeFolders(result)))
        return E_FAIL;
    std::memcpy(path, result.c_str(), result.size() + 1);
    return S_OK;
}

DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size)
{
    if (!longPath || GetFileAttributesA(longPath) == INVALID_FILE_ATTRIBUTES)
        return 0;
    const size_t n = std::strlen(longPath);
    // The two results differ by the terminator: a 10-character path with size 10 copies nothing
    // and returns 11, with size 11 it is copied and returns 10.
    if (!shortPath || size <= n)
        return static_cast<DWORD>(n + 1); // the size needed
    std::memcpy(shortPath, longPath, n + 1);
    return static_cast<DWORD>(n);
}

BOOL SystemParametersInfoA(UINT action, UINT, LPVOID value, UINT)
{
    if (action != SPI_SETDESKWALLPAPER || !value)
        return FALSE;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_WRITE, &key) != ERROR_SUCCESS)
        return FALSE;
    const char* text = static_cast<const char*>(value);
    const LONG rc = RegSetValueExA(key, "Wallpaper", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                   static_cast<DWORD>(std::strlen(text) + 1));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? TRUE : FALSE;
}

void Win32SetRegistryFile(const char* path)
{
    registryFile = path ? path : "";
}

LONG RegOpenKeyExA(HKEY root, LPCSTR subKey, DWORD, REGSAM, PHKEY result)
{
    if (root != HKEY_CURRENT_USER || !subKey || !result)
        return ERROR_INVALID_PARAMETER;
    // The profile file is not touched here, which is why a key without values opens. The caller
    // owns the record and must pass it to RegCloseKey.
    HKEY key = new HKEY__;
    key->path = std::string("HKEY_CURRENT_USER\\") + subKey;
    *result = key;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    // HKEY_CURRENT_USER is a constant cast to a pointer, not an allocated record, so it must never
    // reach delete.
    if (!key || key == HKEY_CURRENT_USER)
        return ERROR_INVALID_PARAMETER;
    delete key;
    return ERROR_SUCCESS;
}

namespace
{

// Values are stored as "sz:text" or "dword:number"; line breaks are escaped.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        // Doubling the backslash keeps a literal backslash followed by n apart from an escaped
        // line break when Unescape reads it back.
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\\' && i + 1 < text.size())
        {
            const char n = text[++i];
            // Any character other than n or r stands for itself, which turns a doubled backslash
            // into one. A single backslash at the very end is kept.
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        }
        else
            out += text[i];
    }
    return out;
}

bool ValidName(LPCSTR name)
{
    // These characters have a meaning in the profile file's "[section]" and "name=value" lines, so
    // a name holding one could not be found again.
    return name && !std::strpbrk(name, "=\r\n[]");
}

} // namespace

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    if (!key || key == HKEY_CURRENT_USER || !ValidName(name) || (!data && size))
        return ERROR_INVALID_PARAMETER;
    std::string stored;
    if (type == REG_SZ)
    {
        std::string text(reinterpret_cast<const char*>(data), size);
        // Cutting at the first NUL makes the size with and without terminator equivalent: "abc"
        // with size 3 or 4 is stored as "sz:abc".
        const size_t end = text.find('\0');
        if (end != std::string::npos)
            text.resize(end);
        stored = "sz:" + Escape(text);
    }
    else if (type == REG_DWORD && size == 4)
    {
        DWORD v;
        std::memcpy(&v, data, 4);
        stored = "dword:" + std::to_string(v);
    }
    else
        return ERROR_INVALID_PARAMETER;
    const std::string file = RegistryFile();
    return WritePrivateProfileStringA(key->path.c_str(), name, stored.c_str(), file.c_str())
               ? ERROR_SUCCESS
               : ERROR_INVALID_PARAMETER;
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
    if (!key || key == HKEY_CURRENT_USER || !ValidName(name))
        return ERROR_INVALID_PARAMETER;
    bool found = false;
    const std::string file = RegistryFile();
    const std::string stored = Win32GetProfileString(key->path.c_str(), name, "", file.c_str(), &found);
    if (!found)
        return ERROR_FILE_NOT_FOUND;
    std::string bytes;
    DWORD kind = REG_SZ;
    if (stored.compare(0, 6, "dword:") == 0)
    {
        const DWORD v = static_cast<DWORD>(std::strtoul(stored.c_str() + 6, nullptr, 10));
        bytes.assign(reinterpret_cast<const char*>(&v), 4);
        kind = REG_DWORD;
    }
    else
    {
        // Text with neither tag is read as a string too. The terminator added next is part of the
        // reported size, so "sz:abc" yields 4 bytes.
        bytes = Unescape(stored.compare(0, 3, "sz:") == 0 ? stored.substr(3) : stored);
        bytes += '\0';
    }
    if (type)
        *type = kind;
    if (!size)
        return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    // The caller's capacity is saved before the needed size overwrites it. After ERROR_MORE_DATA,
    // or a call with null data, the caller therefore knows how much to allocate.
    const DWORD room = *size;
    *size = static_cast<DWORD>(bytes.size());
    if (!data)
        return ERROR_SUCCESS;
    if (room < bytes.size())
        return ERROR_MORE_DATA;
    std::memcpy(data, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY key, LPCSTR name)
{
    if (!key || key == HKEY_CURRENT_USER || !ValidName(name))
        return ERROR_INVALID_PARAMETER;
    const std::string file = RegistryFile();
    bool found = false;
    // This lookup only decides between ERROR_FILE_NOT_FOUND and success; the null value passed
    // below is what removes the entry.
    Win32GetProfileString(key->path.c_str(), name, "", file.c_str(), &found);
    if (!found)
        return ERROR_FILE_NOT_FOUND;
    WritePrivateProfileStringA(key->path.c_str(), name, nullptr, file.c_str());
    return ERROR_SUCCESS;
}
