#pragma once
// The game's application: reads the title and logical size from "app.ini",
// sets up crash reports, owns the main screen stack and the named cursors,
// loads the start-up fonts and sound, runs "data/scripts/main.lua" and hands
// control to the script's "StartApplication". At shutdown the scripts hear
// "ApplicationWillExit" and the address kept in "play.url" is opened.
#include "foundation/Pointer.h"
#include "foundation/String.h"
#include "framework/shell/Application.h"
#include "framework/ui/Cursor.h"

#include <cstdint>
#include <map>
#include <memory>

class ScreenStack;

namespace wf
{
class ScriptHost;
}

class MorvexApp : public wf::Application
{
public:
    MorvexApp();
    // The screen stack goes first (its screens leave top first), then the
    // scripts hear "ApplicationWillExit" when the game had started, then the
    // address of "play.url" is opened.
    ~MorvexApp() override;

    // The framework's start-up, then texture clamping, the software cursor,
    // the start-up fonts and sound, and the start-up script. False, with the
    // reason in GetStartFailure, when the framework cannot start or the
    // start-up script is missing or fails.
    bool Init() override;
    // The framework's frame update, then the running GUI effects.
    bool Update(float dt) override;

    // A system box before the game has started; afterwards the scripts'
    // "MessageBoxScreen" pushed over the current screen. This is the
    // framework's road (its full-screen warnings), where no script would hear
    // of a failing "MessageBoxScreen": the message is then a system box.
    void DisplayMessage(const ph::string& caption, const ph::string& text) override;
    // "DisplayMessage" called by a script: a failing "MessageBoxScreen", or
    // one that gives no screen, is an error of that script.
    void DisplayMessageFromScript(const ph::string& caption, const ph::string& text);
    // The mode goes to the ini copy; once started the scripts hear "FullScreenChanged".
    void FullScreenChanged() override;
    // The visible console, else the top screen of the main stack, else the application.
    void UpdateFirstResponder() override;

    ScreenStack* GetMainScreenStack() const;
    // Stored under the cursor's own name, replacing an earlier one of that name.
    // A null cursor is logged and ignored.
    void AddCursor(wf::Cursor* cursor);
    // The current cursor, also stored like AddCursor.
    void SetDefaultCursor(wf::Cursor* cursor);
    // Null when no cursor of that name was added.
    wf::Cursor* GetCursorByName(const ph::string& name) const;

    // Set once "StartApplication" has been called.
    bool IsStarted() const { return (m_gameFlags & FlagStarted) != 0; }

    // The second line of "play.url" without its first "URL=", opened by the shell.
    void OpenPlayURL();

    // The current application when it is the game's, else null.
    static MorvexApp* Current();

private:
    enum : uint32_t
    {
        FlagStarted = 0x1
    };

    // The message screen of the scripts. When the script fails or gives no
    // screen: raised for a calling script, else false (nothing pushed).
    bool PushMessageScreen(const ph::string& caption, const ph::string& text, bool fromScript);
    void StoreCursor(wf::Cursor* cursor);

    uint32_t m_gameFlags;
    // Lends the game's named cursors to its GUI elements and game objects.
    std::unique_ptr<class MorvexCursorHost> m_cursorHost;
    ph::Pointer<ScreenStack> m_mainScreenStack;
    std::map<ph::string, ph::Pointer<wf::Cursor>> m_cursors;
};

// What the player is told of an installation with a file missing or damaged.
extern const char* const kCorruptInstallationCaption;
extern const char* const kCorruptInstallationText;

// Calls the script global `name` with the application as its one argument (a
// "MorvexApp" for the script). Failures are logged and go no further; false
// only when the call ran and raised, with what it raised (as far as the log
// keeps it) in `raised` when given.
bool CallScriptGlobal(wf::ScriptHost* host, const char* name, MorvexApp* application,
                      ph::string* raised = nullptr);
