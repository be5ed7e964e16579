// The application's display modes: windowed or full screen (full screen is
// forced when the requested size covers the desktop), and how the cursor is
// shown.
#include "framework/shell/Application.h"

#include "engine/ENG.h"
#include "foundation/Log.h"
#include "foundation/StringTableManager.h"
#include "platform/win32/Win32Input.h"

namespace wf
{
namespace
{

// Moves the mouse to where it is, so that the window shows a new cursor at
// once rather than at the next move.
void RefreshSystemCursor()
{
    POINT at;
    if (GetCursorPos(&at))
        SetCursorPos(at.x, at.y);
}

} // namespace

ph::string Application::Localised(const char* key)
{
    return StringTableManager::Instance().GetLocalizedString(key);
}

bool Application::IsFullScreen()
{
    ENG* eng = Engine();
    return eng && !eng->System_GetStateBool(ENG_WINDOWED);
}

void Application::SetFullScreen(bool full)
{
    if (IsFullScreen() == full)
        return;
    ENG* eng = Engine();
    if (!eng)
        return;
    LOG(2) << "Trying switch fullscreen mode " << (full ? 1 : 0);
    if (full || !IsFullScreenForced())
    {
        eng->System_SetStateBool(ENG_WINDOWED, !full);
        // The mode the engine is in, not the one asked for: a switch the
        // engine could not make must not be remembered for the next start.
        eng->Ini_SetInt("SYSTEM", "Windowed", eng->System_GetStateBool(ENG_WINDOWED) ? 1 : 0);
    }
    else
    {
        LOG(2) << "Cannot switch to windowed.";
        DisplayMessage(Localised("WARNING"), Localised("CANNOT_SWITCH_WINDOWED"));
    }
    LOG(2) << "Switch fullscreen mode complete " << (full ? 1 : 0);
}

void Application::CheckForcedFullScreen()
{
    if (m_appFlags & FlagForcingFullScreen)
        return;
    const bool forced = (m_desktopWidth > 0 && m_screenWidth >= m_desktopWidth) ||
                        (m_desktopHeight > 0 && m_screenHeight >= m_desktopHeight);
    if (forced)
        m_appFlags |= FlagFullScreenForced;
    else
        m_appFlags &= ~FlagFullScreenForced;
    if (!forced || IsFullScreen())
        return;
    LOG(2) << "Forcing fullscreen mode.";
    m_appFlags |= FlagForcingFullScreen;
    ShowSystemMessage(Localised("WARNING"), Localised("FORCING_FULLSCREEN"));
    SetFullScreen(true);
    m_appFlags &= ~FlagForcingFullScreen;
}

bool Application::CanToggleWindowed()
{
    if (IsFullScreen() && IsFullScreenForced())
    {
        DisplayMessage(Localised("WARNING"), Localised("CANNOT_SWITCH_WINDOWED"));
        return false;
    }
    return true;
}

void Application::FullScreenChanged()
{
    if (ENG* eng = Engine())
        eng->Ini_SetInt("SYSTEM", "Windowed", eng->System_GetStateBool(ENG_WINDOWED) ? 1 : 0);
}

void Application::SetCursor(Cursor* cursor)
{
    if (m_cursor == cursor)
        return;
    m_cursor = cursor;
    if (ENG* eng = Engine())
    {
        const bool icon = cursor && cursor->GetIcon() && m_cursorDisplayMode == CursorSystemIcon;
        eng->System_SetCursor(icon ? cursor->GetIcon() : LoadCursorA(nullptr, IDC_ARROW));
    }
    RefreshSystemCursor();
}

void Application::SetCursorDisplayMode(ECursorDisplayMode mode)
{
    if (mode == m_cursorDisplayMode)
        return;
    m_cursorDisplayMode = mode;
    ApplyCursorMode(mode);
    RefreshSystemCursor();
}

void Application::ApplyCursorMode(ECursorDisplayMode mode)
{
    ENG* eng = Engine();
    if (!eng)
        return;
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    switch (mode)
    {
    case CursorHidden:
        eng->System_SetCursor(nullptr);
        eng->System_SetStateBool(ENG_HIDEMOUSE, true);
        break;
    case CursorSoftware:
        eng->System_SetCursor(arrow);
        eng->System_SetStateBool(ENG_HIDEMOUSE, true);
        break;
    case CursorSystem:
    case CursorSystemWithBadge:
        eng->System_SetCursor(arrow);
        eng->System_SetStateBool(ENG_HIDEMOUSE, false);
        break;
    case CursorSystemIcon:
        eng->System_SetCursor(m_cursor && m_cursor->GetIcon() ? m_cursor->GetIcon() : arrow);
        eng->System_SetStateBool(ENG_HIDEMOUSE, false);
        break;
    default:
        // Modes this engine does not know are kept and change nothing.
        break;
    }
}

void Application::SetCursorVisible(bool visible)
{
    if (visible)
        m_appFlags |= FlagCursorVisible;
    else
        m_appFlags &= ~FlagCursorVisible;
}

void Application::autohideCursor()
{
    if (m_cursorDisplayMode == CursorHidden)
        return;
    m_appFlags |= FlagCursorAutoHidden;
    m_savedCursorDisplayMode = m_cursorDisplayMode;
    m_cursorDisplayMode = CursorHidden;
    ApplyCursorMode(CursorHidden);
    RefreshSystemCursor();
    LOG(2) << "Autohiding cursor";
}

void Application::RestoreAutohiddenCursor()
{
    if (!(m_appFlags & FlagCursorAutoHidden))
        return;
    LOG(2) << "restoring cursor";
    SetCursorDisplayMode(m_savedCursorDisplayMode);
    m_appFlags &= ~FlagCursorAutoHidden;
}

} // namespace wf
