/*
 * Gives Lua scripts the slider as a class derived from the progress bar, so the base must be
 * registered before this runs. No constructor is bound: scripts get sliders from CreateSlider and
 * then set them through methods or the matching properties, which share the same getters and
 * setters.
 */
#include "foundation/LuaApi.h"
#include "framework/ui/GUIControlLuaApi.h"
#include "framework/ui/Slider.h"

namespace
{

wf::Slider* CreateSlider()
{
    return ph::AutoreleaseNew(new wf::Slider());
}

void SetKnobTextureByName(wf::Slider* slider, const ph::string& textureName)
{
    // SetKnobTexture is overloaded in C++; this wrapper and the next give the binding one plain
    // signature each, and the script's argument type picks between them.
    slider->SetKnobTexture(textureName);
}

void SetKnobAnimation(wf::Slider* slider, pr::Animation* animation)
{
    slider->SetKnobTexture(animation);
}

} // namespace

void RegisterSliderLuaApi(lua_State* L)
{
    using namespace luabind;
    using wf::Slider;
    // SetBackgroundTexture binds the slider's own slot, which is not drawn, and hides the bar's
    // method of that name.
    module(L)[class_<Slider, wf::ProgressBar>("Slider")
                  .def("GetKnobSize", &Slider::GetKnobSize)
                  .def("SetKnobSize", &Slider::SetKnobSize)
                  .property("knobSize", &Slider::GetKnobSize, &Slider::SetKnobSize)
                  .def("IsContinuous", &Slider::IsContinuous)
                  .def("SetContinuous", &Slider::SetContinuous)
                  .property("continuous", &Slider::IsContinuous, &Slider::SetContinuous)
                  .def("IsHorizontal", &Slider::IsHorizontal)
                  .def("SetHorizontal", &Slider::SetHorizontal)
                  .property("horizontal", &Slider::IsHorizontal, &Slider::SetHorizontal)
                  .def("SetBackgroundTexture", &Slider::SetBackgroundTexture)
                  .def("GetKnobTexture", &Slider::GetKnobTexture)
                  .def("SetKnobTexture", &SetKnobTextureByName)
                  .def("SetKnobTexture", &SetKnobAnimation),
              def("CreateSlider", &CreateSlider)];
}
