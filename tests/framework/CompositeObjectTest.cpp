/*
 * Exercises the child list of a scene composite: order by z, update and draw passes, changes to
 * the list in the middle of a pass, and the references that keep a node alive. The test nodes
 * write a line to g_events at each update and draw and count their deletions in g_deleted, and the
 * tests compare both with what they expect. A removed child leaves an empty slot, shown as a dash
 * by Slots, until an update pass closes it up. Nodes either come from Pooled or carry a creation
 * reference that the test releases by hand.
 */
#include "framework/scene/CompositeObject.h"
#include "foundation/AutoreleasePool.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> g_events;
int g_deleted = 0;

// A composite that records its passes and can run a callback in its update or
// drawing, the way scripts and timers change the tree during a pass.
class Node : public wf::CompositeObject
{
public:
    explicit Node(const std::string& name, int z = 0)
    {
        SetName(name);
        SetZ(z);
    }
    ~Node() override { ++g_deleted; }

    bool Update(float dt) override
    {
        // Recorded before the callback runs, so a node's own line stands ahead of anything its
        // callback causes.
        g_events.push_back("update " + GetName());
        if (onUpdate)
            onUpdate();
        // Read after the callback, so a callback can still finish its node. A finished node skips
        // the base pass, leaving its children without an update, and its false result makes the
        // parent drop it.
        if (!finished)
            return CompositeObject::Update(dt);
        return false;
    }
    void RenderSelf() override
    {
        g_events.push_back("draw " + GetName());
        if (onRender)
            onRender();
    }
    // Replaces the real transform work with a switch. A true result tells the drawing pass that
    // the transform changed, and the pass then marks the children dirty.
    bool UpdateTransform(unsigned) override { return transformChanges; }
    // Dead without Destroy, the way a node finishes by itself: the parent
    // finds out in its next pass.
    void MarkDead() { m_dead = true; }

    std::function<void()> onUpdate;
    std::function<void()> onRender;
    bool finished = false;
    bool transformChanges = false;
};

// A new node owned by the pool, so that the parent's reference is its only
// lasting one.
Node* Pooled(const std::string& name, int z = 0)
{
    Node* node = new Node(name, z);
    // The creation reference goes to the innermost pool, which releases it when it ends. A node
    // that no parent has taken by then is deleted.
    node->Autorelease();
    return node;
}

class CompositeObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineContext::logVerbosity = 4;
        // Reset here and not in TearDown: pooled nodes may be deleted only when the pool member is
        // destroyed, after TearDown, and would raise g_deleted again.
        g_events.clear();
        g_deleted = 0;
    }
    // The root is not pooled, so its creation reference is given up here. The pool is still alive
    // at this point, so pooled children outlast their parent for a moment.
    void TearDown() override { root->Release(); }

    std::vector<std::string> Slots(const wf::CompositeObject* composite) const
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < composite->GetChildCount(); ++i)
            names.push_back(composite->GetChildAt(i) ? composite->GetChildAt(i)->GetName() : "-");
        return names;
    }

    testing_support::TestLog log;
    ph::AutoreleasePool pool;
    Node* root = new Node("root");
};

typedef std::vector<std::string> Lines;

TEST_F(CompositeObjectTest, DrawsNegativeZBehindItselfAndTheRestInFrontEachBackToFront)
{
    root->Add(Pooled("z0", 0));
    root->Add(Pooled("z-1", -1));
    root->Add(Pooled("z3", 3));
    root->Add(Pooled("z-2", -2));
    Node* hidden = Pooled("hidden", 1);
    hidden->Add(Pooled("under-hidden", 5));
    hidden->Hide();
    root->Add(hidden);
    Node* paused = Pooled("paused", 2);
    paused->Stop();
    root->Add(paused);

    root->Render(1);
    // A hidden node takes its whole subtree out of the drawing, so "under-hidden" is missing too.
    // A paused node is still drawn, in its place by z; pausing only stops updates.
    EXPECT_EQ(g_events, (Lines{"draw z-2", "draw z-1", "draw root", "draw z0", "draw paused", "draw z3"}));
    EXPECT_FALSE(root->NeedsSort());
    // Sorted front to back: the next update walks the same order reversed.
    EXPECT_EQ(Slots(root), (Lines{"z3", "paused", "hidden", "z0", "z-1", "z-2"}));

    g_events.clear();
    root->RenderChildren(2);
    // The same order without "draw root": RenderChildren leaves out the composite's own drawing.
    EXPECT_EQ(g_events, (Lines{"draw z-2", "draw z-1", "draw z0", "draw paused", "draw z3"}));
}

