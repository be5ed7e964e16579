#include "framework/shell/ApplicationBase.h"

#include "engine/ENG.h"
#include "engine/ENG_Impl.h"
#include "foundation/EngineContext.h"
#include "foundation/Log.h"

namespace wf
{

ApplicationBase::ApplicationBase()
    : m_flags(0), m_applicationName("Application"), m_screenWidth(800), m_screenHeight(600),
      m_desktopWidth(0), m_desktopHeight(0), m_xScale(1), m_yScale(1)
{
}

ApplicationBase::~ApplicationBase()
{
    // A start-up that never ran still leaves its lines.
    WriteHeldLogLines();
    // The renderer logs its own end when this was its last reference.
    m_renderer = nullptr;
    LOG(2) << "Application: " << m_applicationName << " exiting.";
}

void ApplicationBase::HoldLogLine(int level, const ph::string& text)
{
    m_heldLogLines.emplace_back(level, text);
}

void ApplicationBase::WriteHeldLogLines()
{
    std::vector<std::pair<int, ph::string>> lines;
    lines.swap(m_heldLogLines);
    for (const auto& line : lines)
        LOG(line.first) << line.second;
}

bool ApplicationBase::QueryExit()
{
    return true;
}

void ApplicationBase::UpdateWindowTitle()
{
    if (ENG* eng = EngineContext::engineInstance)
        eng->System_SetStateString(ENG_TITLE, GetTitle().c_str());
}

void ApplicationBase::SetScale(float x, float y)
{
    m_xScale = x;
    m_yScale = y;
    m_flags |= kScaled;
}

} // namespace wf
