/*
 * Pins down the order of a task's completion and the rules of the task tree, using only tasks made
 * in C++. Hooks and actions write to one shared trace, noting whether the task's flag was set at
 * that moment, so a test can compare a whole sequence of calls. A completing task runs its action
 * with the flag clear, sets the flag, tells its parent, and runs its own OnComplete last; a
 * parent's completion is therefore nested inside its child's. Tests empty the trace after set-up
 * steps that would write to it.
 */
#include "game/Task.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/EngineContext.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{

typedef std::vector<std::string> Trace;

// A task made by the engine (no script object), whose hooks write to a trace
// and then run the defaults.
class TracedTask : public Task
{
public:
    TracedTask(const char* name, Trace& trace) : Task(name), m_trace(trace) {}
    void OnSubtaskChanges() override
    {
        // The entry is written before the default runs, because the default may complete this task
        // and add entries of its own.
        m_trace.push_back(GetName() + ".changes");
        Task::OnSubtaskChanges();
    }
    void OnComplete() override
    {
        m_trace.push_back(GetName() + ".complete:" + (IsComplete() ? "set" : "clear"));
        Task::OnComplete();
    }

private:
    // Held by reference, so the trace must outlive the task. The tests keep their tasks as locals,
    // which go before the fixture's trace does.
    Trace& m_trace;
};

// An on-complete action that writes to the trace, then runs an optional step.
class TracedAction : public Task::CompleteAction
{
public:
    TracedAction(Trace& trace, std::function<void(Task*)> then = nullptr) : m_trace(trace), m_then(then) {}
    void Invoke(Task* task) override
    {
        // The entry comes first because the step that follows may drop the task or this action.
        m_trace.push_back(task->GetName() + ".action:" + (task->IsComplete() ? "set" : "clear"));
        if (m_then)
            m_then(task);
    }

private:
    Trace& m_trace;
    std::function<void(Task*)> m_then;
};

class TaskTest : public ::testing::Test
{
protected:
    void SetUp() override { EngineContext::logVerbosity = 4; }
    ph::Pointer<Task> Make(const char* name)
    {
        return ph::Pointer<Task>(new TracedTask(name, trace), ph::Adopt);
    }
    // The temporary pointer drops its reference when the statement ends, so the action then lives
    // only as long as others hold it.
    void GiveAction(Task& task, std::function<void(Task*)> then = nullptr)
    {
        task.SetOnCompleteAction(
            ph::Pointer<Task::CompleteAction>(new TracedAction(trace, then), ph::Adopt).get());
    }

    testing_support::TestLog log;
    ph::AutoreleasePool pool;
    Trace trace;
};

TEST_F(TaskTest, CompletionClimbsTheTreeDepthFirst)
{
    ph::Pointer<Task> root = Make("G"), parent = Make("P"), first = Make("S1"), second = Make("S2");
    root->AddSubtask(parent.get());
    parent->AddSubtask(first.get());
    parent->AddSubtask(second.get());
    for (Task* task : {root.get(), parent.get(), first.get(), second.get()})
        GiveAction(*task);
    first->SetComplete(true);
    EXPECT_FALSE(parent->IsComplete());
    trace.clear();

    second->SetComplete(true);
    // Actions and changes go up from S2 to G, and the OnComplete entries come back down as the
    // nested calls return. S1 does not appear, as it was complete before the trace was emptied.
    const Trace expected = {"S2.action:clear", "P.changes",      "P.action:clear", "G.changes",
                            "G.action:clear",  "G.complete:set", "P.complete:set", "S2.complete:set"};
    EXPECT_EQ(trace, expected);
    EXPECT_TRUE(root->IsTotalComplete());

    // Completing again runs nothing; clearing a subtask tells nobody.
    trace.clear();
    second->SetComplete(true);
    second->SetComplete(false);
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(parent->IsComplete());
    // IsComplete is the task's own flag, which clearing a subtask leaves set. IsTotalComplete
    // looks at the subtasks as well and so turns false.
    EXPECT_FALSE(parent->IsTotalComplete());
}

TEST_F(TaskTest, AddingSubtasksRunsTheDefaultRule)
{
    ph::Pointer<Task> parent = Make("P"), done = Make("done"), open = Make("open");
    done->SetComplete(true);
    GiveAction(*parent);
    trace.clear();

    // A complete subtask completes a task that had none.
    parent->AddSubtask(done.get());
    EXPECT_TRUE(parent->IsComplete());
    EXPECT_EQ(trace, (Trace{"P.changes", "P.action:clear", "P.complete:set"}));

    // An incomplete one clears it again without calling anything else.
    trace.clear();
    parent->AddSubtask(open.get());
    EXPECT_FALSE(parent->IsComplete());
    // The default rule follows the subtasks in both directions, but taking the flag back runs
    // neither the action nor OnComplete.
    EXPECT_EQ(trace, (Trace{"P.changes"}));

    // Adding a subtask already there changes nothing.
    trace.clear();
    parent->AddSubtask(open.get());
    parent->AddSubtask(nullptr);
    EXPECT_TRUE(trace.empty());
    // The repeated add and the null one are both ignored, so only done and open are counted.
    EXPECT_EQ(parent->GetSubtasksNumber(), 2);
}

