/*
 * Dispatches events to recording listeners and compares the order in which they ran. Each Recorder
 * appends its tag to the fixture's trace and then runs an optional action, with which a test stops
 * the event, changes the lists or destroys the dispatcher in the middle of a dispatch. Reference
 * counts show who still holds a listener or an event, and log lines show whether a list existed
 * for the type. The later tests cover the delicate part, a walk over a list that changes under it.
 */
#include "game/EventDispatcher.h"

#include "foundation/AutoreleasePool.h"
#include "game/Event.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>
#include <log4cplus/logger.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

typedef std::vector<std::string> Trace;

// A listener that records its tag and may run an action afterwards.
class Recorder : public EventListener
{
public:
    Recorder(Trace& trace, const std::string& tag) : m_trace(trace), m_tag(tag) {}
    void Invoke(Event* event) override
    {
        // The tag goes in before the action runs, so a listener that removes itself or ends the
        // dispatch is still on record.
        m_trace.push_back(m_tag);
        if (action)
            action(event);
    }
    // Empty by default. An action may hold plain references to recorders, since it owns none of
    // them and so makes no reference cycle.
    std::function<void(Event*)> action;

private:
    Trace& m_trace;
    std::string m_tag;
};

// The dispatcher is declared after the trace and therefore destroyed before it, which lets go of
// the registered listeners while the vector they refer to still exists.
class EventDispatcherTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The line about a type without listeners appears at verbosity 4 and not at 3.
        EngineContext::logVerbosity = 4;
        // The library drops its most detailed level by default; the test reads
        // what the dispatcher logs at that level.
        ph::InitLogging();
        log4cplus::Logger::getRoot().setLogLevel(log4cplus::TRACE_LOG_LEVEL);
    }

    // Adopt takes over the creation reference, so a new listener has a count of 1 and each list
    // entry adds one.
    ph::Pointer<Recorder> Listener(const std::string& tag)
    {
        return ph::Pointer<Recorder>(new Recorder(trace, tag), ph::Adopt);
    }

    // The event lives for this one dispatch. Tests that look at the event afterwards make their
    // own.
    bool Dispatch(const char* type)
    {
        ph::Pointer<Event> event(new Event(type), ph::Adopt);
        return dispatcher.dispatchEvent(event.get());
    }

    size_t NoListenerLines(const std::string& type) const
    {
        size_t count = 0;
        for (const std::string& line : log.Lines())
            if (line == "TRACE: No event listeners registered to this event (" + type + ")")
                ++count;
        return count;
    }

    testing_support::TestLog log;
    ph::AutoreleasePool pool;
    Trace trace;
    EventDispatcher dispatcher;
};

TEST_F(EventDispatcherTest, ListenersRunInTheOrderAddedDuplicatesIncluded)
{
    auto a = Listener("a"), b = Listener("b"), other = Listener("other");
    dispatcher.addEventListener("Click", a.get());
    dispatcher.addEventListener("Click", b.get());
    dispatcher.addEventListener("Hover", other.get());
    dispatcher.addEventListener("Click", a.get());
    // One reference is the local pointer's and two belong to the two entries under "Click", so a
    // duplicate entry counts separately.
    EXPECT_EQ(a->GetRefCount(), 3);
    EXPECT_TRUE(Dispatch("Click"));
    EXPECT_EQ(trace, (Trace{"a", "b", "a"}));

    // Removal takes out every entry of the listener, and only of that type.
    trace.clear();
    // This takes out both entries of a, which brings its count from 3 back to 1. The next two
    // calls find nothing to remove: b is not listed under "Hover", and "Nothing" has no list.
    // Neither may disturb b's entry under "Click".
    dispatcher.removeEventListener("Click", a.get());
    dispatcher.removeEventListener("Hover", b.get());
    dispatcher.removeEventListener("Nothing", b.get());
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_TRUE(Dispatch("Click"));
    EXPECT_TRUE(Dispatch("Hover"));
    EXPECT_EQ(trace, (Trace{"b", "other"}));
}

