#include "foundation/LuaApi.h"
#include "game/Event.h"
#include "game/EventDispatcher.h"
#include "game/ScriptRegistrations.h"

namespace
{

int GetPhaseNumber(const Event& event)
{
    return static_cast<int>(event.GetPhase());
}

} // namespace

void RegisterEventLuaApi(lua_State* L)
{
    using namespace luabind;
    module(L)[class_<Event, bases<ph::RefCounter>, ph::Pointer<ph::RefCounter>>("Event")
                  .def(constructor<const ph::string&>())
                  .def("Stop", &Event::Stop)
                  .def("GetOrigin", &Event::GetOrigin)
                  .def("GetPhase", &GetPhaseNumber)
                  .def("GetType", &Event::GetType)
                  .def("IsStopped", &Event::IsStopped)
                  .property("type", &Event::GetType)
                  .property("origin", &Event::GetOrigin)
                  .property("phase", &GetPhaseNumber)
                  .property("stopped", &Event::IsStopped)];
}
