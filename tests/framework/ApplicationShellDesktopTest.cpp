// The shell's desktop services against a home folder of the test's own: the
// per-user folder and its name, copies to the desktop and documents folders,
// the wallpaper and screen saver settings, and the addresses it opens.
#include "framework/shell/ApplicationWin32.h"

#include "platform/win32/Win32Shell.h"
#include "tests/framework/ApplicationShellTestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using shell_test::ExeFolderScratch;
using shell_test::ReadFile;
using testing_support::ScopedEnv;

namespace
{

namespace fs = std::filesystem;

// HOME, the XDG folders and the registry file all inside one temporary folder.
class ShellDesktop : public ::testing::Test
{
protected:
    // The root ends with '/', so names are appended to it directly, while home has no slash at its
    // end and the tests add "/Desktop" themselves. Four variables are redirected before the body
    // runs, so the calls made there already see the test's own folders.
    ShellDesktop()
        : m_root(rootFolder.Path()), home(m_root + "home"), homeEnv("HOME", home),
          dataEnv("XDG_DATA_HOME", m_root + "data"), configEnv("XDG_CONFIG_HOME", m_root + "config"),
          headlessEnv("MORVEX_HEADLESS", "1")
    {
        EngineContext::logVerbosity = 4;
        // These calls also make home itself. The data folder is left unmade here, so the user-data
        // test shows that the shell makes the whole chain below the root.
        fs::create_directories(home + "/Desktop");
        fs::create_directories(home + "/Documents");
        Win32SetRegistryFile(nullptr);
        shell.SetApplicationName("Kelvarion: Test");
    }

    // A text value of HKEY_CURRENT_USER "Control Panel\Desktop"; "<none>" when absent.
    static std::string DesktopValue(const char* name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &key) != ERROR_SUCCESS)
            return "<no key>";
        char data[1024] = {};
        DWORD size = sizeof data;
        DWORD type = 0;
        const LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
        // The key is closed before the result is looked at, so a found and an absent value release
        // it alike.
        RegCloseKey(key);
        return rc == ERROR_SUCCESS ? std::string(data) : std::string("<none>");
    }

    bool Logged(const std::string& text) const { return shell_test::Logged(log, text); }

    // The order of these members matters. The variables take their values from m_root and home,
    // which need rootFolder, and the shell is built last, when the environment is in place.
    // Destruction runs backwards: the shell goes first, while its folders, variables and log still
    // stand.
    testing_support::TestLog log;
    testing_support::TempFolder rootFolder;
    std::string m_root; // ends with '/'
    std::string home;
    ScopedEnv homeEnv, dataEnv, configEnv, headlessEnv;
    wf::ApplicationWin32 shell;
};

TEST(ShellFolderName, ColonsAndOtherForbiddenCharactersBecomeBlanks)
{
    // Each forbidden character becomes one blank, and blanks are not merged, so the length stays
    // the same: x<y>|?*" gives x, a blank, y and five blanks. A name with nothing left but blanks
    // and dots, such as " . :", becomes "_".
    const struct
    {
        const char* name;
        const char* folder;
    } cases[] = {{"A:B", "A B"},
                 {"Kelvarion: The Game", "Kelvarion  The Game"},
                 {"v1.2 (demo)", "v1.2 (demo)"},
                 {"a/b\\c", "a b c"},
                 {"x<y>|?*\"", "x y     "},
                 {"tab\there", "tab here"},
                 // Names that would be the folder itself or its parent.
                 {"..", "_"},
                 {".", "_"},
                 {"", "_"},
                 {" . :", "_"}};
    for (const auto& c : cases)
        EXPECT_EQ(wf::ApplicationWin32::FolderName(c.name), c.folder) << c.name;
}