TEST_F(EventDispatcherTest, StopEndsTheDispatchAfterTheListenerThatAskedForIt)
{
    auto first = Listener("first"), second = Listener("second");
    first->action = [](Event* e) { e->Stop(true); };
    dispatcher.addEventListener("Click", first.get());
    dispatcher.addEventListener("Click", second.get());
    ph::Pointer<Event> event(new Event("Click"), ph::Adopt);
    EXPECT_TRUE(dispatcher.dispatchEvent(event.get()));
    // The stop flag outlives the dispatch. It is looked at after a listener has run and not before
    // the first one, which is why the repeated dispatch adds "first" once more.
    EXPECT_TRUE(event->IsStopped());
    // A stopped event dispatched again still reaches the first listener.
    EXPECT_TRUE(dispatcher.dispatchEvent(event.get()));
    EXPECT_EQ(trace, (Trace{"first", "first"}));
    // With the flag cleared and the action gone, nothing stops the third dispatch and "second"
    // runs for the first time.
    event->Stop(false);
    first->action = nullptr;
    EXPECT_TRUE(dispatcher.dispatchEvent(event.get()));
    EXPECT_EQ(trace, (Trace{"first", "first", "first", "second"}));
}

TEST_F(EventDispatcherTest, ATypeWithoutAListIsReportedAtTheMostDetailedLevelOnly)
{
    ph::Pointer<Event> event(new Event("Nobody"), ph::Adopt);
    EngineContext::logVerbosity = 3;
    EXPECT_FALSE(dispatcher.dispatchEvent(event.get()));
    // The origin is set even though the dispatch finds no list and returns false.
    EXPECT_EQ(event->GetOrigin(), &dispatcher);
    EXPECT_EQ(NoListenerLines("Nobody"), 0u);
    EngineContext::logVerbosity = 4;
    EXPECT_FALSE(dispatcher.dispatchEvent(event.get()));
    EXPECT_EQ(NoListenerLines("Nobody"), 1u);
    EXPECT_EQ(event->GetPhase(), Event::EventPhaseNone);
}

TEST_F(EventDispatcherTest, AnEmptiedListStaysUntilAllListenersAreRemovedAtOnce)
{
    auto a = Listener("a");
    dispatcher.addEventListener("Click", a.get());
    dispatcher.removeEventListener("Click", a.get());
    // Removing the last listener leaves an empty list behind, and the existence of the list
    // decides the answer. The dispatch thus returns true and logs nothing although nobody is
    // called.
    EXPECT_TRUE(dispatcher.HasEventListener("Click"));
    EXPECT_TRUE(Dispatch("Click"));
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(NoListenerLines("Click"), 0u);

    // Added again so that RemoveAllEventListeners has a reference to give back as well as a list
    // to drop.
    dispatcher.addEventListener("Click", a.get());
    dispatcher.RemoveAllEventListeners();
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_FALSE(dispatcher.HasEventListener("Click"));
    EXPECT_FALSE(Dispatch("Click"));
    EXPECT_EQ(NoListenerLines("Click"), 1u);
    EXPECT_TRUE(trace.empty());
}

TEST_F(EventDispatcherTest, NullListenersAndEventsAreIgnored)
{
    // A null listener must not create a list as a side effect, or the next line would find one.
    dispatcher.addEventListener("Click", nullptr);
    EXPECT_FALSE(dispatcher.HasEventListener("Click"));
    dispatcher.removeEventListener("Click", nullptr);
    EXPECT_FALSE(dispatcher.dispatchEvent(nullptr));
}

TEST_F(EventDispatcherTest, TheDispatchKeepsTheEventAliveWhileListenersRun)
{
    // Sets a flag outside the event on destruction, so the test can learn of the death without
    // touching the freed object.
    struct Probe : Event
    {
        explicit Probe(bool& gone) : Event("Click"), m_gone(gone) {}
        ~Probe() override { m_gone = true; }
        bool& m_gone;
    };
    bool gone = false;
    // A raw pointer with the maker's one reference. The consumer gives that reference up, so the
    // test must not release or read the event after the dispatch.
    Event* event = new Probe(gone);
    auto consumer = Listener("consumer"), after = Listener("after");
    // The first listener drops the maker's reference; the second still gets
    // a live event, and the event dies when the dispatch lets go of it.
    consumer->action = [](Event* e) { e->Release(); };
    after->action = [&](Event* e) { trace.push_back(e->GetType() + (gone ? " gone" : " alive")); };
    dispatcher.addEventListener("Click", consumer.get());
    dispatcher.addEventListener("Click", after.get());
    EXPECT_TRUE(dispatcher.dispatchEvent(event));
    // "after" comes from the recorder itself and "Click alive" from its action, which runs next.
    EXPECT_EQ(trace, (Trace{"consumer", "after", "Click alive"}));
    EXPECT_TRUE(gone);
}

