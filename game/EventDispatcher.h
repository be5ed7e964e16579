#pragma once
// Mix-in base of the objects that announce events (game objects, game GUI
// elements, tasks): per event type, an ordered list of listeners called when an
// event of that type is dispatched.
#include "foundation/Pointer.h"
#include "foundation/String.h"
#include "framework/script/Invocation.h"

#include <list>
#include <map>
#include <memory>

class Event;

typedef wf::InvocationArg<Event*> EventListener;

class EventDispatcher
{
public:
    EventDispatcher() {}
    virtual ~EventDispatcher();

    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Sets the event's origin, then calls the listeners of its type in order
    // until one stops it. False (and a level-4 line) when the type has no list.
    virtual bool dispatchEvent(Event* event);
    // Appends the listener (retained) to the type's list; duplicates are kept,
    // a null listener is ignored.
    virtual void addEventListener(const ph::string& type, EventListener* listener);
    // Takes every entry of the listener out of the type's list; the list stays.
    virtual void removeEventListener(const ph::string& type, EventListener* listener);
    // Takes out, of every type's list, each listener bound to that engine
    // object (EventListener::GetTarget), for a target that is going away; the
    // lists stay.
    void RemoveEventListenersOf(const void* target);
    virtual void RemoveAllEventListeners();
    // Whether the type has a list, empty or not.
    virtual bool HasEventListener(const ph::string& type);

private:
    // A type's listeners. Dispatches walk the live list, so a listener added
    // during a walk is reached by it. While a walk is under way, removed
    // entries are only emptied, never unlinked, so that no walk loses its
    // place; the last walk to finish unlinks them. Walks hold the list itself,
    // so a list dropped from the map (or a dispatcher destroyed by one of its
    // listeners) stays valid until they end.
    struct ListenerList
    {
        std::list<ph::Pointer<EventListener>> entries;
        int walks = 0;
        bool hasEmptied = false;

        void Remove(EventListener* listener);
        template <class Match> void RemoveWhere(Match match);
        void Clear();
        void Compact();
    };
    typedef std::map<ph::string, std::shared_ptr<ListenerList>> ListenerMap;

    static bool Walk(const std::shared_ptr<ListenerList>& list, Event* event);

    ListenerMap m_listeners;
};
