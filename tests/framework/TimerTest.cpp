/*
 * Exercises the native timer directly, without Lua, through callbacks that write to a journal.
 * Most tests attach a timer to a composite parent and advance it with Frame, whose result is the
 * number of journal entries added. The expected numbers follow one model: an update subtracts the
 * elapsed time, fires once if the remainder is zero or less, then either adds the period or
 * finishes the timer. Other tests let the callback change its timer or the tree while the parent
 * is still updating, and check when objects leave and are deleted.
 */
#include "framework/scene/Timer.h"

#include "foundation/AutoreleasePool.h"
#include "framework/scene/CompositeObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Records each call in a shared journal, then runs an optional action (what a
// callback would do to the tree).
class Recorder : public wf::Invocation
{
public:
    // The journal is held by reference and must outlive the recorder. An empty action means that
    // the call is only recorded.
    Recorder(std::vector<std::string>& journal, std::function<void()> action = nullptr)
        : m_journal(journal), m_action(std::move(action))
    {
    }
    void Invoke() override
    {
        // Recorded before the action runs, so the entry is there whatever the action does to the
        // timer.
        m_journal.push_back("plain");
        if (m_action)
            m_action();
    }

private:
    std::vector<std::string>& m_journal;
    std::function<void()> m_action;
};

// Counterpart for the invocation that receives the timer. Its different journal word lets a test
// check the order of the two.
class EchoRecorder : public wf::InvocationArg<wf::Timer*>
{
public:
    EchoRecorder(std::vector<std::string>& journal, std::function<void(wf::Timer*)> action = nullptr)
        : m_journal(journal), m_action(std::move(action))
    {
    }
    void Invoke(wf::Timer* timer) override
    {
        m_journal.push_back("echo");
        echoed = timer;
        if (m_action)
            m_action(timer);
    }
    // Raw pointer with no reference taken; it serves to compare identity, not to reach the timer
    // later.
    wf::Timer* echoed = nullptr;

private:
    std::vector<std::string>& m_journal;
    std::function<void(wf::Timer*)> m_action;
};

// Reports its own destruction through a flag owned by the test, since a deleted timer cannot be
// asked. The flag must outlive the timer and start as false.
class TrackedTimer : public wf::Timer
{
public:
    TrackedTimer(wf::Invocation* invocation, float delay, bool& deleted)
        : wf::Timer(invocation, delay), m_deleted(deleted)
    {
    }
    ~TrackedTimer() override { m_deleted = true; }

private:
    bool& m_deleted;
};

class TimerTest : public ::testing::Test
{
protected:
    // The destructor body runs before the members are destroyed, so the journal and the pool still
    // exist while the parent lets go of its timers.
    ~TimerTest() override { parent->Release(); }

    // A timer on a recorder, attached to the parent, which keeps the only
    // reference.
    wf::Timer* Attach(float delay, bool cyclic, std::function<void()> action = nullptr)
    {
        // This reference ends when Attach returns; from then on the recorder lives through the
        // timer that was given it.
        ph::Pointer<Recorder> recorder(new Recorder(journal, std::move(action)), ph::Adopt);
        wf::Timer* timer = new wf::Timer(recorder.get(), delay);
        timer->SetCyclic(cyclic);
        timer->AttachTo(parent);
        // Gives up the creation reference. The returned pointer is therefore good only while the
        // parent, or a pool that has not drained, holds the timer.
        timer->Release();
        return timer;
    }

    // One frame of the parent's update, inside its own pool as the application
    // runs it; the number of firings it brought.
    size_t Frame(float dt)
    {
        // Counts journal entries, so a timer with both a plain and an echo invocation adds two for
        // one firing.
        const size_t before = journal.size();
        ph::AutoreleasePool framePool;
        parent->Update(dt);
        return journal.size() - before;
    }

    std::vector<size_t> Frames(const std::vector<float>& deltas)
    {
        std::vector<size_t> firings;
        for (float dt : deltas)
            firings.push_back(Frame(dt));
        return firings;
    }

    // Declared first so that it is in place before the parent is created and is destroyed after
    // the other members.
    ph::AutoreleasePool pool;
    std::vector<std::string> journal;
    wf::CompositeObject* parent = new wf::CompositeObject();
};

