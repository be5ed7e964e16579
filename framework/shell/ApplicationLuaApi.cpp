#include "framework/shell/ApplicationLuaApi.h"

#include "foundation/LuaApi.h"
#include "framework/script/ScriptHost.h"
#include "framework/shell/Application.h"

namespace
{

bool DoFile(const ph::string& name)
{
    return wf::ScriptHost::Instance()->DoFile(name);
}

float GetMousePosX()
{
    return wf::Application::GetMousePosition().x;
}

float GetMousePosY()
{
    return wf::Application::GetMousePosition().y;
}

wf::Application* GetApplication()
{
    return wf::Application::GetApplication();
}

// The shell's own operations, reached through the application so that the
// binding needs no class of the shell; the calls stay virtual.
int GetScreenWidth(wf::Application& app)
{
    return app.GetScreenWidth();
}

int GetScreenHeight(wf::Application& app)
{
    return app.GetScreenHeight();
}

void SetAsScreensaver(wf::Application& app, bool on)
{
    app.setAsScreensaver(on);
}

void SetWallpaper(wf::Application& app, const ph::string& relPath)
{
    app.setWallpaper(relPath);
}

void RunProcess(wf::Application& app, const ph::string& exeRelPath, const ph::string& commandLine)
{
    app.runProcess(exeRelPath, commandLine);
}

bool SaveToDesktop(wf::Application& app, const ph::string& relPath, bool failIfExists)
{
    return app.saveToDesktop(relPath, failIfExists);
}

bool SaveToDocuments(wf::Application& app, const ph::string& relPath, bool failIfExists)
{
    return app.saveToDocuments(relPath, failIfExists);
}

ph::string GetSavePathToDocuments(wf::Application& app, const ph::string& relPath)
{
    return app.getSavePathToDocuments(relPath);
}

} // namespace

void RegisterApplicationLuaApi(lua_State* L)
{
    using namespace luabind;
    using wf::Application;
    module(L)[def("DoFile", &DoFile), def("GetMousePosY", &GetMousePosY), def("GetMousePosX", &GetMousePosX),
              class_<Application, wf::CompositeObject>("Application")
                  .def("PerformExit", &Application::PerformExit)
                  .def("IsFullScreen", &Application::IsFullScreen)
                  .def("SetFullScreen", &Application::SetFullScreen)
                  .def("DropTextureCache", &Application::DropTextureCache)
                  .def("Minimize", &Application::Minimize)
                  .def("GetScreenWidth", &GetScreenWidth)
                  .def("GetScreenHeight", &GetScreenHeight)
                  .def("setAsScreensaver", &SetAsScreensaver)
                  .def("setWallpaper", &SetWallpaper)
                  .def("runProcess", &RunProcess)
                  .def("saveToDesktop", &SaveToDesktop)
                  .def("saveToDocuments", &SaveToDocuments)
                  .def("getSavePathToDocuments", &GetSavePathToDocuments)
                  .def("autohideCursor", &Application::autohideCursor),
              def("GetApplication", &GetApplication)];
}