// Listener lists changed while a dispatch of the same type walks them.
TEST_F(EventDispatcherTest, ChangesDuringAWalkKeepOrderAndNeverLoseThePlace)
{
    // The setUp functions capture parameters that are themselves references, so the actions refer
    // to the recorders and stay valid after setUp returns.
    struct Step
    {
        const char* name;
        std::function<void(EventDispatcherTest&, Recorder& a, Recorder& b, Recorder& c)> setUp;
        Trace expected;
        Trace expectedNext; // a second dispatch afterwards
    };
    // In the first step a leaves slot 0 and b moves into it, so a walk that simply went on to slot
    // 1 would skip b. The other steps remove entries ahead, drop the whole list, lengthen it, and
    // shrink it from a nested walk.
    const std::vector<Step> steps = {
        {"a removes itself",
         [](EventDispatcherTest& t, Recorder& a, Recorder&, Recorder&)
         { a.action = [&](Event*) { t.dispatcher.removeEventListener("Click", &a); }; },
         {"a", "b", "c"},
         {"b", "c"}},
        {"a removes the next listener",
         [](EventDispatcherTest& t, Recorder& a, Recorder& b, Recorder&)
         { a.action = [&](Event*) { t.dispatcher.removeEventListener("Click", &b); }; },
         {"a", "c"},
         {"a", "c"}},
        {"b removes all listeners",
         [](EventDispatcherTest& t, Recorder&, Recorder& b, Recorder&)
         { b.action = [&](Event*) { t.dispatcher.RemoveAllEventListeners(); }; },
         {"a", "b"},
         {}},
        {"a adds c again: the walk reaches it",
         [](EventDispatcherTest& t, Recorder& a, Recorder&, Recorder& c)
         {
             // The flag lives in the stored lambda and survives into the second dispatch. Without
             // it a would add a third c there, and the expected trace would have to be longer.
             a.action = [&, added = false](Event*) mutable
             {
                 if (!added)
                     t.dispatcher.addEventListener("Click", &c);
                 added = true;
             };
         },
         {"a", "b", "c", "c"},
         {"a", "b", "c", "c"}},
        {"b dispatches again and the nested walk removes a and c",
         [](EventDispatcherTest& t, Recorder& a, Recorder& b, Recorder& c)
         {
             // The outer call of b sees depth 0 and dispatches again; the nested a and b run, and
             // b at depth 1 removes a and c. The outer walk then finds b alone in the list and
             // must end there. In the second dispatch the depth is already 2, so b does not nest
             // again.
             b.action = [&, depth = 0](Event*) mutable
             {
                 if (depth++ == 0)
                     t.Dispatch("Click");
                 else
                 {
                     t.dispatcher.removeEventListener("Click", &a);
                     t.dispatcher.removeEventListener("Click", &c);
                 }
             };
         },
         {"a", "b", "a", "b"},
         {"b"}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        // The steps share one fixture, so the trace and the lists of the previous step have to go
        // first.
        trace.clear();
        dispatcher.RemoveAllEventListeners();
        auto a = Listener("a"), b = Listener("b"), c = Listener("c");
        dispatcher.addEventListener("Click", a.get());
        dispatcher.addEventListener("Click", b.get());
        dispatcher.addEventListener("Click", c.get());
        step.setUp(*this, *a, *b, *c);
        // Only the lists hold the listeners, so a removed one dies at once
        // unless the walk keeps it.
        a = b = c = nullptr;
        Dispatch("Click");
        EXPECT_EQ(trace, step.expected);
        trace.clear();
        Dispatch("Click");
        EXPECT_EQ(trace, step.expectedNext);
    }
}

TEST_F(EventDispatcherTest, AListenerMayDestroyTheDispatcherThatCallsIt)
{
    EventDispatcher* owned = new EventDispatcher;
    auto a = Listener("a"), b = Listener("b");
    // The deletion happens inside dispatchEvent, so after this listener returns the walk can no
    // longer use any member of the dispatcher.
    a->action = [&](Event*) { delete owned; };
    owned->addEventListener("Click", a.get());
    owned->addEventListener("Click", b.get());
    ph::Pointer<Event> event(new Event("Click"), ph::Adopt);
    EXPECT_TRUE(owned->dispatchEvent(event.get()));
    // The destroyed dispatcher's listeners are gone; the walk ended cleanly.
    EXPECT_EQ(trace, (Trace{"a"}));
    // Only the local pointer is left, so the dispatcher gave back its reference to b although b
    // was never called.
    EXPECT_EQ(b->GetRefCount(), 1);
}

} // namespace