TEST_F(TimerTest, OneShotFiresOnceWhenDueAndIsDroppedThroughThePool)
{
    bool deleted = false;
    ph::Pointer<Recorder> recorder(new Recorder(journal), ph::Adopt);
    TrackedTimer* timer = new TrackedTimer(recorder.get(), 1.0f, deleted);
    timer->AttachTo(parent);
    timer->Release();

    // The countdown goes from 1.0 to 0.75 and then to 0.25, so neither frame fires.
    EXPECT_EQ(Frames({0.25f, 0.5f}), (std::vector<size_t>{0, 0}));
    EXPECT_FLOAT_EQ(timer->GetTimeToFire(), 1.0f) << "the period, not what is left";
    {
        // An explicit pool is used instead of Frame so that the test can look at the moment after
        // the firing but before the pool drains.
        ph::AutoreleasePool framePool;
        parent->Update(0.25f); // due exactly at zero
        EXPECT_EQ(journal.size(), 1u);
        EXPECT_EQ(parent->GetChildCount(), 0u);
        EXPECT_EQ(timer->Parent(), nullptr);
        EXPECT_EQ(framePool.GetCount(), 1u) << "the parent's reference waits in the pool";
        EXPECT_FALSE(deleted);
    }
    EXPECT_TRUE(deleted);
    // The pointer is dead by now; only the journal is consulted, to show that the parent no longer
    // updates the timer.
    EXPECT_EQ(Frames({1.0f, 1.0f}), (std::vector<size_t>{0, 0}));
}

TEST_F(TimerTest, DelayZeroFiresPlainThenEchoInTheFirstUpdate)
{
    ph::Pointer<Recorder> plain(new Recorder(journal), ph::Adopt);
    ph::Pointer<EchoRecorder> echo(new EchoRecorder(journal), ph::Adopt);
    wf::Timer* timer = new wf::Timer(plain.get(), 0.0f);
    timer->SetEchoInvocation(echo.get());
    timer->AttachTo(parent);
    timer->Release();

    // Zero minus zero is still zero, which counts as due, so even an empty frame fires it.
    EXPECT_EQ(Frame(0.0f), 2u);
    EXPECT_EQ(journal, (std::vector<std::string>{"plain", "echo"}));
    EXPECT_EQ(echo->echoed, timer);
    EXPECT_EQ(parent->GetChildCount(), 0u);
}

TEST_F(TimerTest, EchoOnlyTimerPassesItself)
{
    ph::Pointer<EchoRecorder> echo(new EchoRecorder(journal), ph::Adopt);
    // The timer has no parent here. The test calls Update itself and reads the result: true means
    // keep updating, false means finished.
    ph::Pointer<wf::Timer> timer(new wf::Timer(echo.get(), 0.5f), ph::Adopt);
    EXPECT_EQ(timer->GetInvocation(), nullptr);
    EXPECT_TRUE(timer->Update(0.25f));
    EXPECT_FALSE(timer->Update(0.25f));
    EXPECT_EQ(echo->echoed, timer.get());
    EXPECT_EQ(journal.size(), 1u);
}

