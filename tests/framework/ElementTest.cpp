/*
 * Checks how wf::Element stores position, scale, hot spot, angle and opacity, and how these
 * combine into a world matrix through parents and links. A setter such as SetX compares with the
 * stored value, calls a change hook and marks the transform dirty; UpdateTransform(frame) then
 * rebuilds what is out of date, and Map pushes a point through the result. The matrix tests keep
 * to that order: set, update with a new frame number, then read points. World opacity is asked for
 * directly and follows the tree, not the link.
 */
#include "framework/scene/Element.h"
#include "tests/support/TestLog.h"

#include "foundation/AutoreleasePool.h"
#include "foundation/EngineContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// Counts each change notification, with the old value it was given, and
// keeps the base behaviour.
class Probe : public wf::Element
{
public:
    void OnPositionChanged(const ph::Vector<float>& old) override
    {
        calls.push_back("position " + std::to_string(old.x) + "," + std::to_string(old.y));
        wf::Element::OnPositionChanged(old);
    }
    void OnOpacityChanged(float old) override
    {
        calls.push_back("opacity " + std::to_string(old));
        wf::Element::OnOpacityChanged(old);
    }
    void OnScaleChanged(const ph::Vector<float>& old) override
    {
        calls.push_back("scale " + std::to_string(old.x) + "," + std::to_string(old.y));
        wf::Element::OnScaleChanged(old);
    }
    void OnCenterChanged(const ph::Vector<float>& old) override
    {
        calls.push_back("center " + std::to_string(old.x) + "," + std::to_string(old.y));
        wf::Element::OnCenterChanged(old);
    }
    void OnAngleChanged(float old) override
    {
        calls.push_back("angle " + std::to_string(old));
        wf::Element::OnAngleChanged(old);
    }
    std::vector<std::string> calls;
};

// Adopt takes over the reference a new object starts with, so the returned pointer is its one
// holder and letting go destroys the object.
template <class T> ph::Pointer<T> Make()
{
    return ph::Pointer<T>(new T(), ph::Adopt);
}

// Reads the world matrix as it stands, so a test calls UpdateTransform after its setters and
// before this.
ph::Vector<float> Map(const wf::Element& e, float x, float y)
{
    ph::Vector<float> out;
    ph::TransformPoint(out, ph::Vector<float>(x, y), e.GetWorldMatrix());
    return out;
}

class ElementTest : public ::testing::Test
{
protected:
    void SetUp() override { EngineContext::logVerbosity = 2; }

    testing_support::TestLog log;
    // Declared after log and so destroyed before it: objects the pool releases at the end of a
    // test still find the log in place.
    ph::AutoreleasePool pool;
};

TEST_F(ElementTest, SettersNotifyOnlyOnChangeWithTheOldValue)
{
    ph::Pointer<Probe> e = Make<Probe>();
    e->UpdateTransform(1); // clears the initial dirty flag
    ASSERT_FALSE(e->IsTransformDirty());

    // These are the values a new element already holds, so the setters must return without a hook
    // call and without marking the transform dirty.
    e->SetXY(0, 0);
    e->SetScale(1);
    e->SetHotSpot(0, 0);
    e->SetAngle(0);
    e->SetOpacity(1);
    EXPECT_TRUE(e->calls.empty());
    EXPECT_FALSE(e->IsTransformDirty());

    e->SetX(3);
    e->SetY(4);
    e->SetScaleX(2);
    e->SetScaleY(5);
    e->SetHotSpot(1, 1);
    e->SetAngle(0.5f);
    e->SetOpacity(0.25f);
    // The hook gets the whole old vector even when one coordinate changes. SetX(3) reports 0,0;
    // SetY(4) then reports 3,0, because x was stored by the call before it. SetScaleY(5) reports
    // 2,1 for the same reason.
    const std::vector<std::string> expected = {"position 0.000000,0.000000",
                                               "position 3.000000,0.000000",
                                               "scale 1.000000,1.000000",
                                               "scale 2.000000,1.000000",
                                               "center 0.000000,0.000000",
                                               "angle 0.000000",
                                               "opacity 1.000000"};
    EXPECT_EQ(e->calls, expected);
    EXPECT_TRUE(e->IsTransformDirty());
    EXPECT_EQ(e->GetX(), 3);
    EXPECT_EQ(e->GetY(), 4);
    EXPECT_EQ(e->GetScaleX(), 2);
    EXPECT_EQ(e->GetScaleY(), 5);
    EXPECT_EQ(e->GetScale(), 5); // the larger factor
}

