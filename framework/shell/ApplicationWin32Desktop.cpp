// The desktop services of the shell: the per-user folder, addresses opened in
// the browser, the screen saver and wallpaper settings, copies to the desktop
// and documents folders, and running a program of the game's folder.
//
// Paths that scripts pass are relative to the executable's folder. One that is
// absolute or climbs out with ".." is refused with a log line, and a file
// copied to a user folder keeps only its own name, so nothing reaches outside
// the folders meant.
#include "framework/shell/ApplicationWin32.h"

#include "engine/ENG_Impl.h"
#include "foundation/EngineContext.h"
#include "foundation/Log.h"
#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32Process.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"

#include <cstring>
#include <vector>

namespace wf
{
namespace
{

// Paths are built with the system's own separator; "\" in a script's path is
// read as one too.
const char kSeparator = '/';
const char* const kDesktopKey = "Control Panel\\Desktop";
const char* const kScreenSaverValue = "SCRNSAVE.EXE";
// Characters that no file name may hold on either system.
const char* const kNotInFileNames = "<>:\"/\\|?*";

ph::string Normalized(const ph::string& path)
{
    ph::string out = path;
    for (char& c : out)
        if (c == '\\')
            c = kSeparator;
    return out;
}

// A path that stays inside the folder it is taken from.
bool IsSafeRelativePath(const ph::string& path)
{
    if (path.empty() || path[0] == kSeparator)
        return false;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find(kSeparator, start);
        if (end == ph::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// The part after the last separator; "." and ".." are no file names.
ph::string FileNameOf(const ph::string& normalizedPath)
{
    const size_t cut = normalizedPath.rfind(kSeparator);
    const ph::string name = cut == ph::string::npos ? normalizedPath : normalizedPath.substr(cut + 1);
    return name == "." || name == ".." ? ph::string() : name;
}

bool IsFile(const ph::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(const ph::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

ph::string ShellFolder(int folder)
{
    char path[MAX_PATH];
    if (SHGetFolderPathA(nullptr, folder, nullptr, 0, path) != S_OK)
        return ph::string();
    return path;
}

ph::string ExecutablePath()
{
    char path[4096];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    return ph::string(path, n);
}

// The executable with the extension "scr" (added when its name has none).
ph::string ScreenSaverPath()
{
    const ph::string exe = ExecutablePath();
    const size_t nameStart = exe.find_last_of("/\\") + 1;
    const size_t dot = exe.rfind('.');
    if (dot == ph::string::npos || dot < nameStart)
        return exe + ".scr";
    return exe.substr(0, dot + 1) + "scr";
}

void SetText(HKEY key, const char* name, const char* text)
{
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>(std::strlen(text) + 1));
}

} // namespace

ph::string ApplicationWin32::FolderName(const ph::string& name)
{
    ph::string out = name;
    bool meaningful = false;
    for (char& c : out)
    {
        if (static_cast<unsigned char>(c) < 0x20 || std::strchr(kNotInFileNames, c))
            c = ' ';
        if (c != ' ' && c != '.')
            meaningful = true;
    }
    return meaningful ? out : ph::string("_");
}

ph::string ApplicationWin32::ExecutableFolder()
{
    const ph::string exe = ExecutablePath();
    const size_t cut = exe.find_last_of("/\\");
    return cut == ph::string::npos ? ph::string() : exe.substr(0, cut + 1);
}

void ApplicationWin32::SetupUserDataFolder(const ph::string& makerFolder, const ph::string& gameFolder)
{
    const ph::string game = FolderName(gameFolder.empty() ? m_applicationName : gameFolder);
    const ph::string appData = ShellFolder(CSIDL_APPDATA | CSIDL_FLAG_CREATE);
    if (appData.empty())
        return;
    ph::string path = appData + kSeparator + FolderName(makerFolder) + kSeparator;
    CreateDirectoryA(path.c_str(), nullptr);
    path += game + kSeparator;
    CreateDirectoryA(path.c_str(), nullptr);
    if (!IsFolder(path))
    {
        // Profiles and the log would go nowhere: keep the folder used so far.
        // The start-up says so once the log has its place.
        m_unmadeUserDataPath = path;
        return;
    }
    m_unmadeUserDataPath.clear();
    m_userDataPath = path;
}

void ApplicationWin32::OpenURL(const ph::string& url)
{
    if (url.compare(0, 7, "http://") != 0 && url.compare(0, 8, "https://") != 0)
    {
        LOG(1) << "Not opening address " << url << ": only http and https addresses are opened";
        return;
    }
    ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void ApplicationWin32::setAsScreensaver(bool on)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    if (!on)
        RegDeleteValueA(key, kScreenSaverValue);
    else
    {
        const ph::string path = ScreenSaverPath();
        char shortPath[MAX_PATH];
        const DWORD n = GetShortPathNameA(path.c_str(), shortPath, sizeof shortPath);
        // Without the screen saver file there is nothing to name: the setting stays.
        if (n == 0 || n >= sizeof shortPath)
            LOG(1) << "Screen saver not found: " << path;
        else
            RegSetValueExA(key, kScreenSaverValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(shortPath),
                           n + 1);
    }
    RegCloseKey(key);
}

void ApplicationWin32::setWallpaper(const ph::string& relPath)
{
    const ph::string rel = Normalized(relPath);
    if (!IsSafeRelativePath(rel))
    {
        LOG(1) << "Wallpaper path refused: " << relPath;
        return;
    }
    ph::string image = ExecutableFolder() + rel;
    // Checked first, so that a missing image changes no setting.
    if (!IsFile(image))
    {
        LOG(1) << "Wallpaper image not found: " << image;
        return;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS)
    {
        SetText(key, "WallpaperStyle", "2");
        SetText(key, "TileWallpaper", "0");
        RegCloseKey(key);
    }
    SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, &image[0], SPIF_UPDATEINIFILE);
}

void ApplicationWin32::runProcess(const ph::string& exeRelPath, const ph::string& commandLine)
{
    const ph::string rel = Normalized(exeRelPath);
    if (!IsSafeRelativePath(rel))
    {
        LOG(1) << "Program path refused: " << exeRelPath;
        return;
    }
    ENG_Impl* eng = EngineContext::engineInstance;
    const bool wasWindowed = !eng || eng->System_GetStateBool(ENG_WINDOWED);
    if (!wasWindowed)
        eng->System_SetStateBool(ENG_WINDOWED, true);
    const bool hasWindow = m_windowHandle && IsWindow(m_windowHandle);
    if (hasWindow)
        ShowWindow(m_windowHandle, SW_SHOWMINNOACTIVE);

    const ph::string program = ExecutableFolder() + rel;
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                       nullptr, &startup, &process))
    {
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    else
        LOG(1) << "Can't start program " << program;

    if (hasWindow)
        ShowWindow(m_windowHandle, SW_RESTORE);
    if (!wasWindowed)
        eng->System_SetStateBool(ENG_WINDOWED, false);
}

bool ApplicationWin32::SaveToFolder(int folder, const ph::string& relPath, bool failIfExists)
{
    const ph::string target = ShellFolder(folder);
    if (target.empty())
        return false;
    const ph::string rel = Normalized(relPath);
    const ph::string name = FileNameOf(rel);
    if (name.empty())
        return false;
    if (!IsSafeRelativePath(rel))
    {
        LOG(1) << "Copy refused: " << relPath;
        return false;
    }
    const ph::string from = ExecutableFolder() + rel;
    const ph::string to = target + kSeparator + name;
    const bool existed = GetFileAttributesA(to.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (CopyFileA(from.c_str(), to.c_str(), failIfExists ? TRUE : FALSE))
        return true;
    // A copy kept on purpose and a missing source are no failed save; any
    // other failure left the target as it was.
    const DWORD source = GetFileAttributesA(from.c_str());
    if (!(failIfExists && existed) && source != INVALID_FILE_ATTRIBUTES &&
        !(source & FILE_ATTRIBUTE_DIRECTORY))
        LOG(0) << "cannot save " << to << Win32SaveFailureDetail();
    return false;
}

bool ApplicationWin32::saveToDesktop(const ph::string& relPath, bool failIfExists)
{
    return SaveToFolder(CSIDL_DESKTOPDIRECTORY, relPath, failIfExists);
}

bool ApplicationWin32::saveToDocuments(const ph::string& relPath, bool failIfExists)
{
    return SaveToFolder(CSIDL_PERSONAL, relPath, failIfExists);
}

ph::string ApplicationWin32::getSavePathToDocuments(const ph::string& relPath)
{
    const ph::string documents = ShellFolder(CSIDL_PERSONAL);
    const ph::string name = FileNameOf(Normalized(relPath));
    if (documents.empty() || name.empty())
        return ph::string();
    return documents + kSeparator + name;
}

} // namespace wf
