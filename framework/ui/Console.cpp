#include "framework/ui/Console.h"

#include "engine/ENG.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/EngineContext.h"
#include "foundation/Log.h"
#include "foundation/Rect.h"
#include "foundation/StringHelpers.h"
#include "framework/script/ScriptHost.h"
#include "framework/shell/Application.h"
#include "framework/shell/InputEvent.h"
#include "framework/shell/RunLoop.h"
#include "platform/win32/Win32Clipboard.h"
#include "platform/win32/Win32Messages.h"
#include "render/Font.h"
#include "render/ResourceCache.h"
#include "render/Sprite.h"

#include <log4cplus/initializer.h>
#include <log4cplus/logger.h>
#include <log4cplus/spi/loggingevent.h>

extern "C"
{
#include <lua.h>
}

#include <cstdlib>
#include <cstring>

namespace wf
{
namespace
{

const char* const kConsoleName = "MainConsole";
const char* const kAppenderName = "consoleLogger";
const char* const kFontName = "SystemFont";

const int kKeyBackspace = 8;
const int kKeyTab = 9;
const int kKeyEnter = 13;
const int kKeyUp = 38;
const int kKeyDown = 40;
const int kKeyV = 86;

const uint32_t kBackgroundColour = 0xAA00000F;
const uint32_t kOutputColour = 0xFF00CC00;
const uint32_t kPromptColour = 0xFFFFFFFF;
const float kTextScale = 0.5f;
const float kPromptOffset = 200.0f;
const float kTextIndent = 10.0f;

// Set at exit: from then on Instance has no console to give.
bool consoleGone = false;
Console* consoleInstance = nullptr;

// The logical screen width: the application's width in its own units, or the
// engine's screen width when no application exists.
float LogicalScreenWidth()
{
    if (Application* app = Application::GetApplication())
    {
        const float scale = app->GetXScale();
        return static_cast<float>(app->GetScreenWidth()) / (scale > 0 ? scale : 1.0f);
    }
    float width = 0;
    if (ENG* eng = engCreate())
    {
        width = static_cast<float>(eng->System_GetStateInt(ENG_SCREENWIDTH));
        eng->Release();
    }
    return width;
}

} // namespace

ph::string TrimSpaces(const ph::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == ph::string::npos)
        return ph::string();
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

Console* Console::Instance()
{
    if (consoleGone)
        return nullptr;
    if (!consoleInstance)
    {
        static bool exitHandlerSet = false;
        if (!exitHandlerSet)
            std::atexit(&Console::DestroyInstance);
        exitHandlerSet = true;
        consoleInstance = new Console();
        consoleInstance->SetUp();
    }
    return consoleInstance;
}

void Console::ResetInstance()
{
    Console* console = consoleInstance;
    consoleInstance = nullptr;
    if (!console)
        return;
    // Held elsewhere it lives on, but hears no more lines.
    console->DetachAppender();
    console->Release();
}

void Console::DestroyInstance()
{
    consoleGone = true;
    ResetInstance();
}

Console::Console() : m_consoleFlags(0), m_historyIndex(0), m_fontMissingLogged(false)
{
    SetName(kConsoleName);
}

void Console::SetUp()
{
    SetZ(1000);
    SetPaused(true);
    SetVisible(false);
    // The library may not be set up yet when the console comes first; the
    // log file itself is opened by the first log line, as always.
    log4cplus::initialize();
    m_appender = log4cplus::SharedAppenderPtr(new ConsoleAppender(this));
    m_appender->setName(kAppenderName);
    log4cplus::Logger::getRoot().addAppender(m_appender);
}

Console::~Console()
{
    // Lines logged by later destructors must not reach a dead console.
    DetachAppender();
}

void Console::DetachAppender()
{
    if (m_appender)
    {
        static_cast<ConsoleAppender*>(m_appender.get())->Disconnect();
        log4cplus::Logger::getRoot().removeAppender(m_appender);
        m_appender = log4cplus::SharedAppenderPtr();
    }
}

void Console::AddLines(const ph::string& text)
{
    const std::vector<ph::string> pieces = ph::SplitString(text, "\n");
    // Only the last pieces can survive the cap: the others are not stored at all.
    const size_t first = pieces.size() > kMaxLines ? pieces.size() - kMaxLines : 0;
    for (size_t i = first; i < pieces.size(); ++i)
        m_lines.push_front(pieces[i].size() > kMaxLineLength ? pieces[i].substr(0, kMaxLineLength)
                                                             : pieces[i]);
    while (m_lines.size() > kMaxLines)
        m_lines.pop_back();
}

void Console::RegisterCommand(const ph::string& name)
{
    for (const ph::string& known : m_commandNames)
        if (known == name)
            return;
    m_commandNames.push_back(name);
}

void Console::Go()
{
    if (IsPaused())
    {
        SetPaused(false);
        m_inputLine.clear();
    }
}

bool Console::AcceptsKeyFocus()
{
    return true;
}

bool Console::BecomeKeyFocus()
{
    return true;
}

bool Console::ResignKeyFocus()
{
    return true;
}

bool Console::HandleKeyDown(InputEvent* event)
{
    if (!event)
        return false;
    switch (event->key)
    {
    case kKeyBackspace:
        if (!m_inputLine.empty())
            m_inputLine.erase(m_inputLine.size() - 1);
        return false;
    case kKeyTab:
        CompleteCommand();
        return true;
    case kKeyEnter:
    {
        // Cleared before the command runs: a command that blocks execution
        // waits for its answer on an empty prompt.
        const ph::string command = TrimSpaces(m_inputLine);
        m_inputLine.clear();
        ExecuteCommand(command);
        return false;
    }
    case kKeyUp:
        if (m_historyIndex > 0)
        {
            --m_historyIndex;
            if (m_historyIndex < m_history.size())
                m_inputLine = m_history[m_historyIndex];
        }
        return true;
    case kKeyDown:
        ++m_historyIndex;
        if (m_historyIndex < m_history.size())
            m_inputLine = m_history[m_historyIndex];
        else
        {
            m_historyIndex = static_cast<uint32_t>(m_history.size());
            m_inputLine.clear();
        }
        return true;
    case kKeyV:
        if (event->flags & InputEventFlag::Ctrl)
        {
            PasteClipboard();
            return true;
        }
        break;
    default:
        break;
    }

    const int c = event->chr;
    if (c == '`' || c < 32 || c > 125)
        return false;
    m_inputLine += static_cast<char>(c);
    return true;
}

void Console::PasteClipboard()
{
    if (!IsClipboardFormatAvailable(CF_TEXT))
        return;
    HWND window = nullptr;
    if (EngineContext::engineRefCount > 0)
    {
        if (ENG* eng = engCreate())
        {
            window = eng->System_GetStateHwnd(ENG_HWND);
            eng->Release();
        }
    }
    if (!OpenClipboard(window))
        return;
    if (HANDLE data = GetClipboardData(CF_TEXT))
    {
        if (const char* text = static_cast<const char*>(GlobalLock(data)))
        {
            // Bounded by the block: a text without its terminator is not read past.
            const size_t size = GlobalSize(data);
            m_inputLine.append(text, strnlen(text, size));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
}

bool Console::ExecuteCommand(const ph::string& command)
{
    if (IsBlocked())
    {
        if (command != "y")
            return false;
        m_consoleFlags &= ~static_cast<uint32_t>(FlagBlocked);
        return true;
    }
    if (command.empty())
        return false;
    if (m_history.empty() || m_history.back() != command)
        m_history.push_back(command);
    m_historyIndex = static_cast<uint32_t>(m_history.size());

    const ph::string result = CallProcessCommand(command);
    if (!result.empty())
        AddLines(result);
    return true;
}

ph::string Console::CallProcessCommand(const ph::string& command)
{
    static const char* const name = "ProcessConsoleCommand";
    ph::string result;
    ScriptHost* host = ScriptHost::Instance();
    try
    {
        if (!host->CallGlobalResult(name, result, this, command))
            return ph::string();
    }
    catch (const std::exception&)
    {
        // The console itself could not reach the scripts (its class is not
        // registered): the same line as a failed call.
        ScriptHost::LogError(ph::string("script call function ") + name + " runtime error");
        return ph::string();
    }
    return result;
}

void Console::CompleteCommand()
{
    if (m_inputLine.empty())
        return;
    for (const ph::string& name : m_commandNames)
    {
        if (name.compare(0, m_inputLine.size(), m_inputLine) == 0)
        {
            m_inputLine = name + " ";
            return;
        }
    }
}

void Console::RenderSelf()
{
    pr::Font* font =
        EngineContext::resourceCache ? EngineContext::resourceCache->GetFont(kFontName) : nullptr;
    if (font && !font->GetTexture())
        font = nullptr;
    const float fontHeight = font ? font->GetHeight() : 0.0f;

    pr::FillRect(ph::Rect(0, 0, LogicalScreenWidth(), fontHeight + kPromptOffset), kBackgroundColour);
    if (!font)
    {
        if (!m_fontMissingLogged)
        {
            // Flagged first: the line itself comes back into this console.
            m_fontMissingLogged = true;
            LOG(1) << "Console: font \"" << kFontName << "\" not available; the text is not drawn";
        }
        return;
    }

    // Drawn from a copy: a line logged while drawing lands in the console
    // and would change the list under the loop.
    const std::vector<ph::string> lines(m_lines.begin(), m_lines.end());
    const ph::string input = m_inputLine;
    const float x = m_position.x + kTextIndent;
    const float y = m_position.y + kPromptOffset;

    const float savedScale = font->GetScale();
    const uint32_t savedColour = font->GetColor();
    font->SetScale(kTextScale);
    font->SetColor(kOutputColour);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const float d = static_cast<float>(i + 1);
        font->Printf(x, y - fontHeight * kTextScale * d, pr::Font::AlignLeft, "%s", lines[i].c_str());
    }
    font->SetColor(kPromptColour);
    font->SetScale(kTextScale);
    font->Printf(x, y, pr::Font::AlignLeft, "> %s_", input.c_str());
    font->SetScale(savedScale);
    font->SetColor(savedColour);
}

ph::string Console::CallerPosition() const
{
    ph::string source = "?";
    int line = -1;
    ScriptHost* host = ScriptHost::Instance();
    lua_State* L = host->GetState();
    lua_Debug frame;
    // Level 1: the script that called the engine function now running. There
    // is none when the block comes from engine code alone.
    if (L && lua_getstack(L, 1, &frame) && lua_getinfo(L, "Sln", &frame))
    {
        if (frame.source)
            source = frame.source;
        line = frame.currentline;
    }
    return source + " line: " + ph::IntToString(line);
}

void Console::BlockExecution()
{
    // A second block from inside the first would overwrite the saved frame
    // function with the console's own and never get the real one back.
    if (m_consoleFlags & FlagInNestedLoop)
    {
        LOG(1) << "Console: execution is blocked already; the new block is ignored";
        return;
    }
    AddLines("Script execution blocked at " + CallerPosition() + ". Continue?");
    m_consoleFlags |= FlagBlocked;
    SetVisible(true);
    Go();

    ENG* eng = engCreate();
    if (!eng)
    {
        m_consoleFlags &= ~static_cast<uint32_t>(FlagBlocked);
        return;
    }
    // A child window's engine runs one frame per call and pumps nothing: no
    // answer could ever come, so the block does not wait there.
    const bool childWindow = eng->System_GetStateHwnd(ENG_HWNDPARENT) != nullptr;
    EngineContext::savedFrameFunc = eng->System_GetStateFunc(ENG_FRAMEFUNC);
    eng->System_SetStateFunc(ENG_FRAMEFUNC, &Console::BlockedFrame);
    m_consoleFlags |= FlagInNestedLoop;
    const bool ran = eng->System_Start();
    m_consoleFlags &= ~static_cast<uint32_t>(FlagInNestedLoop);

    if (IsBlocked())
    {
        // The loop ended without the answer: the window was closed, or the
        // loop could not run. The real frame function goes back all the same.
        m_consoleFlags &= ~static_cast<uint32_t>(FlagBlocked);
        eng->System_SetStateFunc(ENG_FRAMEFUNC, EngineContext::savedFrameFunc);
        EngineContext::savedFrameFunc = nullptr;
        // Inside a running loop the engine keeps the quit for the loops around
        // this one. With none around (a block during start-up) the engine
        // forgets it when this loop leaves, so it is posted again for the
        // main loop to end at once.
        if (ran && !childWindow && RunLoop::StackDepth() == 0)
            PostQuitMessage(0);
        if (!ran)
            LOG(1) << "Console: the frame loop could not run; execution goes on without an answer";
    }
    eng->Release();
}

bool Console::BlockedFrame()
{
    Console* console = Instance();
    ENG* eng = engCreate();
    if (!console || !eng)
    {
        if (eng)
            eng->Release();
        return true;
    }
    ph::AutoreleasePool pool;
    console->Update(eng->Timer_GetDelta());

    // The application's input routing stops during the block: the console
    // takes the key-downs queued for this frame itself, one by one, until the
    // answer ends the block; the rest of the frame's input is dropped.
    engInputEvent queued;
    while (console->IsBlocked() && eng->Input_GetEvent(&queued))
    {
        if (queued.type != ENG_EVENT_KEYDOWN)
            continue;
        InputEvent event = RunLoop::ConvertInputEvent(queued);
        console->HandleKeyDown(&event);
    }

    const bool answered = !console->IsBlocked();
    if (answered)
    {
        eng->System_SetStateFunc(ENG_FRAMEFUNC, EngineContext::savedFrameFunc);
        EngineContext::savedFrameFunc = nullptr;
    }
    eng->Release();
    return answered;
}

ConsoleAppender::ConsoleAppender(Console* console) : m_console(console) {}

ConsoleAppender::~ConsoleAppender()
{
    destructorImpl();
}

void ConsoleAppender::close()
{
    closed = true;
}

void ConsoleAppender::append(const log4cplus::spi::InternalLoggingEvent& event)
{
    if (m_console)
        m_console->AddLines(event.getMessage());
}

} // namespace wf
