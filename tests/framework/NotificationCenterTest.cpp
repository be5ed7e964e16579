/*
 * Checks how the notification center keeps observers under a name and an optional object, and how
 * a post walks them. Recorders write their tag and the notification's name to a trace, which shows
 * who was called and in what order. A recorder's optional action adds or removes observers in the
 * middle of a post, to test the rules for lists that change while in use. The last test uses the
 * shared instance, the others a center of their own.
 */
#include "framework/shell/NotificationCenter.h"

#include "framework/shell/NotificationCenterImpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

typedef std::vector<std::string> Trace;

// An observer that records its tag, and may run an action when invoked.
class Recorder : public wf::NotificationObserver
{
public:
    Recorder(Trace& trace, const std::string& tag, void* target = nullptr)
        : m_trace(trace), m_tag(tag), m_target(target)
    {
    }
    // RemoveObserver finds an observer's entries by this value, so recorders given the same target
    // go together.
    void* GetTarget() const override { return m_target; }
    void Invoke(wf::Notification* notification) override
    {
        m_trace.push_back(m_tag + ":" + notification->GetName());
        if (action)
            action();
    }
    std::function<void()> action;

private:
    Trace& m_trace;
    std::string m_tag;
    void* m_target;
};

ph::Pointer<Recorder> MakeRecorder(Trace& trace, const std::string& tag, void* target = nullptr)
{
    return ph::Pointer<Recorder>(new Recorder(trace, tag, target), ph::Adopt);
}

void Post(wf::NotificationCenter& center, const char* name, void* object)
{
    ph::Pointer<wf::Notification> notification(new wf::Notification(name, object), ph::Adopt);
    center.PostNotification(notification.get());
}

// Just the addresses matter: they serve as distinct identities for posting objects and observer
// targets.
int objectA, objectB, ownerA, ownerB;

TEST(NotificationCenterTest, TheObjectsObserversRunFirstThenTheAnyObjectOnesEachInOrder)
{
    wf::NotificationCenterImpl center;
    Trace trace;
    auto any1 = MakeRecorder(trace, "any1"), any2 = MakeRecorder(trace, "any2");
    auto a1 = MakeRecorder(trace, "a1"), a2 = MakeRecorder(trace, "a2"), b = MakeRecorder(trace, "b");
    center.AddObserver("Moved", nullptr, any1.get());
    center.AddObserver("Moved", &objectA, a1.get());
    center.AddObserver("Moved", &objectB, b.get());
    center.AddObserver("Moved", nullptr, any2.get());
    center.AddObserver("Moved", &objectA, a2.get());
    // A second registration of a1 is a separate entry, not a duplicate to drop: it runs again in
    // its own place, after a2.
    center.AddObserver("Moved", &objectA, a1.get());

    Post(center, "Moved", &objectA);
    EXPECT_EQ(trace, (Trace{"a1:Moved", "a2:Moved", "a1:Moved", "any1:Moved", "any2:Moved"}));

    // No object: the any-object observers run once.
    trace.clear();
    Post(center, "Moved", nullptr);
    EXPECT_EQ(trace, (Trace{"any1:Moved", "any2:Moved"}));

    trace.clear();
    Post(center, "Unobserved", &objectA);
    // Nothing was registered for ownerA as a posting object, so this reaches the any-object
    // observers alone; the unobserved name above adds nothing.
    Post(center, "Moved", &ownerA);
    EXPECT_EQ(trace, (Trace{"any1:Moved", "any2:Moved"}));
}

TEST(NotificationCenterTest, ObserversGetTheNotificationItself)
{
    wf::NotificationCenterImpl center;
    struct Probe : wf::NotificationObserver
    {
        wf::Notification* seen = nullptr;
        void Invoke(wf::Notification* n) override { seen = n; }
    };
    ph::Pointer<Probe> probe(new Probe, ph::Adopt);
    center.AddObserver(wf::kTextChangedNotification, &objectA, probe.get());
    int data = 0;
    ph::Pointer<wf::Notification> n(new wf::Notification(wf::kTextChangedNotification, &objectA, &data),
                                    ph::Adopt);
    center.PostNotification(n.get());
    ASSERT_EQ(probe->seen, n.get());
    EXPECT_EQ(n->GetName(), "TextChanged");
    EXPECT_EQ(n->GetObject(), &objectA);
    EXPECT_EQ(n->GetUserData(), &data);
    EXPECT_EQ(n->GetRefCount(), 1);
}

