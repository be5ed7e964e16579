/*
 * Turns a fatal signal or an uncaught exception into a single run of the pre-error handler, then
 * ends the process by a signal. BT_InstallSehFilter routes the signals to OnFatalSignal, and
 * BT_CallCppFilter handles exceptions; both meet in Report. The global state carries the crash
 * from there: Report fills it before calling the handler, so a BT_SaveSnapshot made inside the
 * handler finds the signal, the address and the exception text. The application name and the
 * handler have to be set before a crash to have any effect on it.
 */
#include "platform/crashreport/CrashReporter.h"

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// The report is written on the alternate stack: zip, zlib and the logger all
// run there, and sanitizer builds need far more stack than plain ones.
const size_t AltStackSize = 1 << 20;
const int MaxFrames = 64;

// Plain data, constant-initialised, so that the signal handler never meets a
// half-built object.
struct CrashState
{
    char appName[256];
    BT_ErrHandler handler;
    INT_PTR param;
    BUGTRAP_ACTIVITY activity;
    DWORD flags;
    bool installed;
    void* altStack;
    // The crash in progress: its signal (0 outside a crash), address and, for
    // an uncaught exception, its description.
    int signal;
    // Selects the address line in AddCrash. BT_CallCppFilter leaves it false, since an uncaught
    // exception has no faulting address.
    bool faulted;
    void* address;
    char exception[512];
};

CrashState state = {};
std::atomic<int> reporting(0);
// Read only once reporting is found set, to tell a nested crash on the reporting thread from a
// crash on another one.
std::atomic<pthread_t> reporter;

const char* SignalName(int signal)
{
    switch (signal)
    {
    case SIGSEGV:
        return "SIGSEGV (segmentation fault)";
    case SIGBUS:
        return "SIGBUS (bus error)";
    case SIGFPE:
        return "SIGFPE (floating-point error)";
    case SIGILL:
        return "SIGILL (illegal instruction)";
    case SIGABRT:
        return "SIGABRT (abort)";
    default:
        return "unknown signal";
    }
}

// Restores the default action first, otherwise raise would enter OnFatalSignal again instead of
// ending the process.
[[noreturn]] void DieBy(int signal)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    // Inside the handler the signal is blocked by sa_mask, so without this step raise would only
    // leave it pending.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    // Reached only if raise returns. The status follows the shell convention for death by signal:
    // SIGSEGV is 11 on Linux, which gives 139.
    _exit(128 + signal);
}

// One report per crash: a crash inside the report dies at once; another
// thread crashing meanwhile waits for the report to end the process.
[[noreturn]] void Report(int signal, void* address)
{
    // The exchange lets exactly one caller through, the one that reads 0. A later caller on the
    // same thread, such as a fault in the pre-error handler after an uncaught exception, must not
    // wait for itself and so dies here.
    if (reporting.exchange(1) != 0)
    {
        if (pthread_equal(reporter.load(), pthread_self()))
            DieBy(signal);
        for (;;)
            pause();
    }
    reporter.store(pthread_self());
    state.signal = signal;
    state.address = address;
    if (state.handler)
        state.handler(state.param);
    DieBy(signal);
}

void OnFatalSignal(int signal, siginfo_t* info, void*)
{
    // Only a fault raised by the processor has an address; a signal sent by a
    // process (raise, kill, abort) carries the sender there instead.
    state.faulted = info && info->si_code > 0;
    Report(signal, state.faulted ? info->si_addr : nullptr);
}

// Appends to a fixed buffer: the report is built without growing the heap.
class ReportText
{
public:
    void Add(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        if (m_length >= sizeof m_text - 1)
            return;
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(m_text + m_length, sizeof m_text - m_length, format, args);
        va_end(args);
        // vsnprintf returns the length the full text would have had, not what fitted, hence the
        // clamp. At length 32760 a 20-character line would give 32780; it is cut to 32767, and
        // later calls return at the top.
        if (n > 0)
            m_length = std::min(sizeof m_text - 1, m_length + static_cast<size_t>(n));
    }
    void Clear()
    {
        m_length = 0;
        m_text[0] = 0;
    }
    const char* Text() const { return m_text; }
    size_t Length() const { return m_length; }

private:
    char m_text[32768];
    size_t m_length = 0;
};

