/*
 * Formats each log event through the appender's layout into a string and hands that to
 * OutputDebugStringA.
 */
#include "foundation/Win32DebugAppender.h"

#include "platform/win32/Win32Debug.h"

#include <log4cplus/layout.h>

#include <sstream>

namespace ph
{

Win32DebugAppender::Win32DebugAppender() {}

Win32DebugAppender::~Win32DebugAppender()
{
    // Called here because close() no longer reaches this class from the base destructor.
    destructorImpl();
}

void Win32DebugAppender::close()
{
    closed = true;
}

void Win32DebugAppender::append(const log4cplus::spi::InternalLoggingEvent& event)
{
    std::ostringstream os;
    layout->formatAndAppend(os, event);
    OutputDebugStringA(os.str().c_str());
}

} // namespace ph
