/*
 * Keeps one first-in, first-out queue, filled by PostMessageA and emptied by PeekMessageA, which
 * GetMessageA wraps in a sleeping loop. The event source is pumped only when that queue is empty,
 * and the SDL source adds its messages through the same PostMessageA. SendMessageA goes past the
 * queue and calls the window procedure at once.
 */
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32Internal.h"
#include "platform/win32/Win32Time.h"

#include <deque>

namespace
{

std::deque<MSG> queue;

std::deque<MSG>& Queue()
{
    return queue;
}

// Quit is a flag beside the queue, not an entry in it, so messages posted after PostQuitMessage
// still come out before WM_QUIT.
bool quitPosted = false;
int quitCode = 0;

class SdlEventSource : public Win32EventSource
{
public:
    void Pump() override { win32::PumpSdlEvents(); }
};

SdlEventSource sdlSource;
Win32EventSource* eventSource = &sdlSource;

} // namespace

namespace win32
{

void DropMessages(HWND hwnd)
{
    auto& q = Queue();
    // erase returns the entry after the removed one, so only a kept entry moves the iterator on.
    for (auto it = q.begin(); it != q.end();)
        it = it->hwnd == hwnd ? q.erase(it) : it + 1;
}

} // namespace win32

void Win32SetEventSource(Win32EventSource* source)
{
    eventSource = source ? source : &sdlSource;
}

void Win32ClearMessageQueue()
{
    Queue().clear();
    quitPosted = false;
    quitCode = 0;
}

BOOL PeekMessageA(LPMSG msg, HWND, UINT, UINT, UINT removeFlags)
{
    if (!msg)
        return FALSE;
    if (Queue().empty())
        eventSource->Pump();
    // Tested again because Pump may have added messages; if it added none, a pending quit can come
    // out.
    if (!Queue().empty())
    {
        *msg = Queue().front();
        if (removeFlags & PM_REMOVE)
        {
            Queue().pop_front();
            win32::NoteRetrievedMessage(*msg);
        }
        return TRUE;
    }
    if (quitPosted)
    {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0, timeGetTime(), {0, 0}};
        if (removeFlags & PM_REMOVE)
            quitPosted = false;
        return TRUE;
    }
    return FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    while (!PeekMessageA(msg, hwnd, filterMin, filterMax, PM_REMOVE))
        Sleep(1);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    // The window may have been destroyed after the message was taken from the queue.
    if (!msg || !IsWindow(msg->hwnd))
        return 0;
    return msg->hwnd->proc ? msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

BOOL TranslateMessage(const MSG*)
{
    return FALSE;
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hwnd && !IsWindow(hwnd))
        return FALSE;
    Queue().push_back(MSG{hwnd, message, wParam, lParam, timeGetTime(), {0, 0}});
    return TRUE;
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(hwnd) || !hwnd->proc)
        return 0;
    return hwnd->proc(hwnd, message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    quitPosted = true;
    quitCode = exitCode;
}
