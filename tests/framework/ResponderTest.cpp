/*
 * Sends a key event along chains of responders and checks who is called, in which order, and who
 * is still alive. Each Probe writes its name to one shared list when called and again when
 * destroyed, so the list shows calls and deaths in sequence. Links between responders hold no
 * reference: the tests own the probes, and the chain must cope with links that change and targets
 * that die.
 */
#include "framework/shell/Responder.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/RefCounter.h"
#include "framework/shell/InputEvent.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// Global because destructors write to it too. Probes on a test's stack add their lines after the
// test body, so SetUp clears it for the next one.
std::vector<std::string> g_calls;

// A counted responder, as every element and the application are.
class Probe : public ph::RefCounter, public wf::Responder
{
public:
    explicit Probe(const std::string& name, bool handles = false) : m_name(name), m_handles(handles) {}
    ~Probe() override { g_calls.push_back("deleted " + m_name); }

    // The name is written before onKey runs, so a responder destroyed by the callback appears
    // after the call that caused it.
    bool HandleKeyDown(wf::InputEvent*) override
    {
        g_calls.push_back(m_name);
        if (onKey)
            onKey();
        return m_handles;
    }

    std::function<void()> onKey;

private:
    std::string m_name;
    bool m_handles;
};

// A responder that overrides nothing.
class Plain : public wf::Responder
{
};

class ResponderTest : public ::testing::Test
{
protected:
    void SetUp() override { g_calls.clear(); }

    bool Key(wf::Responder* start)
    {
        return wf::Responder::DispatchToChain(start, &wf::Responder::HandleKeyDown, &event);
    }

    wf::InputEvent event;
    ph::AutoreleasePool pool;
};

TEST_F(ResponderTest, DefaultsHandleNothingAndAcceptFocusChanges)
{
    Plain plain;
    typedef bool (wf::Responder::*Handler)(wf::InputEvent*);
    for (Handler h :
         {&wf::Responder::HandleInput, &wf::Responder::HandleLeftMouseDown, &wf::Responder::HandleLeftMouseUp,
          &wf::Responder::HandleRightMouseDown, &wf::Responder::HandleRightMouseUp,
          &wf::Responder::HandleMouseMoved, &wf::Responder::HandleMouseEntered,
          &wf::Responder::HandleMouseExited, &wf::Responder::HandleMouseWheel, &wf::Responder::HandleKeyDown,
          &wf::Responder::HandleKeyUp})
        EXPECT_FALSE((plain.*h)(&event));
    EXPECT_FALSE(plain.AcceptsKeyFocus());
    EXPECT_TRUE(plain.BecomeKeyFocus());
    EXPECT_TRUE(plain.ResignKeyFocus());
    EXPECT_EQ(plain.GetNextResponder(), nullptr);
    EXPECT_FALSE(Key(nullptr));
}

TEST_F(ResponderTest, ChainGoesPastWhatLeavesTheEventAndStopsAtTheFirstThatTakesIt)
{
    // "after" would take the event as well, so its absence from the list proves that the walk
    // stopped at "app".
    Probe sprite("sprite"), screen("screen"), app("app", true), after("after", true);
    Plain plain;
    sprite.SetNextResponder(&plain);
    plain.SetNextResponder(&screen);
    screen.SetNextResponder(&app);
    app.SetNextResponder(&after);
    EXPECT_TRUE(Key(&sprite));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"sprite", "screen", "app"}));

    Probe lone("lone");
    g_calls.clear();
    EXPECT_FALSE(Key(&lone)); // a chain that starts elsewhere ends there
    EXPECT_EQ(g_calls, (std::vector<std::string>{"lone"}));
}

TEST_F(ResponderTest, NextIsReadBeforeTheCallAndStaysAliveThroughIt)
{
    // Each starts with the one reference the test holds. That of the second is given up inside the
    // callback, the other two at the end.
    Probe* first = new Probe("first");
    Probe* second = new Probe("second");
    Probe* third = new Probe("third");
    first->SetNextResponder(second);
    second->SetNextResponder(third);
    // The first handler re-links itself and drops the last reference of the
    // responder it pointed at.
    first->onKey = [first, second, third]
    {
        // Had the next responder been read after this call, the walk would go straight to the
        // third and "second" would be missing from the list.
        first->SetNextResponder(third);
        second->Release();
    };
    EXPECT_FALSE(Key(first));
    // The second is deleted after its own call but before the third's: the walk keeps it alive
    // just for its turn, and has read its link by then.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first", "second", "deleted second", "third"}));
    first->Release();
    third->Release();
}

TEST_F(ResponderTest, DyingResponderLeavesNoLinkToItself)
{
    Probe* screen = new Probe("screen");
    Probe sprite("sprite"), other("other");
    sprite.SetNextResponder(screen);
    other.SetNextResponder(screen);
    // The dying responder has links in both directions: two that point at it and one of its own.
    screen->SetNextResponder(&sprite);
    screen->Release();
    EXPECT_EQ(sprite.GetNextResponder(), nullptr);
    EXPECT_EQ(other.GetNextResponder(), nullptr);
    g_calls.clear();
    EXPECT_FALSE(Key(&sprite));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"sprite"}));

    // A responder that dies first leaves its target's list too.
    Probe* shortLived = new Probe("short");
    shortLived->SetNextResponder(&other);
    // "other" lives until the end of the test. An entry for this responder left in its list would
    // by then point at freed memory.
    shortLived->Release();
}

TEST_F(ResponderTest, ChainThatLoopsBackEndsWithALogLine)
{
    testing_support::TestLog log;
    EngineContext::logVerbosity = 1;
    Probe a("a"), b("b");
    a.SetNextResponder(&b);
    b.SetNextResponder(&a);
    EXPECT_FALSE(Key(&a));
    // Each is called once: the link from "b" leads back to "a", which has had its turn, so the
    // walk ends there unhandled.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "b"}));
    const std::vector<std::string> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("Responder chain loops back"), std::string::npos);
}

} // namespace
