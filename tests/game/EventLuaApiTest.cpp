/*
 * Checks from both sides what happens to events that Lua scripts create, dispatch, stop and
 * release, with reference counts as the main evidence. SetUp opens a script state, registers the
 * classes with bases before derived ones, and publishes two dispatchers and a listener table whose
 * onEvent writes into the globals "seen" and "last". The tests run snippets against those globals,
 * then read the outcome back as text or as the C++ object behind a script value. Lifetimes are
 * followed with a listener that holds on to an event and an event type that counts its live
 * instances.
 */
#include "foundation/AutoreleasePool.h"
#include "foundation/LuaApi.h"
#include "framework/script/InvocationScript.h"
#include "framework/script/ScriptHost.h"
#include "game/Event.h"
#include "game/EventDispatcher.h"
#include "game/ScriptRegistrations.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

extern "C"
{
#include <lauxlib.h>
}

#include <string>
#include <vector>

namespace
{

// An event type of the test's own whose deaths are counted.
class ProbeEvent : public Event
{
public:
    explicit ProbeEvent(const ph::string& type) : Event(type) { ++alive; }
    ~ProbeEvent() override { --alive; }
    // Static, so it carries over between tests: a test that leaks a ProbeEvent would shift the
    // exact counts the next one expects.
    static int alive;
};
int ProbeEvent::alive = 0;

// A listener that keeps the last event it got.
class Keeper : public EventListener
{
public:
    void Invoke(Event* event) override
    {
        kept = event;
        // Read after the assignment above, so the count includes the reference that "kept" has
        // just taken. Taken before it, the adoption test would see 2 instead of 3.
        refsDuringCall = event->GetRefCount();
    }
    ph::Pointer<Event> kept;
    int refsDuringCall = 0;
};

class EventLuaApiTest : public testing_support::ScriptFixture
{
protected:
    void SetUp() override
    {
        // Opened with no registrations: they follow one by one, because the check for "RefCounter"
        // has to fall between the first and the rest.
        Open({});
        using namespace luabind;
        // The object model's registration provides "RefCounter"; until it
        // does, a stand-in with its "Release" serves as the script base.
        RegisterObjectLuaApi(L);
        if (!globals(L)["RefCounter"])
            module(L)[class_<ph::RefCounter>("RefCounter").def("Release", &ph::RefCounter::Release)];
        // luabind needs a base class registered before a class that names it, so Event has to be
        // known before ProbeEvent below.
        RegisterEventDispatcherLuaApi(L);
        RegisterEventLuaApi(L);
        // The counted holder means that a script value owns one reference and gives it back when
        // collected, instead of deleting the event outright.
        module(L)[class_<ProbeEvent, bases<Event>, ph::Pointer<ph::RefCounter>>("ProbeEvent")
                      .def(constructor<const ph::string&>())];
        // Raw pointers, so the fixture stays the owner of both dispatchers and collecting these
        // script values destroys nothing.
        globals(L)["d"] = &dispatcher;
        globals(L)["d2"] = &second;
        // onEvent writes type, phase and stop flag twice, once through the property and once
        // through the getter, so a mismatch between the two shows in the text. "last" keeps the
        // script value reachable until a test clears it.
        ASSERT_TRUE(host->DoString(
            "seen = {}\n"
            "listener = {}\n"
            "function listener:onEvent(e)\n"
            "  seen[#seen + 1] = e.type .. ':' .. e:GetType() .. ':' .. tostring(e.phase)\n"
            "    .. ':' .. e:GetPhase() .. ':' .. tostring(e.stopped) .. ':' .. tostring(e:IsStopped())\n"
            "  last = e\n"
            "end\n"));
    }

    void Listen(EventDispatcher& target, const char* type, const char* method)
    {
        // Adopt takes over the creation reference without adding one, and the local pointer drops
        // it on return, so the dispatcher's own reference is what keeps the listener. The method
        // is looked up by name at dispatch: a name the table lacks can be registered and fails
        // later.
        ph::Pointer<EventListener> listener(
            new wf::ScriptNamedInvocationTargetArg<Event*>(method, luabind::globals(L)["listener"]),
            ph::Adopt);
        target.addEventListener(type, listener.get());
    }

