#include "framework/ui/GUIElement.h"
#include "render/RenderClipper.h"
#include "tests/support/TestLog.h"

#include "foundation/AutoreleasePool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{

// A GUI rectangle whose hit test can run code, to reshape the tree mid-search.
class Box : public wf::GUIElement
{
public:
    Box(const char* name, float x, float y, float w, float h, int z = 0)
    {
        SetName(name);
        SetBounds(x, y, w, h);
        SetZ(z);
    }
    bool HitTest(ph::Vector<float> point) override
    {
        ++tests;
        if (onTest)
            onTest();
        return wf::GUIElement::HitTest(point);
    }
    int tests = 0;
    std::function<void()> onTest;
};

class ClippedPanel : public wf::Element, public pr::RenderClipper
{
};

class HitTestTest : public ::testing::Test
{
protected:
    Box* AddBox(wf::CompositeObject* parent, const char* name, float x, float y, float w, float h, int z = 0)
    {
        Box* box = new Box(name, x, y, w, h, z);
        parent->Add(box);
        box->Release();
        return box;
    }

    // Renders (the hit test uses the transforms of the last render) and
    // searches; the name of what was found, or "".
    std::string At(float x, float y)
    {
        root->RenderChildren(++stamp);
        wf::Element* found = wf::FindElementAt(root.get(), wf::ElementHitTestPredicate(x, y));
        return found ? found->GetName() : "";
    }

    testing_support::TestLog log;
    ph::AutoreleasePool pool;
    ph::Pointer<wf::CompositeObject> root{new wf::CompositeObject(), ph::Adopt};
    unsigned stamp = 0;
};

TEST_F(HitTestTest, FrontChildrenThenTheNodeThenTheChildrenBehind)
{
    Box* panel = AddBox(root.get(), "panel", 0, 0, 100, 100);
    AddBox(panel, "front", 0, 0, 50, 50, 2);
    AddBox(panel, "zero", 0, 0, 60, 60, 0);
    AddBox(panel, "behind", 0, 0, 200, 200, -1);
    AddBox(panel, "further", 0, 0, 300, 300, -5);
    EXPECT_EQ(At(10, 10), "front");
    EXPECT_EQ(At(55, 55), "zero");
    EXPECT_EQ(At(80, 80), "panel");
    EXPECT_EQ(At(150, 150), "behind");
    EXPECT_EQ(At(250, 250), "further");
    EXPECT_EQ(At(301, 10), "");
    // A later z change reorders before the next search.
    panel->GetChildByName("further", false)->SetZ(10);
    EXPECT_EQ(At(10, 10), "further");
}

TEST_F(HitTestTest, IgnoredInvisibleAndPausedNodes)
{
    Box* panel = AddBox(root.get(), "panel", 0, 0, 100, 100);
    Box* child = AddBox(panel, "child", 0, 0, 50, 50, 1);
    panel->SetIgnoresMouse(true);
    EXPECT_EQ(At(10, 10), "child"); // its children are still searched
    EXPECT_EQ(At(80, 80), "");
    panel->SetIgnoresMouse(false);
    child->Stop();
    EXPECT_EQ(At(10, 10), "child");
    child->Hide();
    EXPECT_EQ(At(10, 10), "panel");
    child->Show();
    panel->Hide();
    EXPECT_EQ(At(10, 10), "");
    EXPECT_EQ(child->tests, 3); // never asked while its parent is hidden
}

TEST_F(HitTestTest, AnEnabledClipperRejectsPointsOutsideItsRectangle)
{
    ClippedPanel* panel = new ClippedPanel();
    root->Add(panel);
    panel->Release();
    AddBox(panel, "child", 0, 0, 100, 100);
    EXPECT_EQ(At(80, 80), "child");
    panel->SetClippingRect(10, 10, 40, 40);
    EXPECT_EQ(At(80, 80), "");
    EXPECT_EQ(At(50.9f, 50.9f), "child"); // truncated to 50: on the edge
    EXPECT_EQ(At(51, 30), "");
    EXPECT_EQ(At(9.5f, 30), ""); // truncated to 9
    EXPECT_EQ(At(std::nanf(""), 30), "");
    EXPECT_EQ(At(std::numeric_limits<float>::infinity(), 30), "");
    panel->ResetClippingRect();
    EXPECT_EQ(At(80, 80), "child");
}

TEST_F(HitTestTest, ANodeRemovedDuringTheSearchIsNotVisitedAndNothingMoves)
{
    Box* panel = AddBox(root.get(), "panel", 0, 0, 100, 100);
    Box* a = AddBox(panel, "a", 0, 0, 10, 10, 3);
    Box* b = AddBox(panel, "b", 0, 0, 10, 10, 2);
    Box* c = AddBox(panel, "c", 0, 0, 50, 50, 1);
    root->RenderChildren(++stamp);
    // a's test takes b out of the tree, destroys itself and adds a new child.
    a->onTest = [&]
    {
        b->Detach();
        a->Destroy();
        AddBox(panel, "late", 0, 0, 100, 100, 5);
    };
    wf::Element* found = wf::FindElementAt(root.get(), wf::ElementHitTestPredicate(20, 20));
    EXPECT_EQ(found, c);
    EXPECT_EQ(b->tests, 0);
    EXPECT_EQ(a->GetRefCount(), 1); // the pool's reference keeps it for now
    a->onTest = nullptr;
    EXPECT_EQ(At(20, 20), "late");
    EXPECT_EQ(panel->GetChildCount(), 2u); // c and late
}

TEST_F(HitTestTest, NodesThatAreNotCompositesOrNotElements)
{
    EXPECT_EQ(wf::FindElementAt(nullptr, wf::ElementHitTestPredicate(0, 0)), nullptr);
    ph::Pointer<wf::Object> leaf(new wf::Object(), ph::Adopt);
    EXPECT_EQ(wf::FindElementAt(leaf.get(), wf::ElementHitTestPredicate(0, 0)), nullptr);
    // A plain composite is searched but never found itself; a plain element
    // is never hit.
    root->Add(leaf.get());
    wf::Element* plain = new wf::Element();
    root->Add(plain);
    plain->Release();
    EXPECT_EQ(At(0, 0), "");
    AddBox(plain, "inner", -5, -5, 10, 10);
    EXPECT_EQ(At(0, 0), "inner");
}

} // namespace
