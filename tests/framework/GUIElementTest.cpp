/*
 * Tests wf::GUIElement as a rectangle in an element tree and as a receiver of mouse events. A
 * render works out the world rectangle from the bounds and the transforms, and the hit tests then
 * answer from that result. The event tests compare a handler's return value with the state bits,
 * because the two follow different rules once the element is disabled. The last test sends an
 * event down a responder chain that is taken apart on the way.
 */
#include "framework/ui/GUIElement.h"
#include "framework/shell/InputEvent.h"

#include "foundation/AutoreleasePool.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

class GUIElementTest : public ::testing::Test
{
protected:
    // Declared before gui and so destroyed after it: a pool still exists while the element is
    // being released.
    ph::AutoreleasePool pool;
    ph::Pointer<wf::GUIElement> gui{new wf::GUIElement(), ph::Adopt};
    unsigned stamp = 0;
};

TEST_F(GUIElementTest, WorldBoundsPlaceTheOriginAndScaleByTheOwnScaleOnly)
{
    ph::Pointer<wf::Element> parent(new wf::Element(), ph::Adopt);
    parent->Add(gui.get());
    parent->SetXY(100, 200);
    parent->SetScale(10); // moves the origin, leaves the size
    gui->SetBounds(1, 2, 30, 40);
    gui->SetXY(5, 5);
    gui->SetScaleXY(2, 3);
    parent->Render(++stamp);
    // The own transform comes first: (1, 2) scales to (2, 6) and moves to (7, 11), which the
    // parent turns into (170, 310). The size takes the own scale alone, 30 * 2 by 40 * 3, so the
    // far corner is (230, 430).
    EXPECT_EQ(gui->GetWorldBounds(), ph::Rect(100 + 10 * (2 + 5), 200 + 10 * (6 + 5), 60, 120));
    EXPECT_TRUE(gui->HitTest(ph::Vector<float>(170, 310)));     // top-left corner
    EXPECT_TRUE(gui->HitTest(ph::Vector<float>(230, 430)));     // bottom-right corner
    EXPECT_FALSE(gui->HitTest(ph::Vector<float>(230.5f, 430))); // just outside
    EXPECT_EQ(gui->GetBounds(), ph::Rect(1, 2, 30, 40));

    // A rotation turns the origin about the hot spot but not the rectangle.
    parent->SetScale(1);
    gui->SetScale(1);
    gui->SetAngle(static_cast<float>(M_PI / 2));
    parent->Render(++stamp);
    const ph::Rect& r = gui->GetWorldBounds();
    // A quarter turn takes the origin (1, 2) to (-2, 1), which gives (103, 206). The tolerance
    // absorbs the rounding of the float angle.
    EXPECT_NEAR(r.origin.x, 100 + 5 - 2, 1e-4);
    EXPECT_NEAR(r.origin.y, 200 + 5 + 1, 1e-4);
    EXPECT_EQ(r.size, ph::Vector<float>(30, 40));

    // New bounds take effect at the next render.
    gui->SetBounds(0, 0, 1, 1);
    parent->Render(++stamp);
    EXPECT_EQ(gui->GetWorldBounds().size, ph::Vector<float>(1, 1));
}

TEST_F(GUIElementTest, ButtonsTrackPressedStateAndAnswerWhetherEnabled)
{
    wf::InputEvent event;
    using S = wf::GUIElement;
    EXPECT_EQ(gui->GetState(), unsigned(S::StateEnabled));
    EXPECT_TRUE(gui->HandleMouseEntered(&event));
    EXPECT_TRUE(gui->HandleLeftMouseDown(&event));
    EXPECT_TRUE(gui->HandleRightMouseDown(&event));
    EXPECT_EQ(gui->GetState(),
              unsigned(S::StateEnabled | S::StateHover | S::StateLeftPressed | S::StateRightPressed));
    EXPECT_TRUE(gui->HandleLeftMouseUp(&event));
    EXPECT_EQ(gui->GetState() & S::StateLeftPressed, 0u);
    // The right button was never released, yet only StateEnabled is left: the exit clears its
    // pressed bit together with the hover bit.
    EXPECT_TRUE(gui->HandleMouseExited(&event));
    EXPECT_EQ(gui->GetState(), unsigned(S::StateEnabled));

    // Disabled: the state still changes, the event goes on down the chain.
    gui->SetEnabled(false);
    EXPECT_FALSE(gui->HandleLeftMouseDown(&event));
    EXPECT_FALSE(gui->HandleRightMouseDown(&event));
    EXPECT_EQ(gui->GetState(), unsigned(S::StateLeftPressed | S::StateRightPressed));
    EXPECT_FALSE(gui->HandleRightMouseUp(&event));
    EXPECT_FALSE(gui->HandleLeftMouseUp(&event));
    // Enter and exit answer true even while disabled, unlike the buttons.
    EXPECT_TRUE(gui->HandleMouseEntered(&event));
    EXPECT_TRUE(gui->HandleMouseExited(&event));
    // Not overridden: wheel, move and keys are left unhandled.
    EXPECT_FALSE(gui->HandleMouseWheel(&event));
    EXPECT_FALSE(gui->HandleMouseMoved(&event));
    EXPECT_FALSE(gui->HandleKeyDown(&event));
}

TEST_F(GUIElementTest, TheActionIsHeldAndNeverInvokedByTheElementItself)
{
    struct Action : wf::InvocationArg<wf::GUIElement*>
    {
        void Invoke(wf::GUIElement*) override { ++calls; }
        int calls = 0;
    };
    Action* action = new Action();
    gui->SetAction(action);
    // One reference is the test's own from new, the other the element's.
    EXPECT_EQ(action->GetRefCount(), 2);
    wf::InputEvent event;
    gui->HandleLeftMouseDown(&event);
    gui->HandleLeftMouseUp(&event);
    EXPECT_EQ(action->calls, 0);
    EXPECT_EQ(gui->GetAction(), action);
    gui = nullptr;
    EXPECT_EQ(action->GetRefCount(), 1);
    action->Release();
}

TEST_F(GUIElementTest, AnElementThatLeavesTheTreeInItsHandlerPassesTheEventOnSafely)
{
    // The first responder takes itself and the next one out of the tree and
    // drops every other reference; both live on in the pool until it ends.
    struct Leaving : wf::GUIElement
    {
        bool HandleLeftMouseDown(wf::InputEvent* event) override
        {
            wf::GUIElement::HandleLeftMouseDown(event);
            // Fetched while this element is still linked into the chain and the tree.
            wf::Responder* next = GetNextResponder();
            dynamic_cast<wf::Object*>(next)->Destroy();
            Destroy();
            return false;
        }
    };
    ph::Pointer<wf::Element> parent(new wf::Element(), ph::Adopt);
    Leaving* first = new Leaving();
    wf::GUIElement* second = new wf::GUIElement();
    parent->Add(first);
    parent->Add(second);
    first->SetNextResponder(second);
    first->Release();
    second->Release();
    gui = nullptr;

    {
        ph::AutoreleasePool scope;
        wf::InputEvent event;
        EXPECT_TRUE(wf::Responder::DispatchToChain(first, &wf::Responder::HandleLeftMouseDown, &event));
        // Still readable because scope has not ended; past the closing brace second must not be
        // used.
        EXPECT_TRUE(second->GetState() & wf::GUIElement::StateLeftPressed);
        EXPECT_EQ(parent->GetChildAt(0), nullptr);
    }
    // Destroy empties the child's slot at once; the count is checked after an update.
    parent->Update(0);
    EXPECT_EQ(parent->GetChildCount(), 0u);
}

} // namespace