    EventDispatcher dispatcher;
    EventDispatcher second;
};

// A script-made event starts with two references: its script value's and a
// creation reference that no engine call takes over here. The scripts below
// drop the latter with "Release", as a game script would, so that each event
// dies when its last holder lets go.

TEST_F(EventLuaApiTest, AScriptEventReachesScriptListenersWithItsFields)
{
    Listen(dispatcher, "Door.Open", "onEvent");
    ASSERT_TRUE(Run("e = Event('Door.Open'); ok = d:dispatchEvent(e)"));
    EXPECT_EQ(Text("tostring(ok)"), "true");
    EXPECT_EQ(Text("seen[1]"), "Door.Open:Door.Open:0:0:false:false");
    // The listener got the script's own event, whose origin is the dispatcher.
    Event* event = luabind::object_cast<Event*>(luabind::globals(L)["last"]);
    EXPECT_EQ(event, luabind::object_cast<Event*>(luabind::globals(L)["e"]));
    EXPECT_EQ(event->GetOrigin(), &dispatcher);
    EXPECT_EQ(Text("tostring(e.origin ~= nil and e:GetOrigin() ~= nil)"), "true");
    // Of the two starting references one is gone after the dispatch. The e:Release() below drops
    // the other and ends the event, which is why both script names are cleared in the same chunk.
    EXPECT_EQ(event->GetRefCount(), 1);
    EXPECT_TRUE(host->DoString("e:Release(); e = nil; last = nil"));
    EXPECT_TRUE(log.ErrorLines().empty());
}

TEST_F(EventLuaApiTest, StopFromAScriptListenerEndsTheDispatch)
{
    ASSERT_TRUE(host->DoString("function listener:stopper(e) e:Stop(true); stopped = e.stopped end"));
    Listen(dispatcher, "Click", "stopper");
    Listen(dispatcher, "Click", "onEvent");
    // The event is dispatched fresh, again straight after, and once more with the flag cleared.
    // "stopper" was added first and sets the flag again in the third round, so onEvent is not
    // reached and "seen" stays empty.
    ASSERT_TRUE(Run("local e = Event('Click'); e:Release()\n"
                    "d:dispatchEvent(e); d:dispatchEvent(e)\n"
                    "e:Stop(false); d:dispatchEvent(e)"));
    EXPECT_EQ(Text("tostring(stopped)"), "true");
    EXPECT_EQ(Text("tostring(#seen)"), "0");
}

TEST_F(EventLuaApiTest, TheEventsPropertiesAreReadOnly)
{
    ASSERT_TRUE(host->DoString("e = Event('Click')"));
    for (const char* assignment : {"e.type = 'x'", "e.stopped = true", "e.phase = 2", "e.origin = d"})
    {
        SCOPED_TRACE(assignment);
        // DoString returns false when the assignment raises a Lua error. The reads after the loop
        // show that the refused writes left the values alone; the origin is nil because this event
        // was not dispatched.
        EXPECT_FALSE(host->DoString(assignment));
    }
    EXPECT_EQ(Text("e.type"), "Click");
    EXPECT_EQ(Text("tostring(e.origin)"), "nil");
    // Drops the creation reference; the global "e" still holds the script value's own.
    EXPECT_TRUE(host->DoString("e:Release()"));
}

TEST_F(EventLuaApiTest, AScriptDerivedEventKeepsItsOwnFields)
{
    ASSERT_TRUE(
        host->DoString("class 'DoorEvent' (Event)\n"
                       "function DoorEvent:__init(door) Event.__init(self, 'Door') self.door = door end\n"
                       "function DoorEvent:Describe() return 'door ' .. self.door end\n"
                       "function listener:onDoor(e) described = e:Describe() .. ' ' .. e.type end\n"));
    // onDoor calls Describe and reads a field that exist just on the Lua side, so it works only if
    // the listener receives the script's own object and not a new wrapper round the C++ event.
    Listen(dispatcher, "Door", "onDoor");
    ASSERT_TRUE(Run("local e = DoorEvent('north'); e:Release(); d:dispatchEvent(e)"));
    // Collects the first event's script value before the second is made, which must leave the
    // listener and the class usable. "described" is overwritten each time, hence "west".
    ASSERT_TRUE(host->DoString("collectgarbage('collect')"));
    ASSERT_TRUE(Run("local e = DoorEvent('west'); e:Release(); d:dispatchEvent(e)"));
    EXPECT_EQ(Text("described"), "door west Door");
}

TEST_F(EventLuaApiTest, DispatchAdoptsAnEventWhoseOnlyReferenceIsTheScripts)
{
    ph::Pointer<Keeper> keeper(new Keeper, ph::Adopt);
    dispatcher.addEventListener("Kept", keeper.get());
    ASSERT_TRUE(host->DoString("e = ProbeEvent('Kept'); gone = ProbeEvent('Gone')"));
    ASSERT_EQ(ProbeEvent::alive, 2);
    // Drop the creation references: the script values' holders are the only
    // owners left.
    for (const char* name : {"e", "gone"})
    {
        Event* event = luabind::object_cast<Event*>(luabind::globals(L)[name]);
        ASSERT_EQ(event->GetRefCount(), 2);
        event->Release();
    }
    // A plain EventListener keeps nothing, so once its dispatch is over the pool alone decides
    // when "gone" dies.
    ph::Pointer<EventListener> forgetful(new EventListener, ph::Adopt);
    dispatcher.addEventListener("Gone", forgetful.get());
    {
        // A pool of the test's own fixes the moment at which the references handed over by the
        // dispatch are dropped: the closing brace.
        ph::AutoreleasePool pool;
        ASSERT_TRUE(host->DoString("assert(d:dispatchEvent(e))"));
        ASSERT_TRUE(host->DoString("assert(d:dispatchEvent(gone))"));
        // The listener's, the dispatch's, and the holder's, now in the pool.
        EXPECT_EQ(keeper->refsDuringCall, 3);
        EXPECT_EQ(ProbeEvent::alive, 2);
    }
    // The event that no listener kept died with the pool; the other lives
    // exactly as long as its listener keeps it, whatever becomes of the
    // script value.
    EXPECT_EQ(ProbeEvent::alive, 1);
    // Lua runs a userdata's finalizer in one cycle and frees its memory in a later one, hence two
    // collections. Neither may release the event again, since the holder's reference already went
    // with the pool; the count of 1 below is the listener's.
    ASSERT_TRUE(host->DoString("e = nil; gone = nil; collectgarbage('collect'); collectgarbage('collect')"));
    ASSERT_TRUE(keeper->kept);
    EXPECT_EQ(keeper->kept->GetRefCount(), 1);
    EXPECT_EQ(keeper->kept->GetType(), "Kept");
    keeper->kept = nullptr;
    EXPECT_EQ(ProbeEvent::alive, 0);
}

TEST_F(EventLuaApiTest, AScriptEventAListenerHoldsPastTheScriptStateGoesQuietly)
{
    ph::Pointer<Keeper> keeper(new Keeper, ph::Adopt);
    dispatcher.addEventListener("Door", keeper.get());
    ASSERT_TRUE(host->DoString(
        "class 'DoorEvent' (ProbeEvent)\n"
        "function DoorEvent:__init(door) ProbeEvent.__init(self, 'Door') self.door = door end\n"));
    // Clearing the local lets the collector take the script value while the C++ listener still
    // holds the event.
    ASSERT_TRUE(Run("local e = DoorEvent('north'); e:Release(); d:dispatchEvent(e)\n"
                    "e = nil; collectgarbage('collect')"));
    ASSERT_TRUE(keeper->kept);
    ASSERT_EQ(ProbeEvent::alive, 1);
    // The state closes first, as at exit; the listener still holds the event.
    host->Close();
    EXPECT_EQ(keeper->kept->GetType(), "Door");
    // Its end gives nothing back to the closed state.
    keeper->kept = nullptr;
    EXPECT_EQ(ProbeEvent::alive, 0);
    EXPECT_TRUE(log.ErrorLines().empty()) << log.Text();
}

TEST_F(EventLuaApiTest, TheSameScriptEventCanBeDispatchedAgainAndStillBeUsed)
{
    Listen(dispatcher, "Click", "onEvent");
    // After e:Release() the script value is the sole owner, the case in which dispatch takes its
    // reference over. Two more dispatches and the getters, all in one chunk, must still find the
    // event alive.
    ASSERT_TRUE(Run("local e = Event('Click'); e:Release()\n"
                    "for i = 1, 3 do assert(d:dispatchEvent(e)) end\n"
                    "typeAfter = e:GetType() .. ' ' .. tostring(e:IsStopped())"));
    EXPECT_EQ(Text("typeAfter"), "Click false");
    EXPECT_EQ(Text("tostring(#seen)"), "3");
}

TEST_F(EventLuaApiTest, AListenerMayPassOnAnEventTheEngineMade)
{
    ASSERT_TRUE(host->DoString("function listener:forward(e) forwarded = d2:dispatchEvent(e) end"));
    Listen(dispatcher, "Click", "forward");
    Listen(second, "Click", "onEvent");
    ph::Pointer<Event> event(new Event("Click"), ph::Adopt);
    {
        ph::AutoreleasePool pool;
        EXPECT_TRUE(dispatcher.dispatchEvent(event.get()));
    }
    EXPECT_EQ(Text("tostring(forwarded)"), "true");
    EXPECT_EQ(Text("tostring(#seen)"), "1");
    // The inner dispatch set the origin last and the outer one does not put it back. The count of
    // 1 shows that neither took the reference the test owns.
    EXPECT_EQ(event->GetOrigin(), &second);
    EXPECT_EQ(event->GetRefCount(), 1);
    EXPECT_TRUE(log.ErrorLines().empty());
}

TEST_F(EventLuaApiTest, AScriptMayAutoreleaseAnEventTheEngineMade)
{
    // AddRef pays for Autorelease: the count goes from 1 to 2, stays there while the pool is open,
    // and returns to 1. Without it the pool would drop the test's own reference.
    ASSERT_TRUE(host->DoString("function listener:keep(e) e:AddRef() same = e:Autorelease() == e end"));
    Listen(dispatcher, "Click", "keep");
    ph::Pointer<Event> event(new Event("Click"), ph::Adopt);
    {
        ph::AutoreleasePool pool;
        EXPECT_TRUE(dispatcher.dispatchEvent(event.get()));
        EXPECT_EQ(event->GetRefCount(), 2) << "the script's extra reference waits in the pool";
    }
    EXPECT_EQ(Text("tostring(same)"), "true");
    EXPECT_EQ(event->GetRefCount(), 1);
    EXPECT_TRUE(log.ErrorLines().empty());
}

TEST_F(EventLuaApiTest, NilArgumentsAreHarmless)
{
    // Run succeeds only if none of the calls raises a script error; a nil event gives false, and a
    // nil listener leaves no entry behind.
    ASSERT_TRUE(Run("r = d:dispatchEvent(nil); d:addEventListener('Click', nil)\n"
                    "d:removeEventListener('Click', nil)"));
    EXPECT_EQ(Text("tostring(r)"), "false");
    EXPECT_FALSE(dispatcher.HasEventListener("Click"));
}

TEST_F(EventLuaApiTest, ScriptListenerErrorsAreDroppedAndTheDispatchGoesOn)
{
    ASSERT_TRUE(host->DoString("function listener:broken(e) error('listener broke') end"));
    Listen(dispatcher, "Click", "broken");
    Listen(dispatcher, "Click", "missing");
    Listen(dispatcher, "Click", "onEvent");
    ASSERT_TRUE(Run("local e = Event('Click'); e:Release(); ok = d:dispatchEvent(e)"));
    EXPECT_EQ(Text("tostring(ok) .. ' ' .. #seen"), "true 1");
    const std::vector<std::string> errors = log.ErrorLines();
    // One error from the method that raises and one from the name the table lacks, in the order of
    // registration. The size is asserted first because both entries are indexed below.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("listener broke"), std::string::npos);
    EXPECT_NE(errors[1].find("attempt to call"), std::string::npos);
}

} // namespace
