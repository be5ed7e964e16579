/*
 * Keeps a tree of tasks in which finishing the last open subtask can finish the parent, and so on
 * upwards. A parent retains its subtasks, while the link back up is a plain pointer that is
 * cleared when the two part. SetComplete drives the flow: it runs the action, sets the flag, tells
 * the parent and then calls the completion hook. Hooks run on the task's script object; without
 * one, a change among the subtasks falls back to UpdateFromSubtasks.
 */
#include "game/Task.h"

#include "foundation/Log.h"
#include "framework/script/InvocationScript.h"
#include "framework/script/ScriptHost.h"
#include "framework/script/ScriptTakeover.h"

#include <luabind/detail/object_rep.hpp>

#include <algorithm>
#include <exception>

extern "C"
{
#include <lua.h>
}

namespace
{

// Marks a flag for the length of a scope, whatever way the scope ends.
class FlagScope
{
public:
    // The flag must outlive the scope. It ends as false whatever it was before, so two scopes on
    // one flag must not be nested; the test of m_completing in SetComplete prevents that.
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }

private:
    bool& m_flag;
};

} // namespace

Task::Task(const ph::string& name) : m_name(name), m_complete(false), m_parent(nullptr), m_completing(false)
{
}

Task::~Task()
{
    // A subtask retained elsewhere outlives this task, and its link up would then point at freed
    // memory.
    for (const ph::Pointer<Task>& subtask : m_subtasks)
        if (subtask->m_parent == this)
            subtask->m_parent = nullptr;
    m_subtasks.clear();
    m_onComplete = nullptr;
}

// False means only that there is no script object, which lets the caller run its own default. A
// hook that failed with no script running still gives true, so the default does not run as well.
bool Task::CallHook(const char* name)
{
    const luabind::object self = ScriptSelf();
    if (!self.is_valid())
        return false;
    // The message handler has logged the script's own message. A script's
    // call gets the value the hook raised.
    wf::ScriptHost* host = wf::ScriptHost::Instance();
    const bool fromScript = host->IsScriptRunning();
    std::exception_ptr error;
    const int status = host->CallMethodThen(self, name,
                                            [&](lua_State* L, int code)
                                            {
                                                // The error value is read from the top of the Lua
                                                // stack while the callback still has it there. It is
                                                // thrown only after CallMethodThen has returned, so
                                                // the exception does not unwind through that call.
                                                if (code != 0 && fromScript)
                                                    error = std::make_exception_ptr(wf::ScriptError(L, -1));
                                            });
    if (error)
        std::rethrow_exception(error);
    if (status != 0)
        LOG(0) << "task {" << m_name << "}: " << name << " failed, the completion goes on";
    return true;
}

void Task::Evaluate()
{
    CallHook("Evaluate");
}

void Task::OnSubtaskChanges()
{
    if (!CallHook("OnSubtaskChanges"))
        UpdateFromSubtasks();
}

void Task::OnComplete()
{
    CallHook("OnComplete");
}

void Task::SetComplete(bool value)
{
    if (value == m_complete)
        return;
    // Going back to incomplete runs no action or hook and does not tell the parent, so a parent
    // that is already complete stays so.
    if (!value)
    {
        m_complete = false;
        return;
    }
    // The action runs while m_complete is still false, so an action that completes its own task
    // would otherwise call itself without end.
    if (m_completing)
    {
        LOG(1) << "task {" << m_name << "}: completed again while completing; ignored";
        return;
    }
    // The action and the hooks may let go of this task or of its parent.
    const ph::Pointer<Task> keep(this);
    // Declared after keep and so destroyed before it: the flag is cleared while the task is still
    // alive.
    FlagScope completing(m_completing);
    // A reference of its own, because the action may replace m_onComplete while it runs.
    const ph::Pointer<CompleteAction> action = m_onComplete;
    if (action)
        action->Invoke(this);
    // Set before the parent is told, since the parent reads this flag in IsSubtasksComplete. With
    // two subtasks, the first to finish leaves the parent open and the second completes it.
    m_complete = true;
    const ph::Pointer<Task> parent(m_parent);
    if (parent)
        parent->OnSubtaskChanges();
    OnComplete();
}

bool Task::IsSubtasksComplete() const
{
    return std::all_of(m_subtasks.begin(), m_subtasks.end(),
                       [](const ph::Pointer<Task>& subtask) { return subtask->m_complete; });
}

void Task::UpdateFromSubtasks()
{
    // An empty list would pass the test for all complete, and a task without subtasks would be
    // finished by it.
    if (m_subtasks.empty())
        return;
    SetComplete(IsSubtasksComplete());
}

bool Task::IsAncestorOrSelf(const Task* task) const
{
    for (const Task* t = this; t; t = t->m_parent)
        if (t == task)
            return true;
    return false;
}

void Task::AddSubtask(Task* task)
{
    if (!task || task->m_parent == this)
        return;
    // If A holds B, adding A to B is refused. Such a ring would make the walk up the parents
    // endless, and its members would keep each other alive.
    if (IsAncestorOrSelf(task))
    {
        LOG(1) << "task {" << m_name << "}: subtask {" << task->m_name
               << "} refused: the task would be below itself";
        return;
    }
    const ph::Pointer<Task> keep(this);
    // Leaving the former parent's list may drop the last reference to the task, so one is held
    // across the move.
    const ph::Pointer<Task> moved(task);
    if (task->m_parent)
        task->m_parent->RemoveSubtask(task);
    task->m_parent = this;
    m_subtasks.push_back(moved);
    task->OnHeldByEngine();
    // Without a script object, adding an unfinished subtask turns a completed parent back to
    // incomplete.
    OnSubtaskChanges();
}

void Task::RemoveSubtask(Task* task)
{
    auto found = std::find(m_subtasks.begin(), m_subtasks.end(), task);
    if (found == m_subtasks.end())
        return;
    // Cleared before the erase, which may delete the task. OnSubtaskChanges is not called here, so
    // removing the last open subtask does not by itself complete this task.
    task->m_parent = nullptr;
    m_subtasks.erase(found);
}

Task* Task::GetSubtaskByIndex(unsigned index) const
{
    return index < m_subtasks.size() ? m_subtasks[index].get() : nullptr;
}

Task* Task::GetSubtaskByName(const ph::string& name) const
{
    for (const ph::Pointer<Task>& subtask : m_subtasks)
        if (subtask->m_name == name)
            return subtask.get();
    return nullptr;
}

void Task::SetOnCompleteAction(const ph::string& function)
{
    // The temporary pointer lives to the end of the statement, long enough for the overload taking
    // an action to retain it.
    SetOnCompleteAction(
        ph::Pointer<CompleteAction>(new wf::ScriptNamedInvocationArg<Task*>(function), ph::Adopt).get());
}

void Task::SetOnCompleteAction(const ph::string& method, const luabind::object& object)
{
    SetOnCompleteAction(
        ph::Pointer<CompleteAction>(new wf::ScriptNamedInvocationTargetArg<Task*>(method, object), ph::Adopt)
            .get());
}

void Task::SetOnCompleteAction(CompleteAction* action)
{
    const ph::Pointer<CompleteAction> keepAction(action);
    m_onComplete = action;
    // A task that is already complete runs the new action at once, because a further
    // SetComplete(true) returns early and would never reach it.
    if (m_complete && action)
    {
        const ph::Pointer<Task> keep(this);
        action->Invoke(this);
    }
}

void Task::OnHeldByEngine()
{
    TakeOverScriptSide();
}
