#include "game/EventDispatcher.h"

#include "foundation/Log.h"
#include "game/Event.h"

namespace
{

// Counts a walk of a list for as long as it runs, however it ends.
class WalkScope
{
public:
    explicit WalkScope(int& walks) : m_walks(walks) { ++m_walks; }
    ~WalkScope() { --m_walks; }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

private:
    int& m_walks;
};

} // namespace

template <class Match> void EventDispatcher::ListenerList::RemoveWhere(Match match)
{
    for (auto it = entries.begin(); it != entries.end();)
    {
        if (!match(*it))
            ++it;
        else if (walks > 0)
        {
            *it = nullptr;
            hasEmptied = true;
            ++it;
        }
        else
            it = entries.erase(it);
    }
}

void EventDispatcher::ListenerList::Remove(EventListener* listener)
{
    RemoveWhere([listener](const ph::Pointer<EventListener>& entry) { return entry.get() == listener; });
}

void EventDispatcher::ListenerList::Clear()
{
    if (walks == 0)
    {
        entries.clear();
        return;
    }
    for (ph::Pointer<EventListener>& entry : entries)
        entry = nullptr;
    hasEmptied = true;
}

void EventDispatcher::ListenerList::Compact()
{
    entries.remove_if([](const ph::Pointer<EventListener>& entry) { return !entry; });
    hasEmptied = false;
}

EventDispatcher::~EventDispatcher()
{
    EventDispatcher::RemoveAllEventListeners();
}

bool EventDispatcher::dispatchEvent(Event* event)
{
    // A script may pass nil.
    if (!event)
        return false;
    event->SetOrigin(this);
    const ph::string type = event->GetType();
    const ListenerMap::const_iterator found = m_listeners.find(type);
    if (found == m_listeners.end())
    {
        LOG(4) << "No event listeners registered to this event (" << type << ")";
        return false;
    }
    return Walk(found->second, event);
}

// Static, and touching only the list and the event: a listener may destroy the
// dispatcher while the walk runs.
bool EventDispatcher::Walk(const std::shared_ptr<ListenerList>& heldList, Event* event)
{
    const std::shared_ptr<ListenerList> list = heldList;
    const ph::Pointer<Event> keepEvent(event);
    {
        WalkScope scope(list->walks);
        for (auto it = list->entries.begin(); it != list->entries.end(); ++it)
        {
            if (!*it)
                continue;
            // Keeps a listener that removes itself alive until it returns.
            const ph::Pointer<EventListener> listener = *it;
            listener->Invoke(event);
            if (event->IsStopped())
                break;
        }
    }
    if (list->walks == 0 && list->hasEmptied)
        list->Compact();
    return true;
}

void EventDispatcher::addEventListener(const ph::string& type, EventListener* listener)
{
    // A null entry would be called by every dispatch.
    if (!listener)
        return;
    std::shared_ptr<ListenerList>& list = m_listeners[type];
    if (!list)
        list = std::make_shared<ListenerList>();
    list->entries.push_back(ph::Pointer<EventListener>(listener));
}

void EventDispatcher::removeEventListener(const ph::string& type, EventListener* listener)
{
    const ListenerMap::iterator found = m_listeners.find(type);
    if (found != m_listeners.end())
        found->second->Remove(listener);
}

void EventDispatcher::RemoveEventListenersOf(const void* target)
{
    if (!target)
        return;
    for (ListenerMap::value_type& entry : m_listeners)
        entry.second->RemoveWhere([target](const ph::Pointer<EventListener>& listener)
                                  { return listener && listener->GetTarget() == target; });
}

void EventDispatcher::RemoveAllEventListeners()
{
    // The map is emptied first, so that a listener destroyed here finds the
    // dispatcher in its final state.
    ListenerMap old;
    old.swap(m_listeners);
    for (ListenerMap::value_type& entry : old)
        entry.second->Clear();
}

bool EventDispatcher::HasEventListener(const ph::string& type)
{
    return m_listeners.find(type) != m_listeners.end();
}
