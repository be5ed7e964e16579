#include "foundation/CrashReport.h"
#include "foundation/Log.h"
#include "tests/foundation/FoundationTestSupport.h"
#include "tests/support/TestLog.h"
#include "tests/support/ZipFixtures.h"

#include <gtest/gtest.h>
#include <unzip.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program; RunChild copies the list to build the child's
// environment.
extern char** environ;

namespace
{

using foundation_test::ReadFile;
using foundation_test::TempFolder;
using foundation_test::WriteFile;

// The child side: this test binary started again with MORVEX_CRASH_CHILD set
// sets up crash reporting and then crashes the way it names, before any test
// runs.
[[noreturn]] void RunCrashChild(const std::string& how)
{
    // Set before the first LOG, so that the lines below go to the file the parent will read.
    // RunChild sets this variable and MORVEX_CRASH_FOLDER together with MORVEX_CRASH_CHILD, so
    // neither getenv call here returns null.
    ph::LogFilePath() = std::getenv("MORVEX_CRASH_LOG");
    // Level 2 lets INFO lines through. ExpectReport needs that, because the line naming the saved
    // report is an INFO line.
    EngineContext::logVerbosity = 2;
    LOG(0) << "about to crash by " << how;
    LOG(2) << "second line";
    InitCrashReporting(std::getenv("MORVEX_CRASH_FOLDER"), "kelvarion 1.2.3");
    // The segv case writes to address 16, which the report must show as 0x10. The cases that use
    // raise() send the signal without a real fault behind it.
    if (how == "segv")
    {
        // Read through a volatile so that the compiler cannot see the address.
        volatile uintptr_t address = 16;
        *reinterpret_cast<volatile int*>(address) = 1;
    }
    else if (how == "throw")
        throw std::runtime_error("nobody catches this");
    else if (how == "abort")
        std::abort();
    else if (how == "fpe")
        std::raise(SIGFPE);
    else if (how == "bus")
        std::raise(SIGBUS);
    else if (how == "ill")
        std::raise(SIGILL);
    // Reached for an unknown name, or if the crash did not end the process. A plain exit status
    // leaves ChildResult::signalled false, so the parent's expectations fail instead of passing by
    // accident.
    std::_Exit(3);
}

// Nobody reads the value; only the side effect of initializing it counts. It runs before main, and
// in an ordinary test run the variable is unset and the hook does nothing.
const bool crashChildHook = []
{
    if (const char* how = std::getenv("MORVEX_CRASH_CHILD"))
        RunCrashChild(how);
    return true;
}();

struct ChildResult
{
    // Stays false, with signal 0, when fork or waitpid fails or when the child exits by itself,
    // for instance with status 3 or 127.
    bool signalled = false;
    int signal = 0;
};

// Runs this binary as a crashing child with its own log file and report folder.
ChildResult RunChild(const std::string& how, const std::string& folder, const std::string& logPath,
                     const std::string& dataHome)
{
    std::vector<std::string> env;
    // The two variables set again further down are left out, since a name that occurs twice would
    // make the result depend on which copy is found first. The lengths 13 and 14 include the '=',
    // so longer names with the same beginning are kept.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0 && std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0)
            env.push_back(*e);
    env.push_back("MORVEX_CRASH_CHILD=" + how);
    env.push_back("MORVEX_CRASH_FOLDER=" + folder);
    env.push_back("MORVEX_CRASH_LOG=" + logPath);
    env.push_back("XDG_DATA_HOME=" + dataHome);
    // The sanitizer's own fatal-signal handling would run instead of ours.
    env.push_back("ASAN_OPTIONS=handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
                  "detect_leaks=0");
    // Built before fork(), so that the child has nothing left to do but call execve. The pointers
    // lead into the strings of env, which must not be changed or moved from here on.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    // On Linux this path names the running executable, wherever it was started from. It is a
    // writable array because argv takes non-const pointers.
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};

