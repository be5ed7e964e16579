#include "foundation/LuaApi.h"
#include "framework/scene/Object.h"
#include "game/ScreenStack.h"
#include "game/ScriptRegistrations.h"
#include "game/ScriptedScreen.h"

namespace
{

// Script "Push" always pauses the covered screen. The stack itself takes over
// a script-made screen's life (see ScriptedScreen::OnHeldByStack), so the
// argument needs no adoption policy of the binding library, whose own would
// release again on a second push of the same screen.
void PushCovering(ScreenStack& stack, Screen* screen)
{
    stack.Push(screen, true);
}

} // namespace

void RegisterScreenStackLuaApi(lua_State* L)
{
    using namespace luabind;
    module(L)[class_<ScreenStack, ph::RefCounter>("ScreenStack")
                  .def("Top", &ScreenStack::Top)
                  .def("Pop", &ScreenStack::Pop)
                  .def("Push", &PushCovering)
                  .def("Clear", &ScreenStack::Clear)
                  .def("GetRoot", &ScreenStack::GetRoot)];
}