TEST_F(ElementTest, OpacityAndTransparencyAreClamped)
{
    ph::Pointer<Probe> e = Make<Probe>();
    e->SetOpacity(1.5f);
    EXPECT_EQ(e->GetOpacity(), 1.0f);
    EXPECT_TRUE(e->calls.empty()); // clamped to the stored value: no change
    e->SetOpacity(-0.2f);
    EXPECT_EQ(e->GetOpacity(), 0.0f);
    EXPECT_EQ(e->calls.size(), 1u);
    e->UpdateTransform(1);
    // The transparency goes from 1 to 0 here, yet the hook count stays at 1 and the transform
    // stays clean: this setter changes the value without OnOpacityChanged. The update above
    // cleared the flag so that the last check can tell.
    e->SetTransparency(2);
    EXPECT_EQ(e->GetTransparency(), 1.0f);
    e->SetTransparency(-1);
    EXPECT_EQ(e->GetTransparency(), 0.0f);
    EXPECT_EQ(e->calls.size(), 1u);
    EXPECT_FALSE(e->IsTransformDirty());

    // Not a number is out of range too: it reads back as 0.
    e->SetOpacity(1);
    // Comparisons with NaN are false, so a clamp built only from "below 0" and "above 1" tests
    // would let it through. Opacity is put back to 1 first, so the 0 read next can only come from
    // this call.
    e->SetOpacity(NAN);
    EXPECT_EQ(e->GetOpacity(), 0.0f);
    e->SetTransparency(NAN);
    EXPECT_EQ(e->GetTransparency(), 0.0f);
}

TEST_F(ElementTest, LocalMatrixIsCenterScaleRotationPosition)
{
    ph::Pointer<wf::Element> e = Make<wf::Element>();
    e->SetHotSpot(10, 0);
    e->SetScale(2);
    e->SetAngle(static_cast<float>(M_PI / 2));
    e->SetXY(100, 100);
    EXPECT_TRUE(e->UpdateTransform(1));
    // The point (10, 0) is the hot spot: it becomes (0, 0), which scale and turn leave alone, and
    // lands on the position (100, 100). The point (20, 0) becomes (10, 0), scaled (20, 0), turned
    // by a quarter (0, 20), moved (100, 120). Another order of steps would give other numbers. The
    // tolerance absorbs the rounding of the angle.
    const ph::Vector<float> hot = Map(*e, 10, 0), right = Map(*e, 20, 0);
    EXPECT_NEAR(hot.x, 100, 1e-4);
    EXPECT_NEAR(hot.y, 100, 1e-4);
    EXPECT_NEAR(right.x, 100, 1e-4);
    EXPECT_NEAR(right.y, 120, 1e-4);
}

