#include "foundation/LuaApi.h"
#include "framework/ui/GUIControlLuaApi.h"
#include "framework/ui/ProgressBar.h"

namespace
{

// The creation reference goes to the current pool: the script attaches the
// bar before the pool ends.
wf::ProgressBar* CreateProgressBar()
{
    return ph::AutoreleaseNew(new wf::ProgressBar());
}

void SetBackgroundTexture(wf::ProgressBar* bar, const ph::string& textureName)
{
    bar->SetBackgroundTexture(textureName);
}

void SetProgressTexture(wf::ProgressBar* bar, const ph::string& textureName)
{
    bar->SetProgressTexture(textureName);
}

} // namespace

void RegisterProgressBarLuaApi(lua_State* L)
{
    using namespace luabind;
    using wf::ProgressBar;
    module(
        L)[class_<ProgressBar, wf::GUIControl>("ProgressBar")
               .def("GetValue", &ProgressBar::GetValue)
               .def("SetValue", &ProgressBar::SetValue)
               .property("value", &ProgressBar::GetValue, &ProgressBar::SetValue)
               .def("GetProgress", &ProgressBar::GetProgress)
               .def("SetProgress", &ProgressBar::SetProgress)
               .property("progress", &ProgressBar::GetProgress, &ProgressBar::SetProgress)
               .def("GetVerticalMargin", &ProgressBar::GetVerticalMargin)
               .def("SetVerticalMargin", &ProgressBar::SetVerticalMargin)
               .property("verticalMargin", &ProgressBar::GetVerticalMargin, &ProgressBar::SetVerticalMargin)
               .def("GetHorizontalMargin", &ProgressBar::GetHorizontalMargin)
               .def("SetHorizontalMargin", &ProgressBar::SetHorizontalMargin)
               .property("horizontalMargin", &ProgressBar::GetHorizontalMargin,
                         &ProgressBar::SetHorizontalMargin)
               .def("SetBackgroundTexture", &SetBackgroundTexture)
               .def("SetProgressTexture", &SetProgressTexture),
           def("CreateProgressBar", &CreateProgressBar)];
}