TEST_F(ShellDesktop, UserDataFolderIsMadeUnderTheApplicationDataFolder)
{
    // With no game folder given, the name comes from the application name set by the fixture.
    // "Kelvarion: Test" gets a blank for its colon and keeps the one after it, hence the two
    // blanks in the expected path.
    shell.SetupUserDataFolder("Ostrevan", "");
    const std::string expected = m_root + "data/Ostrevan/Kelvarion  Test/";
    EXPECT_EQ(shell.GetUserDataPath(), expected);
    EXPECT_TRUE(fs::is_directory(expected));

    // A second call replaces the path of the first, and a folder given by name goes through the
    // same replacement as the application name.
    shell.SetupUserDataFolder("Ostrevan", "A:B");
    EXPECT_EQ(shell.GetUserDataPath(), m_root + "data/Ostrevan/A B/");
    EXPECT_TRUE(fs::is_directory(shell.GetUserDataPath()));

    // A game folder that would climb out stays inside the maker's folder.
    shell.SetupUserDataFolder("Ostrevan", "..");
    EXPECT_EQ(shell.GetUserDataPath(), m_root + "data/Ostrevan/_/");
}

TEST_F(ShellDesktop, UserDataFolderStaysWhenNoFolderCanBeMade)
{
    // No application-data folder: HOME is a file, and XDG_DATA_HOME is not a path.
    std::ofstream(m_root + "file") << "x";
    ScopedEnv noHome("HOME", m_root + "file");
    ScopedEnv noData("XDG_DATA_HOME", "");
    // A path that the set-up would not produce, so finding it afterwards proves that a failed call
    // left the old one alone.
    shell.SetUserDataPath("/before/");
    shell.SetupUserDataFolder("Ostrevan", "Game");
    EXPECT_EQ(shell.GetUserDataPath(), "/before/");

    // The application-data folder exists, but the maker's folder cannot be made in it.
    fs::create_directories(m_root + "data");
    // A plain file with the maker's name blocks the making of a folder with that name.
    std::ofstream(m_root + "data/Ostrevan") << "in the way";
    ScopedEnv data("XDG_DATA_HOME", m_root + "data");
    shell.SetupUserDataFolder("Ostrevan", "Game");
    EXPECT_EQ(shell.GetUserDataPath(), "/before/");
    // Said by the start-up, once the log has its place.
    EXPECT_EQ(shell.GetUnmadeUserDataPath(), m_root + "data/Ostrevan/Game/");
    // With the file gone the same call succeeds, so an earlier failure is not remembered against
    // it. Success also empties the unmade path, which would otherwise report a folder that now
    // exists.
    fs::remove(m_root + "data/Ostrevan");
    shell.SetupUserDataFolder("Ostrevan", "Game");
    EXPECT_EQ(shell.GetUserDataPath(), m_root + "data/Ostrevan/Game/");
    EXPECT_EQ(shell.GetUnmadeUserDataPath(), "");
}

