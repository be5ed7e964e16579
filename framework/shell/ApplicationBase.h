#pragma once
// The platform-neutral half of the application shell: the application's name
// and version, its per-user folder, the requested and desktop sizes, the scale
// from logical units to window pixels, and the renderer. The window and the
// desktop services are the platform shell's (ApplicationWin32).
#include "foundation/Pointer.h"
#include "foundation/String.h"
#include "platform/win32/Win32Types.h"
#include "render/Renderer.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace wf
{

class ApplicationBase
{
public:
    // m_flags: the logical size differs from the window size.
    static const uint32_t kScaled = 0x1;

    ApplicationBase();
    virtual ~ApplicationBase();
    ApplicationBase(const ApplicationBase&) = delete;
    ApplicationBase& operator=(const ApplicationBase&) = delete;

    // The shell's operations, in their fixed order.
    virtual bool Init() = 0;
    virtual HWND GetWindowHandle() = 0;
    virtual void OpenURL(const ph::string& url) = 0;
    virtual void setAsScreensaver(bool on) = 0;
    virtual void setWallpaper(const ph::string& relPath) = 0;
    // Whether the window may close; the application may refuse.
    virtual bool QueryExit();
    virtual void runProcess(const ph::string& exeRelPath, const ph::string& commandLine) = 0;
    virtual bool saveToDesktop(const ph::string& relPath, bool failIfExists) = 0;
    virtual bool saveToDocuments(const ph::string& relPath, bool failIfExists) = 0;
    virtual ph::string getSavePathToDocuments(const ph::string& relPath) = 0;
    // Gives the engine the title (name, a blank, the version) for the window
    // it will open.
    virtual void UpdateWindowTitle();
    virtual void SetupUserDataFolder(const ph::string& makerFolder, const ph::string& gameFolder) = 0;
    virtual bool CreateRenderer() = 0;

    // The window title: name, a blank, the version.
    ph::string GetTitle() const { return m_applicationName + " " + m_version; }

    // Not GetName: the application is also a scene object, which has a name of its own.
    const ph::string& GetApplicationName() const { return m_applicationName; }
    void SetApplicationName(const ph::string& name) { m_applicationName = name; }
    const ph::string& GetVersion() const { return m_version; }
    void SetVersion(const ph::string& version) { m_version = version; }
    // Ends with a separator once set.
    const ph::string& GetUserDataPath() const { return m_userDataPath; }
    void SetUserDataPath(const ph::string& path) { m_userDataPath = path; }

    int GetScreenWidth() const { return m_screenWidth; }
    int GetScreenHeight() const { return m_screenHeight; }
    void SetScreenSize(int width, int height)
    {
        m_screenWidth = width;
        m_screenHeight = height;
    }
    int GetDesktopWidth() const { return m_desktopWidth; }
    int GetDesktopHeight() const { return m_desktopHeight; }
    void SetDesktopSize(int width, int height)
    {
        m_desktopWidth = width;
        m_desktopHeight = height;
    }

    // Window pixels per logical unit.
    float GetXScale() const { return m_xScale; }
    float GetYScale() const { return m_yScale; }
    // Stores the scale and marks the logical size as differing from the window's.
    void SetScale(float x, float y);
    bool IsScaled() const { return (m_flags & kScaled) != 0; }

    pr::Renderer* GetRenderer() const { return m_renderer.get(); }

    // A line of the construction, held until the start-up has put the log in
    // the per-user folder: the first line of a run opens the log file, and a
    // line written earlier would leave the whole run's log in the working
    // folder.
    void HoldLogLine(int level, const ph::string& text);
    // Writes the held lines, in order, and forgets them.
    void WriteHeldLogLines();
    // Why the start-up could not go on, for the player (empty while nothing failed).
    const ph::string& GetStartFailure() const { return m_startFailure; }
    void SetStartFailure(const ph::string& why) { m_startFailure = why; }

    // The per-user folder that could not be made (empty when it was made, or
    // never asked for); the profiles and the log then go elsewhere.
    const ph::string& GetUnmadeUserDataPath() const { return m_unmadeUserDataPath; }

protected:
    uint32_t m_flags;
    ph::string m_applicationName;
    ph::string m_version;
    ph::string m_userDataPath;
    int m_screenWidth;
    int m_screenHeight;
    int m_desktopWidth;
    int m_desktopHeight;
    ph::Pointer<pr::Renderer> m_renderer;
    float m_xScale;
    float m_yScale;
    ph::string m_unmadeUserDataPath;
    ph::string m_startFailure;
    std::vector<std::pair<int, ph::string>> m_heldLogLines;
};

} // namespace wf
