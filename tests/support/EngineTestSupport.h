#pragma once
// An engine started on a detached window over the headless Win32 layer, so
// that messages posted by a test run through the engine's real window
// procedure without any display.
#include "engine/ENG_Impl.h"
#include "tests/support/HeadlessWin32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace engine_test
{

// An engine with a detached window, started by its own start-up.
class EngineFixture : public ::testing::Test
{
protected:
    void SetUp() override { eng = static_cast<ENG_Impl*>(engCreate()); }

    void TearDown() override
    {
        while (EngineContext::engineRefCount > 0 && EngineContext::engineInstance)
            EngineContext::engineInstance->Release();
    }

    // The engine's start-up up to its window and input; no device is made.
    void Start(bool windowedMode = false)
    {
        eng->System_SetStateBool(ENG_USESOUND, false);
        eng->System_SetStateBool(ENG_WINDOWED, windowedMode);
        ASSERT_TRUE(eng->OpenWindow());
        ASSERT_NE(eng->window, nullptr);
    }

    void Post(UINT message, WPARAM wParam, LPARAM lParam)
    {
        PostMessageA(eng->window, message, wParam, lParam);
    }

    HeadlessWin32 headless;
    FakeClock& clock = headless.clock;
    ENG_Impl* eng = nullptr;
};

// Frame and render functions are plain functions: tests hand them a lambda
// through these slots.
inline std::function<bool()>& FrameSlot()
{
    static std::function<bool()> slot;
    return slot;
}

inline std::function<void()>& RenderSlot()
{
    static std::function<void()> slot;
    return slot;
}

inline bool FrameThunk()
{
    return FrameSlot() ? FrameSlot()() : true;
}

inline bool RenderThunk()
{
    if (RenderSlot())
        RenderSlot()();
    return false;
}

inline std::vector<engInputEvent> DrainEvents(ENG* eng)
{
    std::vector<engInputEvent> events;
    engInputEvent ev;
    while (eng->Input_GetEvent(&ev))
        events.push_back(ev);
    return events;
}

} // namespace engine_test