    ChildResult result;
    const pid_t pid = fork();
    if (pid == 0)
    {
        execve("/proc/self/exe", argv, envp.data());
        // execve returns only when it fails. _exit then ends the copy without running the exit
        // handlers or flushing the stdio buffers it shares in content with the parent.
        _exit(127);
    }
    int status = 0;
    // Waits until the child is gone, so the report and the log are no longer being written when
    // the tests read them.
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return result;
    result.signalled = WIFSIGNALED(status);
    // WTERMSIG has a meaning only when the child was ended by a signal.
    result.signal = result.signalled ? WTERMSIG(status) : 0;
    return result;
}

// Entry names and contents of a zip archive, in archive order.
std::vector<std::pair<std::string, std::string>> ReadArchive(const std::string& path)
{
    // Stays empty when the archive cannot be opened, which ExpectReport then notices by the entry
    // count.
    std::vector<std::pair<std::string, std::string>> entries;
    unzFile zip = unzOpen64(path.c_str());
    if (!zip)
        return entries;
    for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip))
    {
        char name[256];
        unz_file_info64 info;
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        std::string content(static_cast<size_t>(info.uncompressed_size), '\0');
        unzOpenCurrentFile(zip);
        if (!content.empty())
            unzReadCurrentFile(zip, &content[0], static_cast<unsigned>(content.size()));
        // Closing an entry that was read to its end also compares its CRC, so this catches damaged
        // content as well as a failed close.
        EXPECT_EQ(unzCloseCurrentFile(zip), UNZ_OK) << name;
        entries.emplace_back(name, content);
    }
    unzClose(zip);
    return entries;
}

// signalText and detail are the parts that differ between crashes; everything else is the same for
// each child. An ASSERT that fails here leaves this function only, and the calling test goes on.
void ExpectReport(const std::string& archive, const std::string& logPath, const char* signalText,
                  const char* detail)
{
    const auto entries = ReadArchive(archive);
    ASSERT_EQ(entries.size(), 2u) << archive;
    EXPECT_EQ(entries[0].first, "crash.txt");
    const std::string& report = entries[0].second;
    EXPECT_NE(report.find("Application: kelvarion 1.2.3\n"), std::string::npos) << report;
    EXPECT_NE(report.find(signalText), std::string::npos) << report;
    EXPECT_NE(report.find(detail), std::string::npos) << report;
    EXPECT_NE(report.find("Backtrace:\n  #0 "), std::string::npos) << report;
    EXPECT_NE(report.find("Time: 20"), std::string::npos) << report;

    // log.txt is the log byte for byte as it stood at the crash; the log then
    // got one more line naming the report.
    EXPECT_EQ(entries[1].first, "log.txt");
    const std::string log = ReadFile(logPath);
    const std::string& saved = entries[1].second;
    // Strictly shorter, because at least one line has to follow the snapshot. It also keeps the
    // substr below within range.
    ASSERT_LT(saved.size(), log.size());
    EXPECT_EQ(log.compare(0, saved.size(), saved), 0);
    EXPECT_NE(saved.find("ERROR: about to crash by"), std::string::npos);
    const std::string added = log.substr(saved.size());
    EXPECT_NE(added.find("INFO : crash snapshot saved " + archive + "\n"), std::string::npos) << added;
    // The first newline is also the last character, so exactly one line was added.
    EXPECT_EQ(added.find('\n'), added.size() - 1) << added;
}

// Number 0 is taken beforehand, so the report must go to number 1 and leave the older file as it
// was. That number 2 does not exist shows that the crash was reported once.
TEST(CrashReport, FaultingChildLeavesOneReportAndDiesByItsSignal)
{
    TempFolder dir;
    WriteFile(dir / "memory.dmp0.zip", "an older report");
    const ChildResult child = RunChild("segv", dir.Path(), dir / "Log.log", dir / "xdg");
    EXPECT_TRUE(child.signalled);
    EXPECT_EQ(child.signal, SIGSEGV);
    ExpectReport(dir / "memory.dmp1.zip", dir / "Log.log", "Signal: 11 SIGSEGV", "Address: 0x10");
    EXPECT_EQ(ReadFile(dir / "memory.dmp0.zip"), "an older report");
    EXPECT_FALSE(std::filesystem::exists(dir / "memory.dmp2.zip"));
}

