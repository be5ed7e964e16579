#pragma once
// An object in the application's tree that runs the actions scheduled for
// each frame from its update, and asks for the exit at `stopAt` at the
// latest: for tests that drive a whole run loop.
#include "framework/scene/Object.h"
#include "framework/shell/Application.h"

#include <functional>
#include <map>

namespace testing_support
{

class FrameStage : public wf::Object
{
public:
    bool Update(float) override
    {
        ++frame;
        const auto found = at.find(frame);
        if (found != at.end())
            found->second();
        if (frame >= stopAt && wf::Application::GetApplication())
            wf::Application::GetApplication()->PerformExit();
        return true;
    }

    int frame = 0;
    int stopAt = 10;
    std::map<int, std::function<void()>> at;
};

} // namespace testing_support
