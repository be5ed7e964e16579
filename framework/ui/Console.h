#pragma once
// The in-game debug console: one element drawn over the scene with the last
// lines of log output and script messages, and an input line for commands.
// The engine does not interpret commands: each entered line goes to the
// script global "ProcessConsoleCommand", whose answer is printed.
//
// There is one console behind Instance. It is never deleted by a release of
// others: Instance keeps its creation reference until exit, so parents that
// add and drop it only move the count above one.
//
// Every log message lands in the console through the appender it attaches to
// the root logger ("consoleLogger"); the console takes the appender off again
// before it dies at exit.
#include "foundation/String.h"
#include "framework/scene/Element.h"

#include <log4cplus/appender.h>

#include <cstdint>
#include <list>
#include <vector>

namespace wf
{

class InputEvent;

class Console : public Element
{
public:
    enum : uint32_t
    {
        // An answer is awaited ("y").
        FlagBlocked = 0x1,
        // BlockExecution's nested frame loop is running.
        FlagInNestedLoop = 0x2,
    };

    // Lines kept for display, newest first.
    static const size_t kMaxLines = 25;
    // A longer line is cut: nothing past this could be seen, and a huge line
    // would cost a glyph per byte in every frame.
    static const size_t kMaxLineLength = 1024;

    // The console, made on the first call (hidden, paused, z 1000, with its
    // appender on the root logger). Null once it has been destroyed at exit,
    // so late callers can tell it is gone.
    static Console* Instance();
    // Gives up the console; the next Instance() makes a fresh one. For a
    // process that runs one case after another, each with a console of its own.
    static void ResetInstance();

    ~Console() override;

    // Splits the text at every "\n" (empty pieces kept) and puts each piece,
    // in order, in front of the output lines; the oldest lines beyond
    // kMaxLines go.
    void AddLines(const ph::string& text);
    void Log(const ph::string& text) { AddLines(text); }
    // Offered by Tab completion; a name is kept once.
    void RegisterCommand(const ph::string& name);

    // Adds "Script execution blocked at SOURCE line: N. Continue?", shows the
    // console and runs the engine's frame loop with BlockedFrame as its frame
    // function until the line "y" is entered. Key-down events queued by the
    // engine reach HandleKeyDown from inside that loop. A quit of the window
    // ends the block too; the quit then ends the enclosing loops as well.
    void BlockExecution();
    // The frame function of the nested loop: the console's update, then the
    // engine's queued key-down events into HandleKeyDown. True (the nested
    // loop ends, the saved frame function is back) once the answer came.
    static bool BlockedFrame();

    // When paused: unpause and clear the input line.
    void Go() override;
    void RenderSelf() override;

    bool HandleKeyDown(InputEvent* event) override;
    bool AcceptsKeyFocus() override;
    bool BecomeKeyFocus() override;
    bool ResignKeyFocus() override;

    // One entered line: the answer while blocked, else a command for the
    // scripts. False when nothing was run.
    bool ExecuteCommand(const ph::string& command);
    // Tab: the first registered name that begins with the input line, and a
    // space.
    void CompleteCommand();

    bool IsBlocked() const { return (m_consoleFlags & FlagBlocked) != 0; }
    uint32_t GetConsoleFlags() const { return m_consoleFlags; }
    const ph::string& GetInputLine() const { return m_inputLine; }
    void SetInputLine(const ph::string& line) { m_inputLine = line; }
    const std::vector<ph::string>& GetHistory() const { return m_history; }
    uint32_t GetHistoryIndex() const { return m_historyIndex; }
    // Newest first.
    const std::list<ph::string>& GetLines() const { return m_lines; }
    const std::vector<ph::string>& GetCommandNames() const { return m_commandNames; }

private:
    Console();
    // The once-only part of the first Instance call.
    void SetUp();
    // Takes the appender off the root logger: no later line reaches the console.
    void DetachAppender();
    // At exit: the console goes, and Instance has none to give from then on.
    static void DestroyInstance();
    // "ProcessConsoleCommand"(console, command) as a string; empty (and
    // logged) when the call fails or answers something else.
    ph::string CallProcessCommand(const ph::string& command);
    void PasteClipboard();
    // "SOURCE line: N" of the script that called into the engine.
    ph::string CallerPosition() const;

    uint32_t m_consoleFlags;
    ph::string m_inputLine;
    std::vector<ph::string> m_history;
    std::list<ph::string> m_lines;
    std::vector<ph::string> m_commandNames;
    uint32_t m_historyIndex;
    log4cplus::SharedAppenderPtr m_appender;
    bool m_fontMissingLogged;
};

// Mirrors every logged message, without layout, into the console.
class ConsoleAppender : public log4cplus::Appender
{
public:
    explicit ConsoleAppender(Console* console);
    ~ConsoleAppender() override;
    // Only marks the appender closed.
    void close() override;
    // The console is going: later events are dropped.
    void Disconnect() { m_console = nullptr; }

protected:
    void append(const log4cplus::spi::InternalLoggingEvent& event) override;

private:
    Console* m_console;
};

// The text without leading and trailing spaces (' ' only).
ph::string TrimSpaces(const ph::string& text);

} // namespace wf
