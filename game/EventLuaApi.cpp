#include "foundation/LuaApi.h"
#include "game/Event.h"
#include "game/EventDispatcher.h"
#include "game/ScriptRegistrations.h"
#include "game/Task.h"

namespace
{

int GetPhaseNumber(const Event& event)
{
    return static_cast<int>(event.GetPhase());
}

// A task is a dispatcher that scripts may derive from: it goes to the scripts as
// its script object when it has one. Pushed as a plain dispatcher, the binding
// library would read the script reference of an engine-made task, which it does
// not have.
luabind::object OriginObject(const Event& event, lua_State* L)
{
    EventDispatcher* origin = event.GetOrigin();
    if (Task* task = dynamic_cast<Task*>(origin))
        return luabind::object(L, task);
    return luabind::object(L, origin);
}

} // namespace

void RegisterEventLuaApi(lua_State* L)
{
    using namespace luabind;
    module(L)[class_<Event, bases<ph::RefCounter>, ph::Pointer<ph::RefCounter>>("Event")
                  .def(constructor<const ph::string&>())
                  .def("Stop", &Event::Stop)
                  .def("GetOrigin", &OriginObject)
                  .def("GetPhase", &GetPhaseNumber)
                  .def("GetType", &Event::GetType)
                  .def("IsStopped", &Event::IsStopped)
                  .property("type", &Event::GetType)
                  .property("origin", &OriginObject)
                  .property("phase", &GetPhaseNumber)
                  .property("stopped", &Event::IsStopped)];
}
