#pragma once
// One log line per LogMessage: collected in a stream, handed to the root logger
// when the message is destroyed. Use through LOG(level), which builds nothing
// when the verbosity is below the line's level:
//   LOG(2) << "loaded " << name;
// Levels: 0 error, 1 warning, 2 information, 3 debug, 4 extra detail.
#include "foundation/EngineContext.h"
#include "foundation/String.h"

#include <sstream>

namespace ph
{

class LogMessage
{
public:
    explicit LogMessage(int level = 2);
    ~LogMessage();

    LogMessage(const LogMessage&) = delete;
    LogMessage& operator=(const LogMessage&) = delete;

    void SetLevel(int level) { m_level = level; }
    std::ostringstream& stream() { return m_stream; }

private:
    std::ostringstream m_stream;
    int m_level;
};

// The log file; the application points it at the per-user folder before its
// first line. Read by the crash reporter.
ph::string& LogFilePath();
const ph::string& LogLayoutPattern();

// One-time set-up of the logging library; run by the first LogMessage.
void InitLogging();

// Closes the log file. The next line opens LogFilePath() afresh, with the
// log's first line, as at the start of the process: a process that moves its
// log, or runs one case after another each with a log of its own, starts a
// new one.
void RestartLog();

// How many log files this process has started; a warning given once per log
// compares it with the count when it was given.
int LogStarts();

// The library level for a program level; levels outside 0..4 are clamped.
int LogLibraryLevel(int level);

// Lets LOG be one expression, safe inside an unbraced if/else: `&` binds more
// loosely than the `<<` chain it ends.
struct LogVoidify
{
    void operator&(std::ostream&) {}
};

} // namespace ph

#define LOG(level)                                                                                           \
    (EngineContext::logVerbosity < (level)) ? (void)0 : ::ph::LogVoidify() & ::ph::LogMessage(level).stream()