void AddProgram(ReportText& report)
{
    char exe[1024];
    // readlink adds no terminator, so one byte is held back for it. On failure it returns -1 and
    // the path becomes an empty string.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    exe[n > 0 ? n : 0] = 0;
    report.Add("Application: %s\n", state.appName[0] ? state.appName : "(unnamed)");
    report.Add("Executable: %s\n", exe);
    report.Add("Process: %ld\n", static_cast<long>(getpid()));
    const time_t now = std::time(nullptr);
    struct tm local;
    char when[64] = "";
    if (localtime_r(&now, &local))
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S %z", &local);
    report.Add("Time: %s\n", when);
}

// Relies on Report having set the signal; 0 means that the snapshot was taken outside a crash. For
// SIGABRT without a fault no address line is written, because an abort is always sent and the
// remark would tell nothing.
void AddCrash(ReportText& report)
{
    if (state.signal == 0)
    {
        report.Add("Snapshot taken on request: no crash in progress.\n");
        return;
    }
    report.Add("Signal: %d %s\n", state.signal, SignalName(state.signal));
    if (state.faulted)
        report.Add("Address: %p\n", state.address);
    else if (state.signal != SIGABRT)
        report.Add("Address: none (the signal was sent, not raised by a fault)\n");
    if (state.exception[0])
        report.Add("Exception: %s\n", state.exception);
}

void AddBacktrace(ReportText& report)
{
    void* frames[MaxFrames];
    const int count = backtrace(frames, MaxFrames);
    // The result is one allocated block holding all the strings, so a single free releases it.
    // When the allocation fails the result is null, and the raw addresses are printed instead.
    char** symbols = backtrace_symbols(frames, count);
    report.Add("Backtrace:\n");
    for (int i = 0; i < count; ++i)
    {
        if (symbols)
            report.Add("  #%d %s\n", i, symbols[i]);
        else
            report.Add("  #%d %p\n", i, frames[i]);
    }
    std::free(symbols);
}

void LocalZipTime(tm_zip& date)
{
    const time_t now = std::time(nullptr);
    struct tm local;
    std::memset(&local, 0, sizeof local);
    localtime_r(&now, &local);
    date.tm_sec = static_cast<uInt>(local.tm_sec);
    date.tm_min = static_cast<uInt>(local.tm_min);
    date.tm_hour = static_cast<uInt>(local.tm_hour);
    date.tm_mday = static_cast<uInt>(local.tm_mday);
    date.tm_mon = static_cast<uInt>(local.tm_mon); // 0 to 11, as minizip counts
    // struct tm counts years from 1900, so 124 becomes 2024, the full year.
    date.tm_year = static_cast<uInt>(local.tm_year + 1900);
}

bool CanWriteIn(const std::string& folder)
{
    // An empty folder stands for the current directory. Creating a file in a directory takes both
    // write and search permission, hence W_OK and X_OK together.
    const std::string path = folder.empty() ? "." : folder;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(path.c_str(), W_OK | X_OK) == 0;
}