TEST_F(ElementTest, WorldMatrixFollowsTheParentAndTheStampSaysWhatChanged)
{
    ph::Pointer<wf::Element> parent = Make<wf::Element>();
    ph::Pointer<wf::Element> child = Make<wf::Element>();
    parent->Add(child.get());
    parent->SetXY(100, 50);
    parent->SetScale(2);
    child->SetXY(10, 5);

    EXPECT_TRUE(child->UpdateTransform(7)); // brings the parent up to date first
    EXPECT_EQ(parent->GetTransformStamp(), 7u);
    // The child's origin sits at (10, 5) in the parent: times 2 is (20, 10), plus (100, 50) is
    // (120, 60).
    ph::Vector<float> p = Map(*child, 0, 0);
    EXPECT_EQ(p.x, 120);
    EXPECT_EQ(p.y, 60);
    // Once per stamp.
    EXPECT_FALSE(child->UpdateTransform(7));

    // Next frame nothing changed: stored as frame - 1, matrices kept.
    EXPECT_FALSE(child->UpdateTransform(8));
    EXPECT_EQ(child->GetTransformStamp(), 7u);
    EXPECT_EQ(parent->GetTransformStamp(), 7u);

    // Only the parent moves: the child rebuilds its world matrix against it.
    parent->SetX(0);
    // The child has no change of its own; it has to notice that the parent was rebuilt in this
    // frame. Its origin is now (10, 5) times 2 plus (0, 50), which is (20, 60).
    EXPECT_TRUE(child->UpdateTransform(9));
    p = Map(*child, 0, 0);
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 60);
}

TEST_F(ElementTest, LinkReplacesTheParentForTheTransformButNotForOpacity)
{
    ph::Pointer<wf::Element> parent = Make<wf::Element>();
    ph::Pointer<wf::Element> child = Make<wf::Element>();
    ph::Pointer<wf::Element> link = Make<wf::Element>();
    parent->Add(child.get());
    parent->SetXY(1000, 1000);
    parent->SetOpacity(0.5f);
    link->SetXY(30, 40);
    link->SetOpacity(0.1f);
    child->SetXY(1, 2);
    child->LinkTo(link.get());
    EXPECT_EQ(child->GetLink(), link.get());
    child->UpdateTransform(1);
    // The link's (30, 40) plus the child's (1, 2) gives (31, 42); the parent's 1000 does not
    // enter. Opacity takes the other route: 1 times the parent's 0.5, with the link's 0.1 left
    // out.
    const ph::Vector<float> p = Map(*child, 0, 0);
    EXPECT_EQ(p.x, 31);
    EXPECT_EQ(p.y, 42);
    EXPECT_FLOAT_EQ(child->GetWorldOpacity(), 0.5f);

    // The link moves in a later frame: the linked element follows.
    link->SetX(0);
    // Only the child is updated here, so it must bring the link up to date itself, as it does with
    // a parent.
    EXPECT_TRUE(child->UpdateTransform(2));
    EXPECT_EQ(Map(*child, 0, 0).x, 1);
}

TEST_F(ElementTest, WorldOpacityMultipliesUpTheTreeUnlessIgnored)
{
    ph::Pointer<wf::Element> a = Make<wf::Element>();
    ph::Pointer<wf::Element> b = Make<wf::Element>();
    ph::Pointer<wf::Element> c = Make<wf::Element>();
    a->Add(b.get());
    b->Add(c.get());
    a->SetOpacity(0.5f);
    b->SetTransparency(0.5f);
    c->SetOpacity(0.8f);
    // The factors are 0.5 * 0.5 * 0.8 = 0.2. Once b ignores its parent, a drops out and 0.5 * 0.8
    // = 0.4 remains; once c does too, only its own 0.8 counts.
    EXPECT_FLOAT_EQ(c->GetWorldOpacity(), 0.2f);
    b->SetIgnoresParentOpacity(true);
    EXPECT_FLOAT_EQ(c->GetWorldOpacity(), 0.4f);
    c->SetIgnoresParentOpacity(true);
    EXPECT_FLOAT_EQ(c->GetWorldOpacity(), 0.8f);
    EXPECT_TRUE(c->GetIgnoresParentOpacity());
    EXPECT_FALSE(c->GetIgnoresMouse());
}

