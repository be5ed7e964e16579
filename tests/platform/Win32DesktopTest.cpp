// The desktop services of the Win32 layer: per-user folders, the registry
// file, the wallpaper setting, short names and starting programs.
#include "tests/support/HeadlessWin32.h"

#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32Process.h"
#include "platform/win32/Win32Shell.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

using namespace engine_test;

namespace
{

// Runs the layer's desktop calls in a throwaway home folder and checks them through the calls' own
// results and the files they leave. SetUp saves the environment, then points HOME and the registry
// file into the scratch folder; TearDown puts the environment back. These settings belong to the
// whole process, so the tests depend on that pairing. The registry and wallpaper tests share the
// same key, each starting from a fresh scratch folder.
class Win32Desktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        {
            // The value is copied into a string before the setenv calls below, which may
            // invalidate the pointer getenv returned.
            const char* value = std::getenv(name);
            saved.push_back({name, value ? value : "", value != nullptr});
        }
        home = scratch.Path();
        setenv("HOME", home.c_str(), 1);
        // A value inherited from the session would move the data folder out of the scratch home,
        // and the .local/share path expected below would not match.
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
        Win32SetRegistryFile((home + "registry.ini").c_str());
    }
    void TearDown() override
    {
        // Done while the scratch folder still exists: that member is destroyed with the fixture,
        // after TearDown has returned.
        Win32SetRegistryFile(nullptr);
        for (const Saved& v : saved)
        {
            if (v.present)
                setenv(v.name.c_str(), v.value.c_str(), 1);
            else
                unsetenv(v.name.c_str());
        }
    }

    struct Saved
    {
        std::string name, value;
        // Tells a variable set to an empty string from one not set at all; value is empty in both
        // cases.
        bool present;
    };
    std::vector<Saved> saved;

    // Returns the file's bytes unchanged. A file that cannot be opened gives an empty string, not
    // an error.
    std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    testing_support::TempFolder scratch;
    std::string home;
};

TEST_F(Win32Desktop, FoldersFollowTheXdgConventions)
{
    char path[MAX_PATH];
    // This has to come first: the next call creates the folder, and the missing case could not be
    // seen after it.
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, path), E_FAIL)
        << "missing and not asked to make";
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
    EXPECT_EQ(std::string(path), home + ".local/share");
    ::mkdir((home + ".config").c_str(), 0755);
    {
        // The inner scope closes the stream, so the line is on disk before the lookup reads it.
        // HOME ends in a slash here, yet the expected path has just one before Papers.
        std::ofstream dirs(home + ".config/user-dirs.dirs");
        dirs << "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    }
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
    EXPECT_EQ(std::string(path), home + "Papers");
    // The user-dirs file has no entry for the desktop, so the default name under the home folder
    // is used.
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
    EXPECT_EQ(std::string(path), home + "Desktop");
    // 300 characters exceed MAX_PATH, which is 260, by themselves, so the case does not depend on
    // the length of the scratch path.
    setenv("XDG_DATA_HOME", (home + std::string(300, 'x')).c_str(), 1);
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path), E_FAIL)
        << "a path longer than the buffer fails";
}

