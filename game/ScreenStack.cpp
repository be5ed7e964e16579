#include "game/ScreenStack.h"

#include "foundation/Log.h"
#include "framework/scene/CompositeObject.h"
#include "game/Screen.h"

#include <cstdio>
#include <exception>

namespace
{

// The reference count as the stack's log lines show it: upper-case hex.
ph::string HexCount(int count)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(count));
    return text;
}

} // namespace

ScreenStack::ScreenStack(wf::CompositeObject* owner, FirstResponderUpdate updateFirstResponder)
    : m_count(0), m_owner(owner), m_updateFirstResponder(std::move(updateFirstResponder))
{
}

ScreenStack::~ScreenStack()
{
    try
    {
        Clear();
    }
    catch (const std::exception& error)
    {
        LOG(0) << "screen stack cleared with an error: " << error.what();
    }
}

void ScreenStack::LeaveScreen(Screen* screen, std::exception_ptr& failure)
{
    // A leave hook that fails still lets the removal finish, so that the stack
    // never keeps a screen half taken off; the error is raised afterwards.
    try
    {
        screen->Leave();
    }
    catch (...)
    {
        if (!failure)
            failure = std::current_exception();
    }
}

void ScreenStack::Push(Screen* screen, bool pauseCovered)
{
    if (!screen)
    {
        LOG(1) << "push of no screen ignored";
        return;
    }
    LOG(2) << ">-- try push in stack(" << m_screens.size() << ") screen [" << ScreenAddress(screen) << "] {"
           << screen->GetName() << "} (refCount=" << HexCount(screen->GetRefCount()) << ")";
    // The load may run a script that drops every other reference: the screen
    // is held until the stack entry holds it.
    ph::Pointer<Screen> loading;
    if (!screen->IsLoaded())
    {
        loading = screen;
        if (!screen->Load())
            return;
        screen->SetLoaded(true);
    }
    int candidate = 0;
    if (!m_screens.empty())
    {
        Screen* top = m_screens.back().get();
        if (pauseCovered)
            top->Stop();
        candidate = top->GetZ() + 1;
    }
    if (screen->GetZ() == 0 && candidate != 0)
        screen->SetZ(candidate);
    screen->SetScreenStack(this);
    m_screens.push_back(ph::Pointer<Screen>(screen));
    loading = nullptr;
    if (m_owner)
        m_owner->Add(screen);
    ++m_count;
    screen->OnHeldByStack();
    UpdateFirstResponder();
    LOG(2) << "==> OK pushed (" << m_screens.size() << ") screen [" << ScreenAddress(screen) << "] {"
           << screen->GetName() << "} (refCount=" << HexCount(screen->GetRefCount()) << ")";
}

void ScreenStack::Remove(Screen* screen)
{
    RemoveScreen(screen, false);
}

void ScreenStack::RemoveScreen(Screen* screen, bool handBack)
{
    if (!screen)
        return;
    LOG(2) << "--< pop from stack(" << m_screens.size() << ") screen [" << ScreenAddress(screen) << "] {"
           << screen->GetName() << "} (refCount=" << HexCount(screen->GetRefCount()) << ")";
    // The leave hook may drop every other reference, and the stack entry may be
    // the last one; a screen handed back to a script goes to the pool.
    const ph::Pointer<Screen> keep(screen);
    if (handBack)
    {
        screen->Retain();
        screen->Autorelease();
    }
    std::exception_ptr failure;
    LeaveScreen(screen, failure);
    if (screen->StackOf() == this)
        screen->SetScreenStack(nullptr);
    // The leave hook may have reshaped the stack: look again.
    bool removed = false;
    if (!m_screens.empty() && m_screens.back().get() == screen)
    {
        m_screens.pop_back();
        removed = true;
        if (!m_screens.empty())
            m_screens.back()->Go();
    }
    else
    {
        for (auto it = m_screens.begin(); it != m_screens.end();)
        {
            if (it->get() == screen)
            {
                it = m_screens.erase(it);
                removed = true;
            }
            else
                ++it;
        }
    }
    if (removed)
        --m_count;
    LOG(2) << "<== OK popped (" << m_screens.size() << ") screen [" << ScreenAddress(screen) << "]";
    UpdateFirstResponder();
    if (failure)
        std::rethrow_exception(failure);
}

Screen* ScreenStack::Pop()
{
    if (m_screens.empty())
    {
        LOG(1) << "pop from an empty screen stack ignored";
        return nullptr;
    }
    Screen* top = m_screens.back().get();
    RemoveScreen(top, true);
    return top;
}

Screen* ScreenStack::Top() const
{
    return m_screens.empty() ? nullptr : m_screens.back().get();
}

void ScreenStack::Clear()
{
    std::exception_ptr failure;
    while (!m_screens.empty())
    {
        const ph::Pointer<Screen> screen = m_screens.back();
        LeaveScreen(screen.get(), failure);
        if (screen->StackOf() == this)
            screen->SetScreenStack(nullptr);
        if (m_owner && screen->Parent() == m_owner)
            m_owner->Remove(screen.get());
        // The leave hook may have pushed or removed screens: erase this
        // screen's own entry, wherever it now is.
        for (auto it = m_screens.end(); it != m_screens.begin();)
        {
            --it;
            if (it->get() == screen.get())
            {
                m_screens.erase(it);
                break;
            }
        }
    }
    m_count = 0;
    UpdateFirstResponder();
    if (failure)
        std::rethrow_exception(failure);
}

wf::Object* ScreenStack::GetRoot() const
{
    return m_owner;
}

void ScreenStack::UpdateFirstResponder()
{
    if (m_updateFirstResponder)
        m_updateFirstResponder();
}
