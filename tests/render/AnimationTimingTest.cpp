/*
 * Checks the arithmetic that turns elapsed time into an animation frame, and a frame into a cell
 * of its sheet, with no engine or texture involved. StepAnimation() updates the play state's time
 * and playing flag and returns a frame number, which WrapFrame() brings into range; the caller
 * stores it in the state before the next step. FrameCell() is tested apart.
 */
#include "render/AnimationTiming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

// Frames shown by an animation of `frames` frames played in `mode`, one frame
// time per update, until it stops or `updates` updates have run.
std::vector<int> Shown(int mode, int frames, int updates)
{
    // Odd modes start on the last frame and run backwards, even ones start on frame 0.
    pr::AnimationPlayState s{true, static_cast<signed char>((mode & 1) ? -1 : 1), 0.0f,
                             (mode & 1) ? frames - 1 : 0};
    std::vector<int> shown{s.frame};
    for (int i = 0; i < updates && s.playing; ++i)
    {
        const int f = pr::WrapFrame(pr::StepAnimation(mode, frames, 0.25f, 0.25f, s), frames);
        s.frame = f;
        if (s.playing)
            shown.push_back(f);
    }
    return shown;
}

TEST(AnimationTiming, EachModeShowsItsSequenceAndStopsWhereItShould)
{
    const struct
    {
        int mode;
        std::vector<int> shown;
    } cases[] = {
        {0, {0, 1, 2}},
        {1, {2, 1, 0}},
        {2, {0, 1, 2, 1, 0}},
        {3, {2, 1, 0, 1, 2}},
        {4, {0, 1, 2, 0, 1, 2, 0, 1}},
        {5, {2, 1, 0, 2, 1, 0, 2, 1}},
        {6, {0, 1, 2, 1, 0, 1, 2, 1}},
        {7, {2, 1, 0, 1, 2, 1, 0, 1}},
    };
    // Modes 0 to 3 stop, 4 to 7 run on; in each set the second pair turns back at the end. Seven
    // updates after the starting frame give at most eight entries.
    for (const auto& c : cases)
        EXPECT_EQ(Shown(c.mode, 3, 7), c.shown) << "mode " << c.mode;
}

TEST(AnimationTiming, OneUpdateCanTakeSeveralStepsAndKeepsTheRest)
{
    // 0.25 holds two steps of 0.1, and the remaining 0.05 waits for the next update.
    pr::AnimationPlayState s{true, 1, 0.0f, 0};
    EXPECT_EQ(pr::StepAnimation(4, 5, 0.1f, 0.25f, s), 2);
    EXPECT_NEAR(s.time, 0.05f, 1e-6f);
    EXPECT_TRUE(s.playing);

    pr::AnimationPlayState stop{true, 1, 0.0f, 0};
    EXPECT_EQ(pr::StepAnimation(0, 3, 0.1f, 10.0f, stop), 2);
    EXPECT_FALSE(stop.playing);
}

TEST(AnimationTiming, StoppedAnimationsDoNotAccumulateTime)
{
    pr::AnimationPlayState s{false, 1, 0.0f, 1};
    EXPECT_EQ(pr::StepAnimation(4, 3, 0.1f, 1.0f, s), 1);
    EXPECT_EQ(s.time, 0.0f);
}

TEST(AnimationTiming, BadFrameTimesAndTimeStepsNeverStepOrHang)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float frameTimes[] = {0.0f, -0.5f, inf, -inf, nan};
    for (float ft : frameTimes)
        for (int mode = 0; mode < 8; ++mode)
        {
            pr::AnimationPlayState s{true, 1, 0.0f, 0};
            EXPECT_EQ(pr::StepAnimation(mode, 3, ft, 1.0f, s), 0) << ft << " mode " << mode;
        }
    pr::AnimationPlayState s{true, 1, 0.0f, 0};
    EXPECT_EQ(pr::StepAnimation(4, 3, 0.1f, nan, s), 0);
    EXPECT_EQ(pr::StepAnimation(4, 3, 0.1f, inf, s), 0);
    // A NaN kept here would spoil every later sum; time stays 0 and the next normal step still
    // works.
    EXPECT_EQ(s.time, 0.0f);
    EXPECT_EQ(pr::WrapFrame(pr::StepAnimation(4, 3, 0.1f, 0.1f, s), 3), 1);
}

TEST(AnimationTiming, HugeTimeStepsInLoopingModesSkipWholeCycles)
{
    // 1e12 steps: stepping one by one would not finish.
    for (int mode : {4, 5, 6, 7, 12, -3})
    {
        pr::AnimationPlayState s{true, static_cast<signed char>((mode & 1) ? -1 : 1), 0.0f, 0};
        const int f = pr::WrapFrame(pr::StepAnimation(mode, 7, 1e-9f, 1000.0f, s), 7);
        EXPECT_GE(f, 0);
        EXPECT_LT(f, 7);
        EXPECT_TRUE(s.playing);
        EXPECT_LT(s.time, 1e-9f * 14);
    }
    // A whole number of cycles lands where a step-by-step run does.
    pr::AnimationPlayState a{true, 1, 0.0f, 0}, b{true, 1, 0.0f, 0};
    // Three frames there and back make a cycle of 4 steps (0, 1, 2, 1), so 4001 steps must end
    // where 1 step does, on frame 1.
    const int far = pr::StepAnimation(6, 3, 0.5f, 0.5f * (4 * 1000 + 1), a);
    const int near = pr::StepAnimation(6, 3, 0.5f, 0.5f, b);
    EXPECT_EQ(pr::WrapFrame(far, 3), pr::WrapFrame(near, 3));
}

TEST(AnimationTiming, WrapFrameTakesEveryIntegerIntoRange)
{
    EXPECT_EQ(pr::WrapFrame(-1, 4), 3);
    EXPECT_EQ(pr::WrapFrame(9, 4), 1);
    EXPECT_EQ(pr::WrapFrame(-8, 4), 0);
    // The smallest int is 3 * -715827883 + 1, so the remainder of -2 that C++ gives has to be
    // brought up to 1.
    EXPECT_EQ(pr::WrapFrame(std::numeric_limits<int>::min(), 3), 1);
    EXPECT_EQ(pr::WrapFrame(5, 0), 0);
    EXPECT_EQ(pr::WrapFrame(5, -2), 0);
}

TEST(AnimationTiming, FrameCellsRunAcrossThenDown)
{
    // The frame width loses its fraction before the division: 64 / 32.9 would give one column, but
    // 64 / 32 gives two, so frame 1 is at column 1. Where no whole column results, or the numbers
    // are not usable, the cell is (0, 0).
    const struct
    {
        int frame;
        float image, frameWidth;
        int column, row;
    } cases[] = {
        {3, 64, 32, 1, 1},   {2, 64, 32, 0, 1},   {5, 100, 32, 2, 1},  {1, 64, 32.9f, 1, 0},
        {3, 64, 0.5f, 0, 0}, {3, 64, 0.0f, 0, 0}, {3, 64, -8, 0, 0},   {3, 16, 32, 0, 0},
        {3, 0, 32, 0, 0},    {3, 64, NAN, 0, 0},  {3, 1e30f, 1, 0, 0},
    };
    for (const auto& c : cases)
    {
        int column = -1, row = -1;
        pr::FrameCell(c.frame, c.image, c.frameWidth, column, row);
        EXPECT_EQ(column, c.column) << c.frame << " " << c.image << " " << c.frameWidth;
        EXPECT_EQ(row, c.row) << c.frame << " " << c.image << " " << c.frameWidth;
    }
}

} // namespace