TEST(NotificationCenterTest, RemoveObserverTakesOutEveryEntryBoundToTheTarget)
{
    wf::NotificationCenterImpl center;
    Trace trace;
    auto ofA = MakeRecorder(trace, "ofA", &ownerA), ofB = MakeRecorder(trace, "ofB", &ownerB);
    center.AddObserver("One", &objectA, ofA.get());
    center.AddObserver("Two", nullptr, ofA.get());
    center.AddObserver("One", &objectA, ofB.get());
    // One reference from the local handle and one from each of the two entries. Removal gives the
    // entries' references back, whatever name or object they were under.
    EXPECT_EQ(ofA->GetRefCount(), 3);
    center.RemoveObserver(&ownerA);
    EXPECT_EQ(ofA->GetRefCount(), 1);
    Post(center, "One", &objectA);
    Post(center, "Two", &objectB);
    EXPECT_EQ(trace, (Trace{"ofB:One"}));
}

TEST(NotificationCenterTest, APostTakesItsListsLengthAtTheStart)
{
    wf::NotificationCenterImpl center;
    Trace trace;
    auto late = MakeRecorder(trace, "late");
    auto adder = MakeRecorder(trace, "adder");
    // The list grows from one entry to two during the post, but the length of one taken at the
    // start keeps late out until the next post.
    adder->action = [&] { center.AddObserver("Tick", &objectA, late.get()); };
    center.AddObserver("Tick", &objectA, adder.get());
    Post(center, "Tick", &objectA);
    EXPECT_EQ(trace, (Trace{"adder:Tick"}));
    trace.clear();
    adder->action = nullptr;
    Post(center, "Tick", &objectA);
    EXPECT_EQ(trace, (Trace{"adder:Tick", "late:Tick"}));
}

TEST(NotificationCenterTest, ObserversRemovedDuringAPostAreNotInvokedByIt)
{
    wf::NotificationCenterImpl center;
    Trace trace;
    // The first observer's callback makes the second's target go away.
    auto first = MakeRecorder(trace, "first", &ownerA);
    auto second = MakeRecorder(trace, "second", &ownerB);
    auto anyObject = MakeRecorder(trace, "any", &ownerB);
    first->action = [&] { center.RemoveObserver(&ownerB); };
    center.AddObserver("Gone", &objectA, first.get());
    center.AddObserver("Gone", &objectA, second.get());
    center.AddObserver("Gone", nullptr, anyObject.get());
    // With the handles gone the center's entries hold the last references, so the removal can take
    // away both observers while the post still has their places ahead of it.
    second = nullptr;
    anyObject = nullptr;
    Post(center, "Gone", &objectA);
    EXPECT_EQ(trace, (Trace{"first:Gone"}));

    // An observer that removes itself finishes its call.
    trace.clear();
    Recorder* self = first.get();
    first->action = [&]
    {
        // This drops the last lasting reference to the observer whose action is running. The post
        // must hold one of its own until the call returns, or the lambda would be destroyed while
        // it executes.
        center.RemoveObserver(&ownerA);
        trace.push_back("still here " + std::to_string(self->GetRefCount() > 0));
    };
    first = nullptr;
    Post(center, "Gone", &objectA);
    EXPECT_EQ(trace, (Trace{"first:Gone", "still here 1"}));
    trace.clear();
    Post(center, "Gone", &objectA);
    EXPECT_TRUE(trace.empty());
}

TEST(NotificationCenterTest, TheCentreIsOneAndTheSame)
{
    wf::NotificationCenter* center = wf::NotificationCenter::Instance();
    ASSERT_NE(center, nullptr);
    EXPECT_EQ(center, wf::NotificationCenter::Instance());
    Trace trace;
    auto observer = MakeRecorder(trace, "shared", &ownerA);
    center->AddObserver("Shared", &objectA, observer.get());
    Post(*center, "Shared", &objectA);
    // The shared center outlives this test, while the trace is a local; an entry left behind would
    // write to a dead trace on a later post of this name.
    center->RemoveObserver(&ownerA);
    Post(*center, "Shared", &objectA);
    EXPECT_EQ(trace, (Trace{"shared:Shared"}));
}

} // namespace