// An uncaught exception ends in std::terminate, which aborts, so both children die by SIGABRT and
// only the detail text tells them apart. The second child shares the folder and therefore takes
// number 1, but has its own log file.
TEST(CrashReport, UncaughtExceptionAndAbortEachLeaveOneReport)
{
    TempFolder dir;
    const ChildResult thrown = RunChild("throw", dir.Path(), dir / "Log.log", dir / "xdg");
    EXPECT_TRUE(thrown.signalled);
    EXPECT_EQ(thrown.signal, SIGABRT);
    ExpectReport(dir / "memory.dmp0.zip", dir / "Log.log", "Signal: 6 SIGABRT",
                 "Exception: uncaught exception: nobody catches this");
    EXPECT_FALSE(std::filesystem::exists(dir / "memory.dmp1.zip"));

    const ChildResult aborted = RunChild("abort", dir.Path(), dir / "Log2.log", dir / "xdg");
    EXPECT_EQ(aborted.signal, SIGABRT);
    ExpectReport(dir / "memory.dmp1.zip", dir / "Log2.log", "Signal: 6 SIGABRT", "Process: ");
}

TEST(CrashReport, EveryFatalSignalIsReportedOnce)
{
    const struct
    {
        const char* how;
        int signal;
        const char* text;
    } cases[] = {
        {"fpe", SIGFPE, "SIGFPE (floating-point error)"},
        {"bus", SIGBUS, "SIGBUS (bus error)"},
        {"ill", SIGILL, "SIGILL (illegal instruction)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.how);
        // A new folder for each case, so the report number starts at 0 again.
        TempFolder dir;
        const ChildResult child = RunChild(c.how, dir.Path(), dir / "Log.log", dir / "xdg");
        EXPECT_TRUE(child.signalled);
        EXPECT_EQ(child.signal, c.signal);
        ExpectReport(dir / "memory.dmp0.zip", dir / "Log.log", c.text, "Address: ");
        EXPECT_FALSE(std::filesystem::exists(dir / "memory.dmp1.zip"));
    }
}

// The folder handed to the child does not exist. The report has to appear in morvex below
// XDG_DATA_HOME, and the missing folder must not be created along the way.
TEST(CrashReport, ReadOnlyFolderSendsTheReportToThePerUserFolder)
{
    TempFolder dir;
    const std::string missing = dir / "no/such/folder/";
    const ChildResult child = RunChild("segv", missing, dir / "Log.log", dir / "xdg");
    EXPECT_EQ(child.signal, SIGSEGV);
    ExpectReport(dir / "xdg/morvex/memory.dmp0.zip", dir / "Log.log", "SIGSEGV", "Address:");
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// The paths come from the first call in the process; a later call changes only what CrashFolder
// returns. For that reason no other test in the same process may call InitCrashReporting before
// this one.
TEST(CrashReport, SetUpTakesTheFirstFreeNumberAndRunsOnce)
{
    testing_support::TestLog log;
    TempFolder dir;
    WriteFile(dir / "memory.dmp0.zip", "0");
    WriteFile(dir / "memory.dmp1.zip", "1");
    InitCrashReporting(dir.Path(), "kelvarion test");
    EXPECT_EQ(CrashFolder(), dir.Path());
    EXPECT_EQ(CrashDumpPath(), dir / "memory.dmp");
    EXPECT_EQ(CrashReportPath(), dir / "memory.dmp2.zip");

    InitCrashReporting("/elsewhere/", "other");
    EXPECT_EQ(CrashFolder(), "/elsewhere/");
    EXPECT_EQ(CrashDumpPath(), dir / "memory.dmp");
    EXPECT_EQ(CrashReportPath(), dir / "memory.dmp2.zip");
}

// The archive does not exist beforehand, so adding the log has to create it, with log.txt as its
// one entry.
TEST(CrashReport, LogIsKeptEvenWithoutASnapshot)
{
    testing_support::TestLog log;
    LOG(0) << "worth keeping";
    TempFolder dir;
    ASSERT_TRUE(AddLogToCrashReport(dir / "fresh.zip"));
    const auto entries = ReadArchive(dir / "fresh.zip");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, "log.txt");
    EXPECT_EQ(entries[0].second, ReadFile(log.Path()));
}

} // namespace
