// The game application for the scripts: the class "MorvexApp" (base
// "Application"; scripts get the one application by plain pointer and never
// own it) and "GetMorvex".
#include "game/MorvexAppClassLuaApi.h"

#include "foundation/Log.h"
#include "foundation/LuaApi.h"
#include "game/MorvexApp.h"
#include "game/ScreenStack.h"

namespace
{

// Modes travel as their numbers.
int GetCursorDisplayMode(MorvexApp& app)
{
    return static_cast<int>(app.GetCursorDisplayMode());
}

void SetCursorDisplayMode(MorvexApp& app, int mode)
{
    app.SetCursorDisplayMode(static_cast<wf::ECursorDisplayMode>(mode));
}

// A script that shows a message hears of a message screen that fails.
void DisplayMessage(MorvexApp& app, const ph::string& caption, const ph::string& text)
{
    app.DisplayMessageFromScript(caption, text);
}

MorvexApp* GetMorvex()
{
    return MorvexApp::Current();
}

// The binding library cannot derive from a base it does not know.
bool IsApplicationRegistered(lua_State* L)
{
    lua_getglobal(L, "Application");
    const bool registered = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return registered;
}

} // namespace

void RegisterMorvexAppClassLuaApi(lua_State* L)
{
    using namespace luabind;
    module(L)[def("GetMorvex", &GetMorvex)];
    if (!IsApplicationRegistered(L))
    {
        LOG(1) << "MorvexApp is not registered: its base Application is not registered";
        return;
    }
    module(L)[class_<MorvexApp, wf::Application>("MorvexApp")
                  .def("GetMainScreenStack", &MorvexApp::GetMainScreenStack)
                  .def("AddCursor", &MorvexApp::AddCursor)
                  .def("GetCursorByName", &MorvexApp::GetCursorByName)
                  .def("SetDefaultCursor", &MorvexApp::SetDefaultCursor)
                  .def("DisplayMessage", &DisplayMessage)
                  .def("GetCursorDisplayMode", &GetCursorDisplayMode)
                  .def("SetCursorDisplayMode", &SetCursorDisplayMode)
                  .def("SetCursorVisible", &MorvexApp::SetCursorVisible)
                  .def("GetCursorVisible", &MorvexApp::GetCursorVisible)];
}
