#pragma once
// Log appender for debugger output: writes the formatted line to standard error
// while a debugger is attached, so that a plain run stays quiet.
#include <log4cplus/appender.h>

namespace ph
{

class Win32DebugAppender : public log4cplus::Appender
{
public:
    Win32DebugAppender();
    ~Win32DebugAppender() override;
    void close() override;

protected:
    void append(const log4cplus::spi::InternalLoggingEvent& event) override;
};

} // namespace ph
