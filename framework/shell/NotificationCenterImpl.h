#pragma once
// The notification centre over ordered maps: name -> object -> observers in the
// order they were added.
#include "framework/shell/NotificationCenter.h"

#include <list>
#include <map>

namespace wf
{

class NotificationCenterImpl : public NotificationCenter
{
public:
    NotificationCenterImpl() {}
    ~NotificationCenterImpl() override {}

    NotificationCenterImpl(const NotificationCenterImpl&) = delete;
    NotificationCenterImpl& operator=(const NotificationCenterImpl&) = delete;

    void PostNotification(Notification* notification) override;
    void AddObserver(const ph::string& name, void* object, NotificationObserver* observer) override;
    void RemoveObserver(void* target) override;

private:
    // One registration. A post walks its own copy of a list, so that observers
    // may add and remove observers while it runs; it skips an entry marked
    // removed, because the removal may mean that the target is going away.
    struct Entry : public ph::RefCounter
    {
        explicit Entry(NotificationObserver* o) : observer(o) {}
        ph::Pointer<NotificationObserver> observer;
        bool removed = false;
    };
    typedef std::list<ph::Pointer<Entry>> ObserverList;
    typedef std::map<void*, ObserverList> ObjectMap;

    void PostTo(const ph::string& name, void* object, Notification* notification);

    std::map<ph::string, ObjectMap> m_observers;
};

} // namespace wf
