/*
 * Sends finished messages to the root logger, which writes them to a file and to the debug output.
 * The first LogMessage runs InitLogging, and its destructor hands over the collected text.
 * RestartLog removes both appenders and clears the ready flag, so the next message sets them up
 * again.
 */
#include "foundation/Log.h"

#include "foundation/Win32DebugAppender.h"

#include <log4cplus/fileappender.h>
#include <log4cplus/initializer.h>
#include <log4cplus/layout.h>
#include <log4cplus/logger.h>
#include <log4cplus/loglevel.h>

#include <cstdlib>
#include <memory>

namespace ph
{
namespace
{

const int LogLevelTable[5] = {log4cplus::ERROR_LOG_LEVEL, log4cplus::WARN_LOG_LEVEL,
                              log4cplus::INFO_LOG_LEVEL, log4cplus::DEBUG_LOG_LEVEL,
                              log4cplus::TRACE_LOG_LEVEL};

// Set once the process begins to exit: lines from later destructors are
// dropped instead of reaching a library that may already be torn down.
bool loggingStopped = false;
int logStarts = 0;

log4cplus::Logger& LogRootLogger()
{
    // The logger is empty until InitLogging assigns the root, and is not deleted, so late messages
    // still find the object.
    static log4cplus::Logger* logger = new log4cplus::Logger();
    return *logger;
}

void StopLogging()
{
    // Two flags are needed: clearing loggingReady alone would let the next message run InitLogging
    // again.
    loggingStopped = true;
    EngineContext::loggingReady = false;
}

} // namespace

ph::string& LogFilePath()
{
    static ph::string* path = new ph::string("Log.log");
    return *path;
}

const ph::string& LogLayoutPattern()
{
    static const ph::string pattern("%d{%H:%M:%S.%q} %-5p: %m%n");
    return pattern;
}

int LogLibraryLevel(int level)
{
    // Level -3 is treated as 0 (error) and level 9 as 4 (trace).
    if (level < 0)
        level = 0;
    if (level > 4)
        level = 4;
    return LogLevelTable[level];
}

void InitLogging()
{
    if (EngineContext::loggingReady || loggingStopped)
        return;
    // The library and the exit hook are set up once per process, while the appenders below are
    // made anew after each RestartLog.
    static bool libraryReady = false;
    log4cplus::Logger& root = LogRootLogger();
    if (!libraryReady)
    {
        log4cplus::initialize();
        root = log4cplus::Logger::getRoot();
        std::atexit(StopLogging);
        libraryReady = true;
    }

    // The file starts empty, and each line is flushed at once, so a crash report finds the latest
    // ones.
    log4cplus::SharedAppenderPtr file(
        new log4cplus::FileAppender(LogFilePath(), std::ios_base::trunc, true, true));
    file->setName("FileLogger");
    file->setLayout(std::unique_ptr<log4cplus::Layout>(new log4cplus::PatternLayout(LogLayoutPattern())));
    root.addAppender(file);

    log4cplus::SharedAppenderPtr debug(new Win32DebugAppender());
    debug->setName("Win32DebugLogger");
    debug->setLayout(std::unique_ptr<log4cplus::Layout>(new log4cplus::PatternLayout(LogLayoutPattern())));
    root.addAppender(debug);

    // Written straight to the root: a LogMessage here would call InitLogging again, as
    // loggingReady is still false.
    root.log(log4cplus::INFO_LOG_LEVEL, "[Log started]", nullptr, -1);
    EngineContext::loggingReady = true;
    ++logStarts;
}

void RestartLog()
{
    // With no log open there is nothing to close, and the next message opens one anyway.
    if (!EngineContext::loggingReady)
        return;
    // Appenders of others (the console's) stay.
    LogRootLogger().removeAppender("FileLogger");
    LogRootLogger().removeAppender("Win32DebugLogger");
    EngineContext::loggingReady = false;
}

int LogStarts()
{
    return logStarts;
}

LogMessage::LogMessage(int level) : m_stream(std::ios_base::out), m_level(level)
{
    if (!EngineContext::loggingReady)
        InitLogging();
}

LogMessage::~LogMessage()
{
    // Once exit has begun the flag stays false and the collected text is dropped.
    if (EngineContext::loggingReady)
        LogRootLogger().log(LogLibraryLevel(m_level), m_stream.str(), nullptr, -1);
}

} // namespace ph