TEST_F(Win32Desktop, RegistryValuesRoundTripThroughTheFile)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    const char text[] = "C:\\GAME~1\\GAME.SCR";
    // sizeof counts the terminating zero: 19 bytes are stored for 18 characters, and the query
    // below must report 19 again.
    EXPECT_EQ(
        RegSetValueExA(key, "SCRNSAVE.EXE", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
        ERROR_SUCCESS);
    const DWORD number = 2;
    EXPECT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
              ERROR_SUCCESS);
    char back[64];
    DWORD size = sizeof back, type = 0;
    // The name is in lower case on purpose, as lookups ignore case. The size goes in as the
    // buffer's capacity and comes back as the bytes stored.
    EXPECT_EQ(RegQueryValueExA(key, "scrnsave.exe", nullptr, &type, reinterpret_cast<BYTE*>(back), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(back, text);
    EXPECT_EQ(size, sizeof text);
    DWORD n = 0;
    // The previous query left 19 here, so the capacity must be set again for the four-byte number.
    size = 4;
    EXPECT_EQ(RegQueryValueExA(key, "Count", nullptr, &type, reinterpret_cast<BYTE*>(&n), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(RegDeleteValueA(key, "SCRNSAVE.EXE"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "SCRNSAVE.EXE"), ERROR_FILE_NOT_FOUND);
    size = sizeof back;
    EXPECT_EQ(RegQueryValueExA(key, "SCRNSAVE.EXE", nullptr, &type, reinterpret_cast<BYTE*>(back), &size),
              ERROR_FILE_NOT_FOUND);
    // An equals sign in a value name is refused. The 2 bytes are the x and its terminator.
    EXPECT_EQ(RegSetValueExA(key, "bad=name", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(Win32Desktop, WallpaperIsRecordedUnderTheDesktopKey)
{
    char image[] = "/games/data/wall.jpg";
    EXPECT_TRUE(SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, image, SPIF_UPDATEINIFILE));
    // The wallpaper is read back through the registry calls, which shows that both use the same
    // store.
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &key);
    char back[64];
    DWORD size = sizeof back;
    EXPECT_EQ(RegQueryValueExA(key, "Wallpaper", nullptr, nullptr, reinterpret_cast<BYTE*>(back), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(back, image);
    RegCloseKey(key);
    EXPECT_FALSE(SystemParametersInfoA(0x1234, 0, image, 0));
}

TEST_F(Win32Desktop, ShortNamesAreTheLongNamesOfExistingFiles)
{
    const std::string file = home + "a long name.scr";
    std::ofstream(file) << "x";
    char shortName[MAX_PATH];
    // On success the length leaves out the terminator; when the buffer is too small, the size
    // needed includes it. A 30-character path gives 30 here and 31 below.
    EXPECT_EQ(GetShortPathNameA(file.c_str(), shortName, sizeof shortName), file.size());
    EXPECT_EQ(std::string(shortName), file);
    EXPECT_EQ(GetShortPathNameA(file.c_str(), shortName, 4), file.size() + 1) << "too small: the size needed";
    EXPECT_EQ(GetShortPathNameA((home + "missing.scr").c_str(), shortName, sizeof shortName), 0u);
}

TEST_F(Win32Desktop, CommandLinesSplitByWindowsRules)
{
    using Args = std::vector<std::string>;
    EXPECT_EQ(Win32SplitCommandLine("prog a  b"), (Args{"prog", "a", "b"}));
    EXPECT_EQ(Win32SplitCommandLine("prog \"two words\" x"), (Args{"prog", "two words", "x"}));
    // One backslash before a quote makes the quote literal. Two make one backslash and leave the
    // quote to open a quoted part, so the space before the e does not split.
    EXPECT_EQ(Win32SplitCommandLine("prog a\\\"b c\\\\\"d e\""), (Args{"prog", "a\"b", "c\\d e"}));
    EXPECT_EQ(Win32SplitCommandLine("prog C:\\dir\\file"), (Args{"prog", "C:\\dir\\file"}));
    EXPECT_EQ(Win32SplitCommandLine("  "), Args{});
}

TEST_F(Win32Desktop, StartsAProgramAndWaitsForIt)
{
    const std::string out = home + "args.txt";
    // The shell takes "one" as $0 and "two words" as $1. printf repeats its format for each
    // argument, which gives "one|two words|" only if the quoting survived.
    std::string line =
        "sh -c \"printf '%s|' \\\"$0\\\" \\\"$1\\\" > '" + out + "'; exit 3\" one \"two words\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // The command line is passed as a writable buffer because the parameter is not const.
    ASSERT_TRUE(CreateProcessA("/bin/sh", &line[0], nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                               nullptr, &si, &pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 3u);
    EXPECT_EQ(Read(out), "one|two words|");
    EXPECT_TRUE(CloseHandle(pi.hThread));
    EXPECT_TRUE(CloseHandle(pi.hProcess));
    char missing[] = "nothing here";
    // A program that does not exist fails the call itself, with no child left to wait for.
    EXPECT_FALSE(CreateProcessA((home + "no-such-program").c_str(), missing, nullptr, nullptr, FALSE, 0,
                                nullptr, nullptr, &si, &pi));
}

TEST_F(Win32Desktop, FiniteWaitTimesOutOnTheLayerClock)
{
    HeadlessWin32 headless;
    char line[] = "sleep 5";
    STARTUPINFOA si = {};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA("/bin/sleep", line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // The child sleeps for five seconds, far beyond the 20 ms limit, so it must still be running
    // when the wait gives up.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20), WAIT_TIMEOUT);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    // Ends the child early, so the endless wait below returns at once; the process id is the
    // host's own.
    kill(static_cast<pid_t>(pi.dwProcessId), SIGKILL);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

} // namespace