TEST_F(ShellDesktop, SavePathToDocumentsIsTheDocumentsFolderAndTheFileName)
{
    const std::string documents = home + "/Documents";
    // Just the part after the last slash or backslash counts, so "../../c.txt" cannot leave the
    // documents folder. A path that ends in a separator or in ".." names no file and gives an
    // empty string. No source file exists for these names; the call works on the text and the
    // folder.
    const struct
    {
        const char* rel;
        std::string path;
    } cases[] = {{"a/b/c.txt", documents + "/c.txt"},
                 {"a\\b\\c.txt", documents + "/c.txt"},
                 {"c.txt", documents + "/c.txt"},
                 {"../../c.txt", documents + "/c.txt"},
                 {"a/b/", ""},
                 {"", ""},
                 {"a/..", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(shell.getSavePathToDocuments(c.rel), c.path) << c.rel;

    // This removal works on an empty folder alone, so it also relies on the calls above having
    // made no files. Without the folder the answer is empty, and the folder is not made anew.
    fs::remove(documents);
    EXPECT_EQ(shell.getSavePathToDocuments("c.txt"), "");
}

TEST_F(ShellDesktop, CopiesGoToTheDesktopAndDocumentsUnderTheirOwnName)
{
    ExeFolderScratch scratch;
    // Both methods have the same signature, so one loop drives them through member pointers. The
    // second argument set to true means that an existing copy is kept and the call fails.
    const struct
    {
        bool (wf::ApplicationWin32::*save)(const ph::string&, bool);
        std::string folder;
    } targets[] = {{&wf::ApplicationWin32::saveToDesktop, home + "/Desktop"},
                   {&wf::ApplicationWin32::saveToDocuments, home + "/Documents"}};
    for (const auto& t : targets)
    {
        const std::string copy = t.folder + "/poster.txt";
        scratch.Write("art/poster.txt", "first");
        EXPECT_TRUE((shell.*t.save)(scratch.Rel("art\\poster.txt"), true)) << t.folder;
        EXPECT_EQ(ReadFile(copy), "first");

        // The source now differs from the copy, so the content tells which call wrote: with true
        // the copy stays "first", with false it becomes "second".
        scratch.Write("art/poster.txt", "second");
        EXPECT_FALSE((shell.*t.save)(scratch.Rel("art/poster.txt"), true)) << "the copy exists";
        EXPECT_EQ(ReadFile(copy), "first");
        EXPECT_TRUE((shell.*t.save)(scratch.Rel("art/poster.txt"), false));
        EXPECT_EQ(ReadFile(copy), "second");

        EXPECT_FALSE((shell.*t.save)(scratch.Rel("art/missing.txt"), false));
        EXPECT_FALSE((shell.*t.save)(scratch.Rel("art/"), false));
    }
    // A copy kept on purpose and a source that is not there are no failed save.
    EXPECT_EQ(log.ErrorLines(), std::vector<std::string>{});

    // The desktop folder is taken away with the copy in it. The save must fail and must not make
    // the folder again.
    fs::remove_all(home + "/Desktop");
    EXPECT_FALSE(shell.saveToDesktop(scratch.Rel("art/poster.txt"), false)) << "no desktop folder";
    EXPECT_FALSE(fs::exists(home + "/Desktop"));
}

// A copy that does not fit leaves the copy that was there as it was, and says
// so in the log.
TEST_F(ShellDesktop, ACopyThatDoesNotFitLeavesTheCopyThatWasThere)
{
    ExeFolderScratch scratch;
    // The source is 100000 bytes and the limit below is 50000, so the write breaks off part of the
    // way through.
    scratch.Write("art/poster.txt", std::string(100000, 'p'));
    const std::string copy = home + "/Documents/poster.txt";
    std::ofstream(copy) << "the poster that was there";
    // Starts as true, so the false checked below can come from the call alone.
    bool saved = true;
    {
        // Room for the log's own lines, not for the copy.
        testing_support::FileSizeLimit limit(50000);
        ASSERT_TRUE(limit.IsSet());
        saved = shell.saveToDocuments(scratch.Rel("art/poster.txt"), false);
    }
    // The checks stand after the block, when the limit object is gone, so reading, listing and
    // reporting do not run under it.
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(copy), "the poster that was there");
    EXPECT_EQ(log.ErrorLines(), std::vector<std::string>{"cannot save " + copy});
    // The folder is listed to show that the failed save left no partial or temporary file beside
    // the old copy.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(home + "/Documents"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"poster.txt"});
}

TEST_F(ShellDesktop, CopiesOfFilesOutsideTheGameFolderAreRefused)
{
    ExeFolderScratch scratch;
    std::ofstream(m_root + "secret") << "secret";
    // The absolute path names a file that exists, so a refusal there rests on the path and not on
    // a missing source. The others climb out with slashes or backslashes, or end in ".." and name
    // a folder.
    const std::string cases[] = {"../" + scratch.Rel("x"), m_root + "secret", scratch.Rel("../../secret"),
                                 scratch.Rel("..\\..\\secret"), scratch.Rel("art/..")};
    for (const std::string& rel : cases)
    {
        EXPECT_FALSE(shell.saveToDesktop(rel, false)) << rel;
        EXPECT_FALSE(shell.saveToDocuments(rel, false)) << rel;
    }
    EXPECT_TRUE(fs::is_empty(home + "/Desktop"));
    EXPECT_TRUE(fs::is_empty(home + "/Documents"));
    EXPECT_TRUE(Logged("Copy refused: " + m_root + "secret"));
}

TEST_F(ShellDesktop, WallpaperIsSetOnlyForAnImageOfTheGame)
{
    ExeFolderScratch scratch;
    // The first image lies inside the game folder but is missing, the second lies outside it; each
    // has its own log line. WallpaperStyle is checked too, since neither failure may leave half of
    // the settings written.
    shell.setWallpaper(scratch.Rel("walls/missing.png"));
    shell.setWallpaper("../outside.png");
    EXPECT_EQ(DesktopValue("WallpaperStyle"), "<none>");
    EXPECT_EQ(DesktopValue("Wallpaper"), "<none>");
    EXPECT_TRUE(Logged("Wallpaper path refused: ../outside.png"));
    EXPECT_TRUE(Logged("Wallpaper image not found: "));

    scratch.Write("walls/wall.png", "image");
    // The name goes in relative and with a backslash, and the registry gets the absolute path.
    // Style 2 with tiling 0 is the stretched wallpaper of Windows.
    shell.setWallpaper(scratch.Rel("walls\\wall.png"));
    EXPECT_EQ(DesktopValue("WallpaperStyle"), "2");
    EXPECT_EQ(DesktopValue("TileWallpaper"), "0");
    EXPECT_EQ(DesktopValue("Wallpaper"), scratch.Abs("walls/wall.png"));
    // Into the test's own settings, not the user's.
    EXPECT_TRUE(fs::exists(m_root + "config/morvex/registry.ini"));
}

TEST_F(ShellDesktop, ScreenSaverNamesTheScreenSaverBesideTheProgram)
{
    const std::string saver = wf::ApplicationWin32::ExecutableFolder() + "framework_tests.scr";
    // A file left over from an earlier run would turn the "not found" half into a false failure,
    // so the test stops here if there is one.
    ASSERT_FALSE(fs::exists(saver));
    shell.setAsScreensaver(true);
    EXPECT_EQ(DesktopValue("SCRNSAVE.EXE"), "<none>") << "nothing to name without the file";
    EXPECT_TRUE(Logged("Screen saver not found: " + saver));

    std::ofstream(saver) << "saver";
    shell.setAsScreensaver(true);
    // The value is read first and the file removed before the comparison, so the file does not
    // stay in the program's folder whatever the outcome. Switching the screen saver off then works
    // without the file and removes the value.
    const std::string stored = DesktopValue("SCRNSAVE.EXE");
    fs::remove(saver);
    EXPECT_EQ(stored, saver);
    shell.setAsScreensaver(false);
    EXPECT_EQ(DesktopValue("SCRNSAVE.EXE"), "<none>");
}

TEST_F(ShellDesktop, OnlyWebAddressesAreOpened)
{
    // Other schemes, a bare path, a program name and the empty string are all refused. Each
    // refusal logs the address followed by a colon, so the empty one gives "Not opening address
    // :".
    const char* refused[] = {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm",
                             "calc.exe",           "ftp://example.org/",  ""};
    for (const char* url : refused)
    {
        shell.OpenURL(url);
        EXPECT_TRUE(Logged(std::string("Not opening address ") + url + ":")) << url;
    }
    // An accepted address writes no log line, so an unchanged count shows that neither of the two
    // was refused.
    const size_t before = log.Lines().size();
    shell.OpenURL("https://example.org/play");
    shell.OpenURL("http://example.org/");
    EXPECT_EQ(log.Lines().size(), before);
}

} // namespace