TEST_F(ElementTest, LinkWithoutOffsetRebasesOntoTheLink)
{
    ph::Pointer<wf::Element> link = Make<wf::Element>();
    ph::Pointer<Probe> e = Make<Probe>();
    link->SetXY(100, 100);
    link->SetHotSpot(10, 20);
    link->SetAngle(0.5f);
    link->SetScaleXY(2, 4);
    e->SetXY(150, 130);
    e->SetAngle(1.5f);
    e->SetScaleXY(1, 2);
    e->UpdateTransform(1);
    // Drops the calls made by the setters above, so the empty check below covers linkWithoutOffset
    // alone. The update before it does the same for the dirty flag.
    e->calls.clear();

    e->linkWithoutOffset(link.get());
    EXPECT_EQ(e->GetLink(), link.get());
    // Position is the difference plus the link's hot spot: 150 - 100 + 10 = 60 and 130 - 100 + 20
    // = 50. The angle is subtracted, 1.5 - 0.5, and the scales are divided, 1 / 2 and 2 / 4.
    EXPECT_EQ(e->GetX(), 60);
    EXPECT_EQ(e->GetY(), 50);
    EXPECT_FLOAT_EQ(e->GetAngle(), 1.0f);
    EXPECT_FLOAT_EQ(e->GetScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(e->GetScaleY(), 0.5f);
    EXPECT_TRUE(e->calls.empty()); // written directly
    EXPECT_TRUE(e->IsTransformDirty());

    // A null link only clears the link.
    e->linkWithoutOffset(nullptr);
    EXPECT_EQ(e->GetLink(), nullptr);
    // Unlinking does not undo the rebasing: x stays 60 and does not return to 150.
    EXPECT_EQ(e->GetX(), 60);
}

TEST_F(ElementTest, LinksThatLoopAreRefusedAndLinksToADeadElementAreCleared)
{
    ph::Pointer<wf::Element> parent = Make<wf::Element>();
    ph::Pointer<wf::Element> child = Make<wf::Element>();
    parent->Add(child.get());

    parent->LinkTo(parent.get());
    EXPECT_EQ(parent->GetLink(), nullptr);
    parent->LinkTo(child.get()); // child's transform follows the parent
    EXPECT_EQ(parent->GetLink(), nullptr);
    int refusals = 0;
    // A result of 0 from find means the line starts with the message; both refused calls above
    // must have logged it.
    for (const std::string& line : log.Lines())
        refusals +=
            line.find("WARN : Element: a link that leads back to the element itself was refused") == 0;
    EXPECT_EQ(refusals, 2);
    parent->UpdateTransform(1);

    // The test holds the only reference through a plain pointer. LinkTo adds none, which is why
    // the Release below destroys the element.
    wf::Element* link = new wf::Element();
    child->LinkTo(link);
    parent->linkWithoutOffset(child.get()); // child -> link: no loop
    EXPECT_EQ(parent->GetLink(), child.get());
    link->Release();
    // The dying element cleared the link that pointed to it. The child now follows its parent
    // again while the parent is linked to the child, so the next update meets a loop that no link
    // check saw, and still has to return.
    EXPECT_EQ(child->GetLink(), nullptr);

    // The link goes away before the linked element: nothing dangles.
    child->UpdateTransform(2);
    parent->LinkTo(nullptr);
    EXPECT_EQ(parent->GetLink(), nullptr);
}

TEST_F(ElementTest, ATransformChainThatCameToLoopThroughReparentingEnds)
{
    // a links to b while b is free; b then becomes a child of a: b follows a
    // through the tree and a follows b through the link.
    ph::Pointer<wf::Element> a = Make<wf::Element>();
    ph::Pointer<wf::Element> b = Make<wf::Element>();
    a->LinkTo(b.get());
    // Add closes the loop after LinkTo had accepted the link, so the check made at linking time
    // cannot catch it and UpdateTransform must stop on its own.
    a->Add(b.get());
    a->SetX(5);
    b->SetX(7);
    a->UpdateTransform(1);
    b->UpdateTransform(1);
    // A loop has no single correct position, so the test asks only that both updates return and
    // leave a finite number.
    EXPECT_TRUE(std::isfinite(b->GetWorldMatrix().tx));
}

} // namespace
