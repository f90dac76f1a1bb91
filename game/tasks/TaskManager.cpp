/*
 * Follows a level's side tasks and main task from setup to completion notice. OnStart picks the
 * level's slot, makes one progress entry per side task and activates the main task's holder;
 * SetTasking then adds draws, and each physics step checks for newly met goals and announces them
 * through Done. The progress entries and `asset` point into `tasks`, so once the level runs that
 * vector must be replaced through SetTasks and not changed directly.
 */
#include "game/tasks/TaskManager.h"

#include "engine/core/InstanceSlots.h"
#include "engine/core/Log.h"
#include "engine/core/Saturating.h"
#include "game/shared/GameEvent.h"

namespace nb {

NB_INSTANCE_SLOT(TaskManager);

void TaskManager::Tasking::Describe(Fields& f) {
    f("ok", ok);
    f("count", count);
    f.ReadOnly("task", [this] { return task ? FieldCodec<Task::_Task>::ToJson(*task) : Json(); });
}

void TaskManager::OnWake() {
    instance = this;
}

void TaskManager::OnStart() {
    ILevel* playing = PlayingLevel();
    if (!playing) {
        Log("TaskManager: no GameManager in this scene; no tasks are set");
        return;
    }
    // The level's slot: its number in task mode, the battle's own after the levels in battle mode.
    level = playing->levelSlot();
    std::string name = playing->mode() == GameMode::Battle
                           ? "the battle"
                           : "level " + std::to_string(playing->levelNumber());
    // A slot outside `tasks` ends the setup here, before the main task is looked up, so a level
    // without side tasks still needs an entry with an empty list.
    if (level < 0 || level >= static_cast<int>(tasks.size())) {
        Log("TaskManager: no side tasks for " + name);
        return;
    }
    asset = &tasks[static_cast<size_t>(level)];
    taskings.clear();
    for (const Task::_Task& entry : asset->tasks) taskings.push_back(Tasking{false, 0, &entry});
    // Set ahead of the main-task checks, so that SetTasks carries progress over even in a level
    // that has no main task.
    started = true;

    if (level >= static_cast<int>(mainTasks.size()) || !mainTasks[static_cast<size_t>(level)]) {
        Log("TaskManager: no main task for " + name + "; the level cannot be won yet");
        return;
    }
    SceneObject& holder = *mainTasks[static_cast<size_t>(level)];
    holder.SetActive(true);
    // The first component that implements IMainTask wins. It is kept both as the interface pointer
    // and as a Ref, because only the Ref can tell currentMainTask() that the component has gone.
    for (auto& c : holder.components())
        if (auto* task = dynamic_cast<IMainTask*>(c.get())) {
            mainTask = task;
            mainTaskComponent = c.get();
            break;
        }
    if (!mainTask) Log("TaskManager: " + holder.Path() + " has no main task; the level cannot be won yet");
}

void TaskManager::SetTasks(std::vector<Task> newTasks) {
    // From here until the entries are rebuilt, the old `task` pointers must not be followed; only
    // `ok` and `count` are read from `old`.
    tasks = std::move(newTasks);
    if (!started) return; // OnStart picks the level's list
    // The progress pointed into the old lists: it moves to the new entries, kept by position.
    std::vector<Tasking> old = std::move(taskings);
    taskings.clear();
    asset = nullptr;
    if (level < 0 || level >= static_cast<int>(tasks.size())) {
        Log("TaskManager: the new side tasks have no list for slot " + std::to_string(level));
        return;
    }
    asset = &tasks[static_cast<size_t>(level)];
    for (size_t i = 0; i < asset->tasks.size(); ++i) {
        Tasking t{false, 0, &asset->tasks[i]};
        // Rows are matched by position, not by body part. With three old entries and two new ones
        // the third's progress is dropped; with four new ones the fourth starts at 0. An `ok`
        // carried over stays set even if the new target is higher.
        if (i < old.size()) {
            t.ok = old[i].ok;
            t.count = old[i].count;
        }
        taskings.push_back(t);
    }
}

void TaskManager::OnPhysicsStep() {
    CheckTasking();
    CheckMainTasking();
}

void TaskManager::SetTasking(BloodType bloodType, int change) {
    // Every side task for this body part gets the change, and the sum stops at the limits of int
    // instead of overflowing. A negative change lowers the count but does not clear `ok`.
    for (Tasking& t : taskings)
        if (t.task && t.task->bloodType == bloodType) t.count = SaturatingAdd(t.count, change);
}

void TaskManager::CheckTasking() {
    for (Tasking& t : taskings) {
        // At least the target: a count that jumps past it between two steps is still seen.
        if (!t.task || t.ok || t.count < t.task->count) continue;
        // Latched before Done, so a listener that leads back into CheckTasking cannot announce the
        // task twice. The notice gives the target first: a target of 3 passed with 4 draws ends in
        // "(3/4)".
        t.ok = true;
        Done("完成" + t.task->taskTip + "(" + std::to_string(t.task->count) + "/" + std::to_string(t.count) +
             ")");
    }
}

void TaskManager::CheckMainTasking() {
    IMainTask* task = currentMainTask();
    if (mainTaskOk || !task || !task->ok()) return;
    mainTaskOk = true;
    Done("完成" + task->taskTips());
}

void TaskManager::Done(const std::string& notice) {
    taskDone.Emit(notice);
    GameEvent::PushEvent("tips", notice);
}

void TaskManager::Describe(Fields& f) {
    // Writes go through SetTasks, so the pointers held in `taskings` and `asset` move along with
    // the new lists.
    f.Property(
        "tasks", [this] { return tasks; }, [this](std::vector<Task> v) { SetTasks(std::move(v)); });
    // Shown as the list's index in `tasks`, found by pointer subtraction, or -1 when no list is
    // picked.
    f.ReadOnly("asset", [this] { return asset ? static_cast<int>(asset - tasks.data()) : -1; });
    // Read only: a progress entry written from outside would lose its task.
    f.Property(
        "taskings", [this] { return FieldCodec<std::vector<Tasking>>::ToJson(taskings); },
        [](Json) -> void { throw FieldError("taskings is read only: count draws with SetTasking"); });
    f("mainTasks", mainTasks);
    f.Property(
        "mainTask", [this] { return mainTaskComponent ? Json(mainTaskComponent->object().Path()) : Json(); },
        [](Json) -> void { throw FieldError("mainTask is read only: the level's holder decides it"); });
    f("mainTaskOk", mainTaskOk);
    f("level", level);
    f.Method("SetTasking", [this](const Json& args) {
        if (args.size() != 2) throw FieldError("SetTasking takes a body part and a change");
        BloodType type{};
        FieldCodec<BloodType>::FromJson(args[0], type);
        int change = 0;
        FieldCodec<int>::FromJson(args[1], change);
        SetTasking(type, change);
        return Json();
    });
}

} // namespace nb
