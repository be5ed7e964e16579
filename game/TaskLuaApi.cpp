#include "foundation/LuaApi.h"
#include "framework/script/InvocationScript.h"
#include "game/EventDispatcher.h"
#include "game/ScriptRegistrations.h"
#include "game/Task.h"

namespace
{

// The registered defaults of the hooks: what runs when the script class does
// not define the method (and what a script's call of the base method runs).
// They must not be the hooks themselves, which would look the script method
// up again and never end.
void DefaultNothing(Task&) {}

void DefaultOnSubtaskChanges(Task& task)
{
    task.UpdateFromSubtasks();
}

// Script indices are numbers: a negative, fractional beyond the list, or
// not-a-number index finds nothing rather than wrapping into the unsigned range.
Task* SubtaskByScriptIndex(const Task& task, double index)
{
    if (!(index >= 0 && index < static_cast<double>(task.GetSubtasksNumber())))
        return nullptr;
    return task.GetSubtaskByIndex(static_cast<unsigned>(index));
}

} // namespace

// "AddSubtask" adopts its argument through the task itself (Task::OnHeldByEngine),
// not through the binding library's adoption, which would give up the script
// value's reference again each time the same task is added or moved.
void RegisterTaskLuaApi(lua_State* L)
{
    using namespace luabind;
    // The state is watched from here, before any script task exists, so that a
    // task collected while the state closes still finds it open (finalisers
    // run newest first) and lets go of its script object normally.
    wf::ScriptValue watch(luabind::object(L, true));
    typedef void (Task::*ByName)(const ph::string&);
    typedef void (Task::*ByMethod)(const ph::string&, const luabind::object&);
    module(L)[class_<Task, bases<EventDispatcher, ph::RefCounter>, ph::Pointer<ph::RefCounter>>("Task")
                  .def(constructor<const ph::string&>())
                  .def("GetName", &Task::GetName)
                  .def("SetName", &Task::SetName)
                  .def("SetComplete", &Task::SetComplete)
                  .def("IsComplete", &Task::IsComplete)
                  .property("complete", &Task::IsComplete, &Task::SetComplete)
                  .def("IsSubtasksComplete", &Task::IsSubtasksComplete)
                  .def("IsTotalComplete", &Task::IsTotalComplete)
                  .def("OnComplete", &DefaultNothing, &DefaultNothing)
                  .def("OnSubtaskChanges", &DefaultOnSubtaskChanges, &DefaultOnSubtaskChanges)
                  .def("Evaluate", &DefaultNothing, &DefaultNothing)
                  .def("GetParentTask", &Task::GetParentTask)
                  .def("AddSubtask", &Task::AddSubtask)
                  .def("GetSubtasksNumber", &Task::GetSubtasksNumber)
                  .def("GetSubtaskByIndex", &SubtaskByScriptIndex)
                  .def("GetSubtaskByName", &Task::GetSubtaskByName)
                  .def("SetOnCompleteAction", static_cast<ByName>(&Task::SetOnCompleteAction))
                  .def("SetOnCompleteAction", static_cast<ByMethod>(&Task::SetOnCompleteAction))];
}