TEST_F(CompositeObjectTest, ChangedTransformMarksEveryChildDirty)
{
    Node* a = Pooled("a");
    root->Add(a);
    // Cleared by hand, so that a set flag later can only come from the root's pass; the node's own
    // UpdateTransform does not touch it.
    a->SetTransformDirty(false);
    root->Render(1);
    EXPECT_FALSE(a->IsTransformDirty());
    root->transformChanges = true;
    root->Render(2);
    EXPECT_TRUE(a->IsTransformDirty());
}

TEST_F(CompositeObjectTest, UpdatePassSkipsPausedDropsDeadAndFinishedChildren)
{
    Node* live = Pooled("live");
    Node* paused = Pooled("paused");
    Node* pausedDead = Pooled("paused-dead");
    Node* dead = Pooled("dead");
    Node* finished = Pooled("finished");
    Node* destroyed = Pooled("destroyed");
    for (Node* n : {live, paused, pausedDead, dead, finished, destroyed})
        root->Add(n);
    paused->Stop();
    pausedDead->Stop();
    pausedDead->MarkDead(); // the dead test comes before the pause test
    dead->MarkDead();
    finished->finished = true;
    destroyed->Destroy(); // out of the list at once
    // Only Destroy empties its slot at once. The dead and finished nodes keep theirs until the
    // pass finds out about them.
    EXPECT_EQ(Slots(root), (Lines{"live", "paused", "paused-dead", "dead", "finished", "-"}));

    EXPECT_TRUE(root->Update(0.1f));
    // The paused and the dead nodes get no update. "finished" gets one and is then dropped for its
    // false result, while "paused" keeps its slot.
    EXPECT_EQ(g_events, (Lines{"update root", "update live", "update finished"}));
    EXPECT_EQ(Slots(root), (Lines{"live", "paused"}));
    for (Node* n : {pausedDead, dead, finished, destroyed})
        EXPECT_EQ(n->Parent(), nullptr);
    // Removed children live on in the pool until it ends.
    EXPECT_EQ(g_deleted, 0);
    root->MarkDead();
    g_events.clear();
    // Node writes its line before the base class is asked, so the dead root still appears; the
    // base then returns false without visiting "live".
    EXPECT_FALSE(root->Update(0.1f));
    EXPECT_EQ(g_events, (Lines{"update root"}));
}

TEST_F(CompositeObjectTest, ChildAddedDuringThePassWaitsForTheNextOne)
{
    Node* a = Pooled("a");
    root->Add(a);
    a->onUpdate = [this, a]
    {
        a->onUpdate = nullptr;
        root->Add(Pooled("newcomer"));
        root->Insert(Pooled("front-newcomer"), 0);
    };
    root->Update(0.1f);
    EXPECT_EQ(g_events, (Lines{"update root", "update a"}));
    g_events.clear();
    root->Update(0.1f);
    // Both newcomers had to wait, even the one inserted at index 0, and in this pass they follow
    // "a" in the order in which they were added.
    EXPECT_EQ(g_events, (Lines{"update root", "update a", "update newcomer", "update front-newcomer"}));
}

TEST_F(CompositeObjectTest, ChildRemovedBeforeItsTurnIsNotUpdatedAndTheListIsCompactAfterwards)
{
    Node* a = Pooled("a");
    Node* b = Pooled("b");
    Node* c = Pooled("c");
    root->Add(a);
    root->Add(b);
    root->Add(c);
    a->onUpdate = [b, c]
    {
        // Destroy and Detach both take away a child whose turn is still to come. The walk has to
        // step over the two slots, and the same pass closes them before it returns.
        b->Destroy();
        c->Detach();
    };
    root->Update(0.1f);
    EXPECT_EQ(g_events, (Lines{"update root", "update a"}));
    EXPECT_EQ(Slots(root), (Lines{"a"}));
    EXPECT_FALSE(root->NeedsCompaction());
}

