/*
 * Checks the defaults of a blank input event and that the full constructor puts its arguments into
 * the matching fields.
 */
#include "framework/shell/InputEvent.h"

#include <gtest/gtest.h>

namespace
{

TEST(InputEventTest, BlankEventCarriesNoKeyAndTypeNone)
{
    wf::InputEvent blank;
    EXPECT_EQ(blank.GetRefCount(), 1);
    EXPECT_EQ(blank.type, wf::InputEventType::None);
    EXPECT_EQ(blank.key, -1);
    EXPECT_EQ(blank.chr, -1);
    EXPECT_EQ(blank.x, 0.0f);
    EXPECT_EQ(blank.y, 0.0f);
    EXPECT_EQ(blank.wheel, 0);
    EXPECT_EQ(blank.flags, 0);
}

TEST(InputEventTest, EveryFieldComesFromItsArgument)
{
    const int flags = wf::InputEventFlag::Shift | wf::InputEventFlag::Repeat;
    wf::InputEvent event(ph::Vector<float>(12.5f, -3.0f), -2, wf::InputEventType::KeyDown, 0x41, 'a', flags);
    EXPECT_EQ(event.GetPosition(), ph::Vector<float>(12.5f, -3.0f));
    EXPECT_EQ(event.wheel, -2);
    // The bare 7 pins the numeric value of KeyDown, so renumbering the event types fails here even
    // if the names still agree.
    EXPECT_EQ(event.type, 7);
    EXPECT_EQ(event.key, 0x41);
    EXPECT_EQ(event.chr, 'a');
    EXPECT_EQ(event.flags, 0x41);
}

} // namespace