// Creates each prefix that ends before a slash, so the path must end in '/' for its last folder to
// be made: "/a/b/" makes "/a" and then "/a/b", while "/a/b" would make only "/a". The search
// starts at 1 to skip the root. An existing entry counts as success even if it is a plain file,
// which is why the caller checks with CanWriteIn afterwards.
bool MakeFolders(const std::string& folder)
{
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
    {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

} // namespace

void BT_SetAppName(LPCSTR name)
{
    std::snprintf(state.appName, sizeof state.appName, "%s", name ? name : "");
}

void BT_SetPreErrHandler(BT_ErrHandler handler, INT_PTR param)
{
    state.handler = handler;
    state.param = param;
}

void BT_SetActivityType(BUGTRAP_ACTIVITY activity)
{
    state.activity = activity;
}

void BT_SetFlags(DWORD flags)
{
    state.flags = flags;
}

void BT_InstallSehFilter()
{
    // A second call would allocate another alternate stack, so only the first one does anything.
    if (state.installed)
        return;
    state.installed = true;
    // backtrace() loads its unwinder on first use; do that now, not mid-crash.
    void* warm[2];
    backtrace(warm, 2);

    stack_t stack;
    std::memset(&stack, 0, sizeof stack);
    // Never freed, as the kernel keeps using this memory for signal handlers. If the allocation
    // fails, the handlers are still installed and run on the normal stack.
    state.altStack = std::malloc(AltStackSize);
    stack.ss_sp = state.altStack;
    stack.ss_size = AltStackSize;
    if (stack.ss_sp)
        sigaltstack(&stack, nullptr);

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // Blocks all five signals while the handler runs, so that none of them can nest a second
    // handler on the same thread.
    for (int signal : FatalSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : FatalSignals)
        sigaction(signal, &action, nullptr);
}

// Rethrows the current exception only to learn its type and message. The text must be in state
// before Report runs, since the pre-error handler may read it through BT_SaveSnapshot.
void BT_CallCppFilter()
{
    std::exception_ptr current = std::current_exception();
    if (!current)
        std::snprintf(state.exception, sizeof state.exception,
                      "terminate called without an active exception");
    else
    {
        try
        {
            std::rethrow_exception(current);
        }
        catch (const std::exception& e)
        {
            std::snprintf(state.exception, sizeof state.exception, "uncaught exception: %s", e.what());
        }
        catch (...)
        {
            std::snprintf(state.exception, sizeof state.exception, "uncaught exception of unknown type");
        }
    }
    Report(SIGABRT, nullptr);
}

BOOL BT_SaveSnapshot(LPCSTR path)
{
    if (!path || !path[0])
        return FALSE;
    // Static because the buffer takes 32 KB, which would weigh on the stack of a crashing thread.
    // Calls share it, hence the Clear.
    static ReportText report;
    report.Clear();
    AddProgram(report);
    AddCrash(report);
    AddBacktrace(report);

    zipFile archive = zipOpen64(path, APPEND_STATUS_CREATE);
    if (!archive)
        return FALSE;
    zip_fileinfo info;
    std::memset(&info, 0, sizeof info);
    LocalZipTime(info.tmz_date);
    bool written = zipOpenNewFileInZip(archive, "crash.txt", &info, nullptr, 0, nullptr, 0, nullptr,
                                       Z_DEFLATED, Z_DEFAULT_COMPRESSION) == ZIP_OK;
    written = written &&
              zipWriteInFileInZip(archive, report.Text(), static_cast<unsigned>(report.Length())) == ZIP_OK;
    // The close calls stand on the left of && so that they run even after an earlier failure; the
    // archive handle is released either way.
    written = zipCloseFileInZip(archive) == ZIP_OK && written;
    written = zipClose(archive, nullptr) == ZIP_OK && written;
    return written ? TRUE : FALSE;
}

const char* ChooseCrashReportFolder(const char* folder)
{
    // The returned pointer refers to this string and is good only until the next call.
    static std::string chosen;
    chosen = folder ? folder : "";
    if (CanWriteIn(chosen))
        return chosen.c_str();
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string user;
    // Relative values are passed over, so the folder cannot depend on the current directory.
    if (data && data[0] == '/')
        user = data;
    else if (home && home[0] == '/')
        user = std::string(home) + "/.local/share";
    else
        return chosen.c_str();
    user += "/morvex/";
    if (MakeFolders(user) && CanWriteIn(user))
        chosen = user;
    return chosen.c_str();
}