// Whatever a child does to its parent's list during a pass, the pass neither
// crashes nor touches a freed node (the sanitizers watch), nor visits a child
// twice.
TEST_F(CompositeObjectTest, ChildrenMayReshapeTheListTheyAreWalkedFrom)
{
    struct Case
    {
        const char* name;
        std::function<void(Node* parent, Node* self)> act;
        bool nestedPass = false; // runs a pass of its own, which visits the children again
    };
    const std::vector<Case> cases = {
        {"parent empties its list", [](Node* parent, Node*) { parent->DetachAllChildren(); }},
        {"self destroys and parent is hit-tested",
         [](Node* parent, Node* self)
         {
             // Destroy empties the slot of self, so the sort that follows has to cope with an
             // empty entry while the pass is still walking the list.
             self->Destroy();
             parent->SetNeedsSort();
             parent->SortChildrenIfNeeded();
         }},
        {"siblings destroyed, list compacted",
         [](Node* parent, Node* self)
         {
             for (size_t i = 0; i < parent->GetChildCount(); ++i)
                 if (wf::Object* o = parent->GetChildAt(i))
                     if (o != self)
                         o->Destroy();
             parent->CompactChildren();
             parent->SortChildren();
         }},
        {"many inserted at the front",
         [](Node* parent, Node*)
         {
             // With 64 insertions the list grows far beyond its three children, so its storage may
             // move under the running pass. The falling z values also ask for a new order.
             for (int i = 0; i < 64; ++i)
                 parent->Insert(Pooled("extra", -i), 0);
         }},
        {"self moved to another parent and back",
         [](Node* parent, Node* self)
         {
             // The move takes self out of the list and puts it back during its own turn, which
             // must not earn it a second visit.
             Node* other = Pooled("other");
             self->AttachTo(other);
             self->AttachTo(parent);
         }},
        {"parent drawn from inside the pass", [](Node* parent, Node*) { parent->RenderChildren(7); }, true},
    };
    for (const Case& c : cases)
    {
        for (bool duringRender : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (duringRender ? " (render)" : " (update)"));
            // One pool for each round, so that references given up by the act are released when
            // the round ends and no node lives on into the next case.
            ph::AutoreleasePool inner;
            Node* parent = new Node("parent");
            for (const char* name : {"n1", "n2", "n3"})
            {
                // The parent's reference is the child's only one.
                Node* child = new Node(name);
                parent->Add(child);
                child->Release();
                // Only the middle child acts, so there is one sibling already visited and one
                // still to come.
                if (std::string(name) != "n2")
                    continue;
                Node* self = child;
                bool done = false;
                // The flag sits in the callback's own copy and lets the act run once. Without it,
                // drawing the parent from inside a draw would reach this callback again and
                // recurse without end, and the later passes would repeat the act.
                auto act = [&c, parent, self, done]() mutable
                {
                    if (done)
                        return;
                    done = true;
                    c.act(parent, self);
                };
                if (duringRender)
                    child->onRender = act;
                else
                    child->onUpdate = act;
            }
            g_events.clear();
            if (duringRender)
                parent->Render(1);
            else
                parent->Update(0.1f);
            for (const char* name : {"n1", "n2", "n3"})
            {
                if (c.nestedPass)
                    break;
                const std::string line = std::string(duringRender ? "draw " : "update ") + name;
                // At most once, not exactly once: the act may remove n3 before its turn comes,
                // which leaves a count of 0.
                EXPECT_LE(std::count(g_events.begin(), g_events.end(), line), 1) << line;
            }
            // The next passes still work on what is left.
            parent->Update(0.1f);
            parent->Render(2);
            parent->Update(0.1f);
            // The passes above must have closed the slots emptied by the act, so no null child may
            // remain.
            EXPECT_FALSE(parent->NeedsCompaction());
            for (size_t i = 0; i < parent->GetChildCount(); ++i)
                EXPECT_NE(parent->GetChildAt(i), nullptr);
            parent->Release();
        }
    }
}

TEST_F(CompositeObjectTest, ZChangeAsksForASortOnlyWhenTheValueDiffers)
{
    Node* a = Pooled("a", 4);
    root->Add(a);
    // Drawing sorts the list and clears the request for a sort, so from here the flag speaks for
    // SetZ alone.
    root->Render(1);
    ASSERT_FALSE(root->NeedsSort());
    a->SetZ(4);
    EXPECT_FALSE(root->NeedsSort());
    a->SetZ(-4);
    EXPECT_TRUE(root->NeedsSort());
}

TEST_F(CompositeObjectTest, InsertingAChildAlreadyHereChangesNothing)
{
    Node* a = Pooled("a");
    Node* b = Pooled("b");
    root->Add(a);
    root->Add(b);
    root->Render(1);
    const int count = b->GetRefCount();
    root->Insert(b, 0);
    // The child does not move to index 0, and no second reference is taken that a single removal
    // would leave behind.
    EXPECT_EQ(Slots(root), (Lines{"a", "b"}));
    EXPECT_FALSE(root->NeedsSort());
    EXPECT_EQ(b->GetRefCount(), count);
}

