#pragma once
// The Windows half of the application shell: the engine window with its
// window procedure (which feeds the engine's input queue), the engine's
// start-up in place of its own, the Win+Tab keyboard hook that leaves full
// screen, and the desktop services that scripts can call.
#include "framework/shell/ApplicationBase.h"
#include "platform/win32/Win32Input.h"

namespace wf
{

class ApplicationWin32 : public ApplicationBase
{
public:
    ApplicationWin32();
    // Gives up the window-owner entry and removes the keyboard hook.
    ~ApplicationWin32() override;

    // Registers the window class, opens the window, starts the engine's
    // input and Direct3D device and checks the resolution the device got.
    bool Init() override;
    HWND GetWindowHandle() override { return m_windowHandle; }
    // Only http and https addresses are opened.
    void OpenURL(const ph::string& url) override;
    void setAsScreensaver(bool on) override;
    void setWallpaper(const ph::string& relPath) override;
    // Runs a program of the executable's folder and waits until it ends.
    void runProcess(const ph::string& exeRelPath, const ph::string& commandLine) override;
    bool saveToDesktop(const ph::string& relPath, bool failIfExists) override;
    bool saveToDocuments(const ph::string& relPath, bool failIfExists) override;
    ph::string getSavePathToDocuments(const ph::string& relPath) override;
    void UpdateWindowTitle() override;
    void SetupUserDataFolder(const ph::string& makerFolder, const ph::string& gameFolder) override;
    bool CreateRenderer() override;

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // The window procedure drops a move to the last queued move position, which
    // it keeps for the process, (0, 0) at first. Puts it back to (0, 0), for a
    // process that runs one case after another.
    static void ForgetLastMove();
    static LRESULT CALLBACK KeyboardHookProc(int code, WPARAM message, LPARAM data);

    // A name usable as one folder name: ':' and the other characters a file
    // name cannot hold become blanks; a name that would mean the folder
    // itself or its parent (empty, or only dots and blanks) becomes "_".
    static ph::string FolderName(const ph::string& name);
    // The executable's folder, ending with a separator.
    static ph::string ExecutableFolder();

protected:
    // Installs KeyboardHookProc as the low-level keyboard hook of every
    // thread (once). The application's constructor calls it and registers
    // the shell as the window owner (EngineContext::shell), which the window
    // procedure asks before the window closes; both end with the shell.
    void InstallKeyboardHook();

    HMODULE m_moduleHandle;
    HWND m_windowHandle;
    HHOOK m_keyboardHook;

private:
    bool SaveToFolder(int folder, const ph::string& relPath, bool failIfExists);
    void CheckResolution();
};

} // namespace wf
