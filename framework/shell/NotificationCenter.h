#pragma once
// A process-wide broadcast point: a poster hands it a named notification about
// an object, and the observers registered for that name and that object, then
// those registered for that name and any object, are invoked with it.
#include "foundation/Pointer.h"
#include "foundation/RefCounter.h"
#include "foundation/String.h"
#include "framework/script/Invocation.h"

namespace wf
{

// Posted by a text field whenever its text changes; the object is the field.
constexpr const char* kTextChangedNotification = "TextChanged";

class Notification : public ph::RefCounter
{
public:
    Notification(const ph::string& name, void* object, void* userData = nullptr)
        : m_name(name), m_object(object), m_userData(userData)
    {
    }

    const ph::string& GetName() const { return m_name; }
    void* GetObject() const { return m_object; }
    void* GetUserData() const { return m_userData; }

private:
    ph::string m_name;
    void* m_object;   // not owned
    void* m_userData; // not owned
};

typedef InvocationArg<Notification*> NotificationObserver;

class NotificationCenter : public ph::RefCounter
{
public:
    virtual ~NotificationCenter() {}

    virtual void PostNotification(Notification* notification) = 0;
    // Retains the observer; a null object registers it for every object.
    virtual void AddObserver(const ph::string& name, void* object, NotificationObserver* observer) = 0;
    // Removes, under every name and object, each observer bound to `target`.
    virtual void RemoveObserver(void* target) = 0;

    // The one centre, built on first use and destroyed at exit.
    static NotificationCenter* Instance();
};

} // namespace wf
