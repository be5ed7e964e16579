/*
 * Checks how wf::Object starts out, draws, attaches, pauses, hides and dies. Leaf overrides three
 * hooks and logs a string from each into one list, so a test can compare which hooks ran and in
 * what order. Objects come from new with a count of one, and each test gives that reference back
 * through Release.
 */
#include "framework/scene/Object.h"
#include "foundation/AutoreleasePool.h"
#include "framework/scene/CompositeObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class Leaf : public wf::Object
{
public:
    bool UpdateTransform(unsigned stamp) override
    {
        calls.push_back("transform " + std::to_string(stamp));
        return false;
    }
    void RenderSelf() override { calls.push_back("self"); }
    // Logs whether the parent link is already set when the hook runs; the attach test fails if the
    // link is made only afterwards.
    void OnAttached() override { calls.push_back(Parent() ? "attached with parent" : "attached alone"); }

    std::vector<std::string> calls;
};

TEST(ObjectTest, StartsAliveVisibleDirtyAtZeroWithoutNameOrParent)
{
    wf::Object* o = new wf::Object();
    EXPECT_EQ(o->GetRefCount(), 1);
    EXPECT_FALSE(o->IsDead());
    EXPECT_FALSE(o->IsPaused());
    EXPECT_TRUE(o->IsVisible());
    EXPECT_TRUE(o->IsTransformDirty());
    EXPECT_EQ(o->GetZ(), 0);
    EXPECT_EQ(o->GetName(), "");
    EXPECT_EQ(o->Parent(), nullptr);
    EXPECT_EQ(o->AsCompositeObject(), nullptr);
    EXPECT_TRUE(o->Update(1.0f));
    o->Release();
}

TEST(ObjectTest, RenderUpdatesTheTransformThenDrawsAndAttachingSeesTheParent)
{
    ph::AutoreleasePool pool;
    Leaf* leaf = new Leaf();
    leaf->Render(7);
    EXPECT_EQ(leaf->calls, (std::vector<std::string>{"transform 7", "self"}));

    wf::CompositeObject* parent = new wf::CompositeObject();
    // Drops the two entries left by Render, so the next comparison sees only what attaching adds.
    leaf->calls.clear();
    leaf->AttachTo(parent);
    EXPECT_EQ(leaf->calls, (std::vector<std::string>{"attached with parent"}));
    EXPECT_EQ(leaf->Parent(), parent);
    EXPECT_EQ(static_cast<wf::Object*>(parent)->AsCompositeObject(), parent);
    leaf->Release();
    parent->Release();
}

TEST(ObjectTest, FlagsDestroyAndAttachingToALeaf)
{
    ph::AutoreleasePool pool;
    wf::Object* o = new wf::Object();
    // Stop, Go and SetPaused act on the same flag, which IsPaused reads.
    o->Stop();
    EXPECT_TRUE(o->IsPaused());
    o->Go();
    EXPECT_FALSE(o->IsPaused());
    o->SetPaused(true);
    EXPECT_TRUE(o->IsPaused());
    o->Hide();
    EXPECT_FALSE(o->IsVisible());
    o->Show();
    EXPECT_TRUE(o->IsVisible());

    wf::Object* leaf = new wf::Object();
    o->AttachTo(leaf); // a leaf takes no children
    o->AttachTo(nullptr);
    EXPECT_EQ(o->Parent(), nullptr);
    o->Detach();

    o->Destroy(); // no parent: only the flag
    EXPECT_TRUE(o->IsDead());
    // Update reports whether the object is still alive: true for a new one, false once Destroy has
    // set the flag.
    EXPECT_FALSE(o->Update(1.0f));
    leaf->Release();
    o->Release();
}

} // namespace
