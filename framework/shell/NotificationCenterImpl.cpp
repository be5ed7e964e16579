#include "framework/shell/NotificationCenterImpl.h"

#include <vector>

namespace wf
{

NotificationCenter* NotificationCenter::Instance()
{
    static NotificationCenterImpl center;
    return &center;
}

void NotificationCenterImpl::PostNotification(Notification* notification)
{
    if (!notification)
        return;
    const ph::Pointer<Notification> keep(notification);
    const ph::string name = notification->GetName();
    PostTo(name, notification->GetObject(), notification);
    // A notification about no object reaches the any-object observers once.
    if (notification->GetObject())
        PostTo(name, nullptr, notification);
}

void NotificationCenterImpl::PostTo(const ph::string& name, void* object, Notification* notification)
{
    // Lookups create nothing: posting about objects nobody observes leaves no
    // trace in the maps.
    const auto byName = m_observers.find(name);
    if (byName == m_observers.end())
        return;
    const auto byObject = byName->second.find(object);
    if (byObject == byName->second.end())
        return;
    // The length is taken now: observers added during this post wait for the next.
    const std::vector<ph::Pointer<Entry>> entries(byObject->second.begin(), byObject->second.end());
    for (const ph::Pointer<Entry>& entry : entries)
    {
        if (!entry->removed && entry->observer)
            entry->observer->Invoke(notification);
    }
}

void NotificationCenterImpl::AddObserver(const ph::string& name, void* object, NotificationObserver* observer)
{
    if (!observer)
        return;
    m_observers[name][object].push_back(ph::Pointer<Entry>(new Entry(observer), ph::Adopt));
}

void NotificationCenterImpl::RemoveObserver(void* target)
{
    for (auto& byName : m_observers)
    {
        for (auto& byObject : byName.second)
        {
            ObserverList& list = byObject.second;
            for (auto it = list.begin(); it != list.end();)
            {
                if ((*it)->observer->GetTarget() == target)
                {
                    (*it)->removed = true;
                    it = list.erase(it);
                }
                else
                    ++it;
            }
        }
    }
}

} // namespace wf
