-- The task tree: one goal with three steps. Steps are completed by play; the
-- goal completes by the engine's own rule when its last step does, and then
-- tells the player through the message box.
local STEPS = {
    {key = "find_key", text = "TASK_FIND_KEY"},
    {key = "open_door", text = "TASK_OPEN_DOOR"},
    {key = "open_chest", text = "TASK_OPEN_CHEST"},
}

class 'Step' (Task)

function Step:__init(key)
    Task.__init(self, key)
end

-- Each step keeps the profile in line and refreshes what the rooms show.
function Step:OnComplete()
    Game.profile.tasks[self:GetName()] = true
    Log("task done: " .. self:GetName())
    RefreshHud()
end

-- A new tree for every game started. The rooms hold it ("SetTask"): each
-- room takes it before the room it replaces lets go, and once the player is
-- back at the title nothing holds it, so Game.tasks is only used in a room.
function BuildTasks()
    local root = New(Task, "way_out")
    for _, step in ipairs(STEPS) do
        local task = New(Step, step.key)
        -- Steps already done in the saved game are done before they join,
        -- so that restoring them shows no message.
        if Game.profile.tasks[step.key] then
            task:SetComplete(true)
        end
        root:AddSubtask(task)
    end
    -- A goal already reached in the saved game would run a new action at
    -- once: only an open goal gets its message.
    if not root:IsComplete() then
        root:SetOnCompleteAction("OnAllTasksDone")
    end
    Game.tasks = root
    return root
end

function CompleteTask(key)
    local task = Game.tasks:GetSubtaskByName(key)
    if task and not task:IsComplete() then
        -- Into the profile first: the goal's message may come before the
        -- step's own completion hook.
        Game.profile.tasks[key] = true
        task:SetComplete(true)
    end
end

function TasksDone()
    local done = 0
    for _, step in ipairs(STEPS) do
        if Game.profile.tasks[step.key] then
            done = done + 1
        end
    end
    return done, #STEPS
end

function TaskListText()
    local lines = {Text("TASKS_HEADER") .. ": " .. Text("TASK_ROOT")}
    for _, step in ipairs(STEPS) do
        local mark = Game.profile.tasks[step.key] and Text("TASK_DONE_MARK") or Text("TASK_OPEN_MARK")
        table.insert(lines, mark .. Text(step.text))
    end
    return table.concat(lines, "\n")
end

-- The ending: a short cut-scene in the room, then the message.
function OnAllTasksDone(task)
    Log("all tasks done")
    if Game.room then
        Game.room:PlayEnding()
    else
        ShowEndingMessage()
    end
end

function ShowEndingMessage()
    GetMorvex():DisplayMessage(Text("DONE_CAPTION"), Text("DONE_TEXT"))
end
