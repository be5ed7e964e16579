/*
 * Drives tasks from Lua and from C++ to pin down completion order, error passing and who keeps a
 * task alive. The fixture defines a script class that overrides the task hooks and writes what it
 * sees to a trace, which tests read back as one string. Tasks added to a parent are held by that
 * parent, so several tests drop the script's value, the parent or the whole script state and check
 * what remains usable. Failures inside scripts are followed through the fixture's log.
 */
#include "foundation/AutoreleasePool.h"
#include "foundation/EngineContext.h"
#include "foundation/LuaApi.h"
#include "framework/script/InvocationScript.h"
#include "framework/script/ScriptHost.h"
#include "game/Event.h"
#include "game/EventDispatcher.h"
#include "game/ScriptRegistrations.h"
#include "game/Task.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

// Lua's own headers do not declare C linkage, so C++ code has to wrap them; otherwise calls would
// look for mangled names at link time.
extern "C"
{
#include <lauxlib.h>
}

#include <string>

namespace
{

class TaskLuaApiTest : public testing_support::ScriptFixture
{
protected:
    void SetUp() override
    {
        Open({RegisterObjectLuaApi});
        using namespace luabind;
        // Scripts call Release on their tasks and events, so this class must exist before those
        // are registered. It is added only when the global is absent, to avoid registering it
        // twice in one state.
        if (!globals(L)["RefCounter"])
            module(L)[class_<ph::RefCounter>("RefCounter").def("Release", &ph::RefCounter::Release)];
        RegisterEventDispatcherLuaApi(L);
        RegisterEventLuaApi(L);
        // The traced text includes the completion flag as it stands when a hook or action runs,
        // which is how the tests tell "before" from "after". The class passes OnSubtaskChanges on
        // to Task so that the built-in rule, completing a parent once its subtasks are done, still
        // applies.
        RegisterTaskLuaApi(L);
        // A script task class of the kind levels write: it records its hooks
        // and completes by its own rule when asked to.
        ASSERT_TRUE(
            host->DoString("trace = {}\n"
                           "function note(text) trace[#trace + 1] = text end\n"
                           "function seen() return table.concat(trace, ' ') end\n"
                           "class 'Goal' (Task)\n"
                           "function Goal:__init(name) Task.__init(self, name); self.label = name end\n"
                           "function Goal:OnComplete() note(self.label .. '.complete:'\n"
                           "  .. tostring(self:IsComplete())) end\n"
                           "function Goal:OnSubtaskChanges() note(self.label .. '.changes')\n"
                           "  Task.OnSubtaskChanges(self) end\n"
                           "function Finished(task) note(task:GetName() .. '.action:'\n"
                           "  .. tostring(task:IsComplete())) end\n"));
    }
};

// Script-made tasks keep a creation reference that no engine call takes over
// here; the scripts drop it with "Release", as a level script would.

TEST_F(TaskLuaApiTest, ScriptTasksCompleteThroughTheirHooksInOrder)
{
    // Completing the first subtask leaves the parent open, and clearing the trace then drops its
    // entries. The second is completed through the property and then again by the method, which
    // must add nothing.
    ASSERT_TRUE(Run("p = Goal('P'); p:Release(); a = Goal('A'); a:Release(); b = Goal('B'); b:Release()\n"
                    "p:AddSubtask(a); p:AddSubtask(b)\n"
                    "for _, t in ipairs({p, a, b}) do t:SetOnCompleteAction('Finished') end\n"
                    "a:SetComplete(true); trace = {}\n"
                    "b.complete = true\n"
                    "b:SetComplete(true)"));
    // The action runs while the task still reads as incomplete. Then the flag is set and the
    // parent is told, which completes the parent in full, and only after that does the subtask's
    // own OnComplete run. So the parent's hook comes before the child's.
    EXPECT_EQ(Text("seen()"), "B.action:false P.changes P.action:false P.complete:true B.complete:true");
    EXPECT_EQ(Text("p.complete and p:IsTotalComplete()"), "true");
    EXPECT_EQ(Text("b:GetParentTask() == p and p:GetSubtaskByName('B') == b"), "true");
    EXPECT_TRUE(log.ErrorLines().empty());
}

TEST_F(TaskLuaApiTest, AnAdoptedScriptTaskKeepsItsScriptSide)
{
    ph::Pointer<Task> root(new Task("root"), ph::Adopt);
    luabind::globals(L)["root"] = root.get();
    // The script lets go of its value; the tree holds the task, which keeps
    // its script object (fields and overridden hooks). Adding it again and
    // moving it adopt nothing more.
    ASSERT_TRUE(Run("local g = Goal('G'); g:Release(); g.extra = 'kept'\n"
                    "root:AddSubtask(g); root:AddSubtask(g)\n"
                    "other = Task('other'); other:Release(); other:AddSubtask(g); root:AddSubtask(g)\n"
                    "g = nil; collectgarbage('collect'); collectgarbage('collect')"));
    Task* goal = root->GetSubtaskByIndex(0);
    ASSERT_NE(goal, nullptr);
    // The one reference is the tree's. Adding the task twice, or moving it to another parent and
    // back, must not leave extra references, or the task would outlive its tree.
    EXPECT_EQ(goal->GetRefCount(), 1);
    // The local is a new lookup, yet it finds the field set on the earlier value and runs the
    // overridden hook, so the script object stayed tied to the task.
    ASSERT_TRUE(Run("local g = root:GetSubtaskByIndex(0)\n"
                    "extra = g.extra; g:SetComplete(true)"));
    EXPECT_EQ(Text("extra"), "kept");
    EXPECT_EQ(Text("seen()"), "G.complete:true");
    EXPECT_TRUE(root->IsComplete());
    EXPECT_TRUE(host->DoString("other = nil"));
    // Dropping the tree before the collection makes the collector meet script objects whose task
    // is already gone; that must raise no error.
    root = nullptr;
    EXPECT_TRUE(host->DoString("collectgarbage('collect')"));
    EXPECT_TRUE(log.ErrorLines().empty());
}

TEST_F(TaskLuaApiTest, ATaskHeldPastTheScriptStateGoesQuietly)
{
    ph::Pointer<Task> root(new Task("root"), ph::Adopt);
    luabind::globals(L)["root"] = root.get();
    ASSERT_TRUE(Run("local g = Goal('G'); g:Release(); root:AddSubtask(g)\n"
                    "g = nil; collectgarbage('collect')"));
    Task* goal = root->GetSubtaskByIndex(0);
    ASSERT_NE(goal, nullptr);
    // The state closes first, as at exit; the tree still holds the task.
    host->Close();
    // With the state closed no script hook can run, but the flag and the parent's completion are
    // handled in C++ and still work. The script state must not be used from here on.
    goal->SetComplete(true);
    EXPECT_TRUE(goal->IsComplete());
    EXPECT_TRUE(root->IsComplete());
    // Its end gives nothing back to the closed state.
    root = nullptr;
    EXPECT_TRUE(log.ErrorLines().empty()) << log.Text();
}

TEST_F(TaskLuaApiTest, AScriptValueOfATaskItsParentTookWithItIsAnErrorNotACrash)
{
    // The parent took the subtask over; when the parent goes, the subtask goes
    // with it while the script still holds its value.
    ASSERT_TRUE(Run("p = Task('P'); p:Release(); g = Goal('G'); g:Release(); g.extra = 'kept'\n"
                    "p:AddSubtask(g); p = nil; collectgarbage('collect'); collectgarbage('collect')\n"
                    "q = Task('Q'); q:Release()"));
    // The stale value is tried as the receiver of a plain getter, as the receiver of a call that
    // would run hooks, and as an argument. Each must fail as a script error with one log line.
    for (const char* use : {"g:GetName()", "g:SetComplete(true)", "q:AddSubtask(g)"})
        EXPECT_FALSE(Run(use)) << use;
    EXPECT_EQ(log.ErrorLines().size(), 3u) << log.Text();
    // Fields live in the Lua object and not in the task, so they stay readable after the task is
    // destroyed.
    EXPECT_EQ(Text("g.extra"), "kept");
    // The refused call must not leave a half-added subtask behind.
    EXPECT_EQ(Text("q:GetSubtasksNumber()"), "0");
    EXPECT_TRUE(Run("g = nil; q = nil; collectgarbage('collect')"));
}

TEST_F(TaskLuaApiTest, EngineTasksReachScriptsAsPlainReferences)
{
    ph::Pointer<Task> root(new Task("root"), ph::Adopt);
    // The temporary pointer gives up its reference at the end of this statement; from then on the
    // parent's reference alone keeps the subtask.
    root->AddSubtask(ph::Pointer<Task>(new Task("engine"), ph::Adopt).get());
    luabind::globals(L)["root"] = root.get();
    // This task has no script class, so no hook adds to the trace, but a global function can still
    // be its action. Setting the property starts the same completion as the method does.
    ASSERT_TRUE(Run("local t = root:GetSubtaskByIndex(0)\n"
                    "name = t:GetName(); up = t:GetParentTask():GetName()\n"
                    "t:SetOnCompleteAction('Finished'); t.complete = true"));
    EXPECT_EQ(Text("name .. ' ' .. up .. ' ' .. seen()"), "engine root engine.action:false");
    EXPECT_TRUE(root->IsComplete());
    // Index 1 is just past the single subtask. The expression with two divisions is infinity minus
    // infinity, which is not a number, so the index must be checked before it becomes an integer.
    for (const char* lookup :
         {"root:GetSubtaskByIndex(1)", "root:GetSubtaskByIndex(-1)",
          "root:GetSubtaskByIndex(0.5 / 0 - 0.5 / 0)", "root:GetSubtaskByName('x')", "root:GetParentTask()"})
    {
        SCOPED_TRACE(lookup);
        EXPECT_EQ(Text(lookup), "nil");
    }
    EXPECT_EQ(Text("root:GetSubtasksNumber()"), "1");
}

TEST_F(TaskLuaApiTest, TasksDispatchEventsToTheirListeners)
{
    ASSERT_TRUE(Run("listener = {}\n"
                    "function listener:heard(e) note(e:GetType() .. '@' .. e:GetOrigin():GetName()) end\n"
                    "g = Goal('G'); g:Release()"));
    // The script's global keeps the task alive; this pointer only borrows it.
    Task* goal = luabind::object_cast<Task*>(luabind::globals(L)["g"]);
    // Binds a method name to a Lua table: on dispatch the table is passed as self and the event as
    // the argument.
    ph::Pointer<EventListener> listener(
        new wf::ScriptNamedInvocationTargetArg<Event*>("heard", luabind::globals(L)["listener"]), ph::Adopt);
    goal->addEventListener("Task.Done", listener.get());
    // The script reaches the dispatcher part of its task; the engine reaches it
    // the same way.
    ASSERT_TRUE(Run("local e = Event('Task.Done'); e:Release(); g:dispatchEvent(e)"));
    ph::Pointer<Event> event(new Event("Task.Done"), ph::Adopt);
    EXPECT_TRUE(goal->dispatchEvent(event.get()));
    // The origin is kept as the dispatcher part of the task, so the task pointer is converted to
    // that base before comparing.
    EXPECT_EQ(event->GetOrigin(), static_cast<EventDispatcher*>(goal));
    // One entry from the script's dispatch and one from the engine's, both naming the task as
    // origin.
    EXPECT_EQ(Text("seen()"), "Task.Done@G Task.Done@G");
}

TEST_F(TaskLuaApiTest, OnCompleteActionForms)
{
    // Only the first action is set before completion. The other three are set on a finished task
    // and so run at once, without another SetComplete.
    ASSERT_TRUE(Run("t = Task('T'); t:Release()\n"
                    "keeper = {}\n"
                    "function keeper:done(task) note('method:' .. task:GetName() .. ':' .. tostring(self == "
                    "keeper)) end\n"
                    "t:SetOnCompleteAction('done', keeper)\n"
                    "t:SetComplete(true)\n"
                    "t:SetOnCompleteAction('NoSuchGlobal')\n"
                    "t:SetOnCompleteAction('missing', keeper)\n"
                    "t:SetOnCompleteAction('Finished')\n"));
    // The method form receives the table as self. "Finished" reads true here because the task was
    // complete before the action was set, whereas an action that runs during completion reads
    // false.
    EXPECT_EQ(Text("seen()"), "method:T:true T.action:true");
    // The failing global is logged by name; the method form drops its error.
    EXPECT_EQ(log.CountLinesWith("script call function NoSuchGlobal runtime error"), 1u);
}

TEST_F(TaskLuaApiTest, HookErrorsRiseToTheCallingScript)
{
    // Level 0 stops Lua from adding a position to the message, so the text can be compared
    // exactly. The second error is a table, which shows whether the error value itself is carried
    // through or only its text.
    ASSERT_TRUE(Run("class 'Broken' (Task)\n"
                    "function Broken:__init(name) Task.__init(self, name) end\n"
                    "function Broken:OnComplete() error('hook failed', 0) end\n"
                    "b = Broken('B'); b:Release()\n"
                    "ok, message = pcall(function() b:SetComplete(true) end)\n"
                    "after = b:IsComplete()\n"
                    "raised = {}\n"
                    "function Broken:OnSubtaskChanges() error(raised) end\n"
                    "sub = Task('sub'); sub:Release()\n"
                    "okTable, tableError = pcall(function() b:AddSubtask(sub) end)"));
    EXPECT_EQ(Text("ok"), "false");
    EXPECT_EQ(Text("message"), "hook failed") << "the hook's own error, nothing wrapped around it";
    // The flag was set before the hook failed and is not taken back.
    EXPECT_EQ(Text("after"), "true");
    EXPECT_GE(log.CountLinesWith("hook failed"), 1u);
    EXPECT_EQ(Text("okTable"), "false");
    // rawequal compares identity: the caller receives the very table that was raised, not a copy
    // or a string. It also shows that adding a subtask calls OnSubtaskChanges.
    EXPECT_EQ(Text("rawequal(tableError, raised)"), "true");

    // With no script running, the error is logged and the completion goes on.
    Task* broken = luabind::object_cast<Task*>(luabind::globals(L)["b"]);
    // The task is already complete, so it must be reopened first; otherwise the next call would
    // change nothing and the hook would not run.
    broken->SetComplete(false);
    broken->SetComplete(true);
    EXPECT_TRUE(broken->IsComplete());
    // Called from C++, the failure has no script to rise to, so it ends up in the log and
    // SetComplete returns normally.
    EXPECT_EQ(log.CountLinesWith("task {B}: OnComplete failed, the completion goes on"), 1u);
}

TEST_F(TaskLuaApiTest, ScriptCyclesAreRefused)
{
    // Only the first link is accepted. The second would put the parent below its own child and the
    // third would put a task below itself, which gives the two refusals in the log.
    ASSERT_TRUE(Run("a = Task('a'); a:Release(); b = Task('b'); b:Release()\n"
                    "a:AddSubtask(b); b:AddSubtask(a); a:AddSubtask(a)\n"
                    "count = b:GetSubtasksNumber() + a:GetSubtasksNumber()\n"
                    "b:SetComplete(true)"));
    EXPECT_EQ(Text("count"), "1");
    // Completing the child completes the parent through the one valid link, without looping.
    EXPECT_EQ(Text("a.complete"), "true");
    EXPECT_EQ(log.CountLinesWith("refused: the task would be below itself"), 2u);
}

TEST_F(TaskLuaApiTest, AnEngineTaskIsTheOriginOfItsEvents)
{
    ph::Pointer<Task> engineTask(new Task("engine"), ph::Adopt);
    // If the origin were nil the listener would note "false" instead of raising an error, so the
    // failure would show in the trace.
    ASSERT_TRUE(Run("listener = {}\n"
                    "function listener:heard(e) local o = e:GetOrigin()\n"
                    "  note(tostring(o ~= nil and o:GetName())) end"));
    ph::Pointer<EventListener> listener(
        new wf::ScriptNamedInvocationTargetArg<Event*>("heard", luabind::globals(L)["listener"]), ph::Adopt);
    // The task is never given to the script directly; its listener gets to know it only through
    // the event's origin.
    engineTask->addEventListener("Task.Done", listener.get());
    ph::Pointer<Event> event(new Event("Task.Done"), ph::Adopt);
    EXPECT_TRUE(engineTask->dispatchEvent(event.get()));
    EXPECT_EQ(Text("seen()"), "engine");
}

} // namespace