// At most one firing per update; the overshoot is carried, so a long frame is
// caught up over the following ones and the count matches the time elapsed.
TEST_F(TimerTest, CyclicTimerFiresOncePerUpdateAndCatchesUpLongFrames)
{
    struct Case
    {
        const char* name;
        float period;
        std::vector<float> deltas;
        std::vector<size_t> firings;
    };
    // With period 0.5, a 1.2 s frame leaves -0.7, fires and re-arms to -0.2; the empty frame fires
    // again and leaves 0.3; 0.25 leaves 0.05 and 0.125 goes below zero. A 2 s frame leaves -1.5
    // and takes four firings to climb back to 0.5. Period zero adds nothing, so the timer stays
    // due.
    const std::vector<Case> cases = {
        {"regular", 0.5f, {0.25f, 0.25f, 0.25f, 0.25f}, {0, 1, 0, 1}},
        {"one 1.2 s frame", 0.5f, {1.2f, 0.0f, 0.25f, 0.125f}, {1, 1, 0, 1}},
        {"one 2 s frame, then idle", 0.5f, {2.0f, 0.0f, 0.0f, 0.0f, 0.0f}, {1, 1, 1, 1, 0}},
        {"period zero", 0.0f, {0.0f, 0.0f, 5.0f, 0.01f}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wf::Timer* timer = Attach(c.period, true);
        EXPECT_EQ(Frames(c.deltas), c.firings);
        EXPECT_FLOAT_EQ(timer->GetTimeToFire(), c.period);
        EXPECT_EQ(timer->Parent(), parent);
        // The destroyed timer is dropped during the empty frame, so it cannot add firings to the
        // next case.
        timer->Destroy();
        Frame(0.0f);
    }
}

TEST_F(TimerTest, CyclicOvershootIsCarriedIntoTheNextPeriod)
{
    wf::Timer* timer = Attach(0.5f, true);
    EXPECT_EQ(Frame(1.2f), 1u);
    // 1.2 and 0.2 have no exact binary form, so these checks allow a small tolerance.
    EXPECT_NEAR(timer->GetTimeLeft(), -0.2f, 1e-6f);
    EXPECT_EQ(Frame(0.0f), 1u);
    EXPECT_NEAR(timer->GetTimeLeft(), 0.3f, 1e-6f);
}

TEST_F(TimerTest, PausedTimerOrPausedParentStopsTheCountdown)
{
    wf::Timer* timer = Attach(1.0f, false);
    timer->Stop();
    // The 5 s passed while stopped are not owed later: the countdown resumes from the full second.
    EXPECT_EQ(Frames({5.0f}), (std::vector<size_t>{0}));
    EXPECT_FLOAT_EQ(timer->GetTimeLeft(), 1.0f);
    timer->Go();
    EXPECT_EQ(Frames({0.5f}), (std::vector<size_t>{0}));

    // The parent's own parent skips it, and with it the timer.
    wf::CompositeObject* root = new wf::CompositeObject();
    // Frame calls the parent's Update directly, so a root is needed to see a stopped parent being
    // skipped.
    parent->AttachTo(root);
    parent->Stop();
    {
        ph::AutoreleasePool framePool;
        root->Update(5.0f);
    }
    EXPECT_FLOAT_EQ(timer->GetTimeLeft(), 0.5f);
    EXPECT_TRUE(journal.empty());
    parent->Go();
    {
        ph::AutoreleasePool framePool;
        root->Update(0.5f);
    }
    EXPECT_EQ(journal.size(), 1u);
    // The fixture still holds its own reference to the parent, so releasing the root does not take
    // it away from the destructor.
    root->Release();
}

TEST_F(TimerTest, SetTimeToFireRestartsTheCountdownAndSetsThePeriod)
{
    wf::Timer* timer = Attach(1.0f, true);
    EXPECT_EQ(Frame(0.75f), 0u);
    // The 0.75 s already counted is discarded. From 2.0, steps of 1.5 and 0.5 reach zero, and the
    // re-arm uses the new period, so the pattern repeats.
    timer->SetTimeToFire(2.0f);
    EXPECT_EQ(Frames({1.5f, 0.5f, 1.5f, 0.5f}), (std::vector<size_t>{0, 1, 0, 1}));
    EXPECT_FLOAT_EQ(timer->GetTimeToFire(), 2.0f);
}

// A callback that sets its own cyclic timer's time restarts the countdown
// from that value, and the firing then re-arms by the period on top of it: a
// timer of 0.25 s reset to 0.25 s from its callback fires every 0.5 s, and
// one reset to 2 s fires every 4 s.
TEST_F(TimerTest, CallbackThatResetsItsCyclicTimerIsReArmedOnTopOfTheNewValue)
{
    // Declared before Attach because the lambda captures the variable by reference. It is filled
    // in by the time the first update can run the callback.
    wf::Timer* timer = nullptr;
    timer = Attach(0.25f, true, [&] { timer->SetTimeToFire(0.25f); });
    // The first frame reaches 0, the callback sets 0.25 and the re-arm adds 0.25, giving 0.5. Two
    // more frames are needed to reach zero again.
    EXPECT_EQ(Frames({0.25f, 0.25f, 0.25f, 0.25f, 0.25f}), (std::vector<size_t>{1, 0, 1, 0, 1}));
    EXPECT_FLOAT_EQ(timer->GetTimeLeft(), 0.5f);
    // The old callback refers to the same variable, which is about to point to the next timer, so
    // the old timer must be out of play first.
    timer->Destroy();

    journal.clear();
    timer = Attach(1.0f, true, [&] { timer->SetTimeToFire(2.0f); });
    // The reset to 2 plus the re-arm by 2 leaves 4 s, so the firings fall on frames 1, 5 and 9.
    EXPECT_EQ(Frames({1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}),
              (std::vector<size_t>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_FLOAT_EQ(timer->GetTimeToFire(), 2.0f);
}

TEST_F(TimerTest, CallbackMayStopRepeatingOrStartRepeating)
{
    wf::Timer* stopping = nullptr;
    // The cyclic flag is read after the callback returns, so clearing it there ends the timer in
    // the same update, and setting it there, as below, keeps a one-shot alive.
    stopping = Attach(1.0f, true, [&] { stopping->SetCyclic(false); });
    EXPECT_EQ(Frame(1.0f), 1u);
    EXPECT_EQ(parent->GetChildCount(), 0u);

    wf::Timer* starting = nullptr;
    starting = Attach(1.0f, false, [&] { starting->SetCyclic(true); });
    EXPECT_EQ(Frames({1.0f, 1.0f}), (std::vector<size_t>{1, 1}));
    EXPECT_EQ(starting->Parent(), parent);
}

// What a callback does to its own timer or its parent mid-pass: the timer
// finishes its update on a live object, never fires again, and its parent
// ends the pass with no null slot.
TEST_F(TimerTest, CallbackMayDestroyOrDetachItsOwnTimer)
{
    struct Case
    {
        const char* name;
        bool cyclic;
        std::function<void(wf::Timer*, wf::CompositeObject*)> action;
    };
    const std::vector<Case> cases = {
        {"one-shot destroys itself", false, [](wf::Timer* t, wf::CompositeObject*) { t->Destroy(); }},
        {"cyclic destroys itself", true, [](wf::Timer* t, wf::CompositeObject*) { t->Destroy(); }},
        {"cyclic detaches itself", true, [](wf::Timer* t, wf::CompositeObject*) { t->Detach(); }},
        {"cyclic removed by its parent", true, [](wf::Timer* t, wf::CompositeObject* p) { p->Remove(t); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        journal.clear();
        bool deleted = false;
        wf::Timer* timer = nullptr;
        // The action sits in the echo invocation, which runs after the plain one, so both entries
        // are written even when the action removes the timer.
        ph::Pointer<EchoRecorder> echo(new EchoRecorder(journal, [&](wf::Timer* t) { c.action(t, parent); }),
                                       ph::Adopt);
        ph::Pointer<Recorder> plain(new Recorder(journal), ph::Adopt);
        timer = new TrackedTimer(plain.get(), 0.5f, deleted);
        timer->SetEchoInvocation(echo.get());
        timer->SetCyclic(c.cyclic);
        timer->AttachTo(parent);
        timer->Release();

        EXPECT_EQ(Frames({0.5f, 0.5f, 0.5f}), (std::vector<size_t>{2, 0, 0}));
        // Frame has drained its pool by now, so a reference still held anywhere would show up as a
        // false flag.
        EXPECT_TRUE(deleted);
        EXPECT_EQ(parent->GetChildCount(), 0u);
    }
}

TEST_F(TimerTest, CallbackMayDestroyTheParentMidPass)
{
    wf::CompositeObject* root = new wf::CompositeObject();
    parent->AttachTo(root);
    // The first child destroys the parent while the parent is walking its children. The fixture's
    // reference keeps the parent alive through the pass.
    Attach(0.0f, true, [&] { parent->Destroy(); });
    Attach(0.0f, false);
    {
        ph::AutoreleasePool framePool;
        root->Update(0.1f);
    }
    EXPECT_EQ(journal.size(), 2u) << "the sibling still gets its turn in this pass";
    // The root has dropped the destroyed parent by the end of the same update.
    EXPECT_EQ(root->GetChildCount(), 0u);
    root->Release();
}

TEST_F(TimerTest, NotANumberNeverComesDue)
{
    wf::Timer* timer = Attach(std::numeric_limits<float>::quiet_NaN(), true);
    // Subtracting from NaN gives NaN, and comparing that with zero is false, so the timer is not
    // due however much time passes.
    EXPECT_EQ(Frames({1.0f, 100.0f}), (std::vector<size_t>{0, 0}));
    EXPECT_EQ(timer->Parent(), parent);
    // The setter replaces the countdown instead of adding to it, so a valid time brings the timer
    // back.
    timer->SetTimeToFire(0.5f);
    EXPECT_EQ(Frame(0.5f), 1u);
}

TEST_F(TimerTest, DefaultTimerHasNothingToCall)
{
    ph::Pointer<wf::Timer> timer(new wf::Timer(), ph::Adopt);
    EXPECT_FALSE(timer->IsCyclic());
    EXPECT_FLOAT_EQ(timer->GetTimeToFire(), 0.0f);
    EXPECT_FALSE(timer->Update(0.0f)) << "due at once, nothing called, finished";
    timer->SetCyclic(true);
    // Even with nothing to call, a cyclic timer asks to be kept, since the result depends on
    // repetition and not on having a callback.
    EXPECT_TRUE(timer->Update(0.0f));
}

} // namespace
