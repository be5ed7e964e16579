#include "foundation/LuaApi.h"
#include "framework/scene/SpriteElement.h"
#include "game/ScreenStack.h"
#include "game/ScriptRegistrations.h"
#include "game/ScriptedScreen.h"
#include "render/Animation.h"

namespace
{

// The registered defaults of the hooks: what runs when the script class does
// not define the method. They are plain functions, never the virtual hooks,
// which would call back into the script for the same method.
void DefaultOnUpdate(ScriptedScreen&, float) {}
bool DefaultMouse(ScriptedScreen&, float, float)
{
    return false;
}
bool DefaultKey(ScriptedScreen&, int)
{
    return false;
}
bool DefaultTrue(ScriptedScreen&)
{
    return true;
}
void DefaultFadeIn(ScriptedScreen& screen)
{
    screen.Screen::FadeIn();
}
void DefaultFadeOut(ScriptedScreen& screen)
{
    screen.Screen::FadeOut();
}

// Scripts pass numbers as doubles: one beyond the float range becomes an
// infinity rather than an undefined conversion.
wf::SpriteElement* CreateObjectFromScript(Screen& screen, const ph::string& name, pr::Animation* animation,
                                          double x, double y, int z, double angle, double scaleX,
                                          double scaleY)
{
    return screen.CreateObject(name, animation, ph::LuaNumberToFloat(x), ph::LuaNumberToFloat(y), z,
                               ph::LuaNumberToFloat(angle), ph::LuaNumberToFloat(scaleX),
                               ph::LuaNumberToFloat(scaleY));
}

} // namespace

void RegisterScreenLuaApi(lua_State* L)
{
    using namespace luabind;
    module(L)[class_<Screen, wf::Element>("BaseScreen")];
    module(L)[class_<ScriptedScreen, Screen, ph::Pointer<ph::RefCounter>>("Screen")
                  .def(constructor<const ph::string&>())
                  .def("CreateObject", &CreateObjectFromScript)
                  .def("GetElementByName", &Screen::GetElementByName)
                  .def("FindFirstElementByString", &Screen::FindFirstElementByString)
                  .def("onUpdate", &DefaultOnUpdate)
                  .def("onLeftMouseDown", &DefaultMouse)
                  .def("onLeftMouseUp", &DefaultMouse)
                  .def("onRightMouseDown", &DefaultMouse)
                  .def("onRightMouseUp", &DefaultMouse)
                  .def("onKeyDown", &DefaultKey)
                  .def("onKeyUp", &DefaultKey)
                  .def("Load", &DefaultTrue)
                  .def("Unload", &Screen::Unload)
                  .def("Leave", &Screen::Leave)
                  .def("Enter", &Screen::Enter)
                  .def("onLeave", &DefaultTrue)
                  .def("onEnter", &DefaultTrue)
                  .def("FadeIn", &DefaultFadeIn)
                  .def("FadeOut", &DefaultFadeOut)
                  .def("GetScreenStack", &Screen::GetScreenStack)
                  .def("SetScreenStack", &Screen::SetScreenStack),
              def("CreateScreen", &CreateScreen)];
}