TEST_F(CompositeObjectTest, MovingAChildLeavesTheOldReferenceInThePool)
{
    Node* other = new Node("other");
    Node* child = new Node("child");
    root->Add(child);
    child->Release(); // the root's reference is the only one
    {
        ph::AutoreleasePool inner;
        // The old parent's reference is handed to the inner pool instead of being dropped at once.
        // The count of 2 is therefore the new parent's reference plus the pool's, and it falls to
        // 1 when the block ends.
        child->AttachTo(other);
        EXPECT_EQ(child->Parent(), other);
        EXPECT_EQ(Slots(root), (Lines{"-"}));
        EXPECT_TRUE(root->NeedsCompaction());
        EXPECT_EQ(inner.GetCount(), 1u);
        EXPECT_EQ(child->GetRefCount(), 2);
    }
    EXPECT_EQ(child->GetRefCount(), 1);
    EXPECT_EQ(g_deleted, 0);
    // A pass with no time elapsed is enough to close the slot left by the move.
    root->Update(0);
    EXPECT_EQ(root->GetChildCount(), 0u);
    other->Release();
    // Releasing "other" deletes it and, with its last reference, the child: two deletions.
    EXPECT_EQ(g_deleted, 2);
}

TEST_F(CompositeObjectTest, LookupByNameIsPreOrderFrontToBack)
{
    Node* first = Pooled("first");
    Node* deep = Pooled("target");
    deep->SetZ(1);
    Node* holder = Pooled("holder");
    holder->Add(deep);
    first->Add(holder);
    Node* direct = Pooled("target");
    root->Add(first);
    root->Add(direct);
    EXPECT_EQ(root->GetChildByName("target", false), direct);
    // The search goes down through "first" and "holder" before it comes to the next direct child,
    // so the deep node wins over the direct one of the same name. The match is case-sensitive.
    EXPECT_EQ(root->GetChildByName("target", true), deep);
    EXPECT_EQ(root->GetChildByName("Target", true), nullptr);
    EXPECT_EQ(root->GetChildByName("holder", false), nullptr);
}

TEST_F(CompositeObjectTest, ChildThatOutlivesItsParentLosesTheLink)
{
    Node* parent = new Node("parent");
    Node* kept = new Node("kept");
    Node* keptDead = new Node("kept-dead");
    parent->Add(kept);
    parent->Add(keptDead);
    keptDead->finished = true;
    parent->Update(0); // keptDead compacted away while we still hold it
    EXPECT_EQ(keptDead->Parent(), nullptr);
    parent->Release();
    EXPECT_EQ(kept->Parent(), nullptr);
    // The old parent has been freed, so neither Destroy nor SetZ may try to tell it anything; the
    // cleared link is what stops them.
    kept->Destroy();
    kept->SetZ(3);
    kept->Release();
    keptDead->Release();
}

TEST_F(CompositeObjectTest, RefusesCyclesNullChildrenAndIndexesPastTheEnd)
{
    Node* a = Pooled("a");
    Node* b = Pooled("b");
    root->Add(a);
    a->Add(b);
    // The root is above b, so this would close the loop root, a, b, root. Adding a to itself is
    // the shortest such loop.
    b->Add(root);
    a->Add(a);
    EXPECT_EQ(root->Parent(), nullptr);
    EXPECT_EQ(a->Parent(), root);
    EXPECT_EQ(b->GetChildCount(), 0u);
    EXPECT_EQ(a->GetChildCount(), 1u);

    root->Add(nullptr);
    root->Insert(Pooled("far"), 5);
    b->Detach();
    // A plain search for null would match the slot that b has just left; the slot must stay as it
    // is.
    a->Remove(nullptr); // a null slot is pending
    EXPECT_EQ(Slots(a), (Lines{"-"}));
    EXPECT_EQ(Slots(root), (Lines{"a"}));
    int refused = 0;
    for (const std::string& line : log.Lines())
        refused += line.find("WARN") == 0 && line.find("not added") != std::string::npos;
    // Four calls above add nothing: the loop, the self-add, the null child and index 5 in a list
    // of one. Three warnings are expected for them.
    EXPECT_EQ(refused, 3);
}

} // namespace