TEST_F(TaskTest, MovingASubtaskLeavesTheOldParentUntold)
{
    ph::Pointer<Task> first = Make("P1"), second = Make("P2"), open = Make("open"), done = Make("done");
    done->SetComplete(true);
    first->AddSubtask(done.get());
    first->AddSubtask(open.get());
    // Adding done completed P1, and adding open cleared it again. The move below starts from that
    // cleared flag.
    ASSERT_FALSE(first->IsComplete());
    trace.clear();

    second->AddSubtask(open.get());
    EXPECT_EQ(trace, (Trace{"P2.changes"}));
    EXPECT_EQ(open->GetParentTask(), second.get());
    EXPECT_EQ(first->GetSubtasksNumber(), 1);
    EXPECT_EQ(second->GetSubtaskByIndex(0), open.get());
    // P1 now has only complete subtasks, but was not told.
    EXPECT_FALSE(first->IsComplete());
    // This is worked out from the subtasks present now, while IsComplete returns a flag that
    // changes only when the task is told.
    EXPECT_TRUE(first->IsSubtasksComplete());
}

TEST_F(TaskTest, Queries)
{
    ph::Pointer<Task> parent = Make("P"), a = Make("a"), b = Make("b"), again = Make("a");
    // With no subtasks there is nothing left incomplete, so the answer is true.
    EXPECT_TRUE(parent->IsSubtasksComplete());
    EXPECT_EQ(parent->IsTotalComplete(), parent->IsComplete());
    parent->AddSubtask(a.get());
    parent->AddSubtask(b.get());
    parent->AddSubtask(again.get());
    EXPECT_EQ(parent->GetSubtaskByIndex(2), again.get());
    EXPECT_EQ(parent->GetSubtaskByIndex(3), nullptr);
    // Two subtasks share the name "a" and the one added first is returned. The next check shows
    // that case matters.
    EXPECT_EQ(parent->GetSubtaskByName("a"), a.get());
    EXPECT_EQ(parent->GetSubtaskByName("A"), nullptr);
    EXPECT_EQ(parent->GetParentTask(), nullptr);
    parent->RemoveSubtask(b.get());
    EXPECT_EQ(b->GetParentTask(), nullptr);
    // Removing b closes the gap, so the task at index 2 is now at index 1.
    EXPECT_EQ(parent->GetSubtaskByIndex(1), again.get());
}

TEST_F(TaskTest, AnActionSetOnACompleteTaskRunsAtOnce)
{
    ph::Pointer<Task> task = Make("T");
    GiveAction(*task);
    EXPECT_TRUE(trace.empty());
    task->SetComplete(true);
    trace.clear();
    GiveAction(*task);
    // The flag reads as set, since the task completed earlier, and only the action runs:
    // OnComplete is not called again.
    EXPECT_EQ(trace, (Trace{"T.action:set"}));
}

TEST_F(TaskTest, CyclesAreRefused)
{
    ph::Pointer<Task> a = Make("a"), b = Make("b"), c = Make("c");
    a->AddSubtask(b.get());
    b->AddSubtask(c.get());
    // The tree is a, b, c from the top, so putting a under c would close a loop through b. The
    // next line tries the shortest loop, a task under itself.
    c->AddSubtask(a.get());
    c->AddSubtask(c.get());
    EXPECT_EQ(c->GetSubtasksNumber(), 0);
    EXPECT_EQ(a->GetParentTask(), nullptr);
    EXPECT_EQ(log.CountLinesWith("refused: the task would be below itself"), 2u);
    // The climb ends at the root.
    c->SetComplete(true);
    EXPECT_TRUE(a->IsComplete());
}

TEST_F(TaskTest, ASubtaskOutlivingItsParentHasNone)
{
    ph::Pointer<Task> child = Make("child");
    {
        ph::Pointer<Task> parent = Make("parent");
        parent->AddSubtask(child.get());
    }
    // The child holds no reference to its parent, so its link has to be cleared when the parent
    // goes; otherwise the completion below would climb into a destroyed task.
    EXPECT_EQ(child->GetParentTask(), nullptr);
    trace.clear();
    child->SetComplete(true);
    EXPECT_EQ(trace, (Trace{"child.complete:set"}));
}

TEST_F(TaskTest, CompletingAgainFromInsideTheCompletionIsRefused)
{
    ph::Pointer<Task> parent = Make("P"), child = Make("S");
    parent->AddSubtask(child.get());
    // The action, with the flag still clear, completes its task again; the
    // parent's action adds a complete subtask, which reruns the default rule.
    GiveAction(*child, [](Task* task) { task->SetComplete(true); });
    ph::Pointer<Task> extra = Make("extra");
    extra->SetComplete(true);
    // Extra is already complete, so adding it makes the default rule try to complete P while P is
    // still completing.
    GiveAction(*parent, [&](Task* task) { task->AddSubtask(extra.get()); });
    trace.clear();
    child->SetComplete(true);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "S.action:clear"), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "P.action:clear"), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "P.complete:set"), 1);
    EXPECT_TRUE(child->IsComplete());
    EXPECT_TRUE(parent->IsTotalComplete());
    // S's action and P's rule each cause at least one refused attempt, hence two lines or more.
    EXPECT_GE(log.CountLinesWith("completed again while completing; ignored"), 2u);
}

TEST_F(TaskTest, AnActionMayLetGoOfItsTaskAndItself)
{
    // The tree's only holder and the action itself are dropped by the action.
    Task* parent = new TracedTask("P", trace);
    ph::Pointer<Task> child = Make("S");
    parent->AddSubtask(child.get());
    GiveAction(*parent,
               [&](Task* task)
               {
                   task->SetOnCompleteAction(static_cast<Task::CompleteAction*>(nullptr));
                   task->Release();
               });
    // The parent is released in the middle of its own completion, so the raw pointer must not be
    // used after this line. The child's completion still has to finish and write its entry last.
    child->SetComplete(true);
    EXPECT_EQ(child->GetParentTask(), nullptr);
    EXPECT_EQ(trace.back(), "S.complete:set");
}

} // namespace
