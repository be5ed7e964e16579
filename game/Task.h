#pragma once
// A goal of a level, arranged in a tree. A task completes when a script says
// so or, by its default rule, when all of its subtasks are complete; completion
// runs the on-complete action and the hooks and climbs the tree. Scripts derive
// their own task classes from "Task" and override its hooks; listeners can be
// attached to a task as to any dispatcher.
//
// Errors in hooks: a hook reached from a script's call into the engine (a
// "SetComplete", an "AddSubtask") raises its error in that script. A hook
// reached with no script running has no script to raise to: the error is
// logged and the completion goes on.
#include "foundation/Pointer.h"
#include "foundation/RefCounter.h"
#include "foundation/String.h"
#include "framework/script/Invocation.h"
#include "framework/script/ScriptTakeover.h"
#include "game/EventDispatcher.h"

#include <luabind/object.hpp>

#include <vector>

class Task : public ph::RefCounter, public wf::ScriptTakeover, public EventDispatcher
{
public:
    typedef wf::InvocationArg<Task*> CompleteAction;

    explicit Task(const ph::string& name);
    // Subtasks that outlive the task are left without a parent.
    ~Task() override;

    // Hooks: each calls the script method of its name on the task's script
    // object (the script's own, or the registered default), or runs the
    // default when the task has no script object.
    virtual void Evaluate();
    virtual void OnSubtaskChanges();
    virtual void OnComplete();

    const ph::string& GetName() const { return m_name; }
    void SetName(const ph::string& name) { m_name = name; }

    bool IsComplete() const { return m_complete; }
    // True: the action (the flag still clear), the flag, the parent's
    // OnSubtaskChanges, then the task's own OnComplete. False: the flag is
    // cleared, nobody is told. A completion asked for while the task is
    // already completing is refused, so that an action or hook cannot run it
    // again without end.
    void SetComplete(bool value);
    // Whether every direct subtask is complete (true without subtasks).
    bool IsSubtasksComplete() const;
    bool IsTotalComplete() const { return m_complete && IsSubtasksComplete(); }

    // The default completion rule: complete exactly when all subtasks are.
    void UpdateFromSubtasks();

    Task* GetParentTask() const { return m_parent; }
    // Takes the task into the subtask list (moving it from another parent,
    // which is not told), then runs OnSubtaskChanges. A null task, one already
    // here, this task itself and any of its ancestors are refused.
    void AddSubtask(Task* task);
    void RemoveSubtask(Task* task);
    int GetSubtasksNumber() const { return static_cast<int>(m_subtasks.size()); }
    Task* GetSubtaskByIndex(unsigned index) const;
    Task* GetSubtaskByName(const ph::string& name) const;

    // _G[function](task), failures logged as calls by name.
    void SetOnCompleteAction(const ph::string& function);
    // object[method](object, task) while the object is a script value.
    void SetOnCompleteAction(const ph::string& method, const luabind::object& object);
    // Stores the action (retained); a complete task runs it at once.
    void SetOnCompleteAction(CompleteAction* action);

    // An engine holder has taken its own reference to the task (the subtask
    // list, a game screen): a script-made task's script value gives up its
    // counted reference, and the task holds its script object instead, so
    // that the script's fields live as long as the engine keeps the task.
    void OnHeldByEngine();

private:
    // Calls the script hook `name`; false when there is no script object.
    bool CallHook(const char* name);
    bool IsAncestorOrSelf(const Task* task) const;

    ph::string m_name;
    bool m_complete;
    std::vector<ph::Pointer<Task>> m_subtasks;
    Task* m_parent;
    ph::Pointer<CompleteAction> m_onComplete;
    bool m_completing;
};

namespace luabind
{
MORVEX_SCRIPT_SIDE_CONVERTER(Task)
} // namespace luabind
