#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "game/shared/GameMode.h"
#include "game/shared/Interfaces.h"
#include "game/tasks/Task.h"

namespace nb {

// Counts blood draws per body part against the level's side tasks, runs the level's main task,
// and latches completions with a sound and a notice.
class TaskManager final : public Component {
public:
    // The progress of one side task.
    struct Tasking {
        bool ok = false;
        int count = 0;
        const Task::_Task* task = nullptr; // the entry in the level's asset
        void Describe(Fields& f);
    };

    static inline Ref<TaskManager> instance;

    std::vector<Task> tasks; // one asset per level, then the battle's
    const Task* asset = nullptr;
    std::vector<Tasking> taskings;
    std::vector<Ref<SceneObject>> mainTasks; // one inactive object per level, then the battle's
    IMainTask* mainTask = nullptr;
    Ref<Component> mainTaskComponent; // the same component, as a handle that reads null once gone
    bool mainTaskOk = false;
    int level = -1;       // the slot whose tasks run: the level, or the battle's after the levels
    bool started = false; // the level's progress is set up (and points into `tasks`)
    // A side task or the main task is done, with the notice shown for it (the screens chime).
    Signal<const std::string&> taskDone;

    void OnWake() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void Describe(Fields& f) override;

    // Replaces the side-task lists; once the level runs, its progress moves to the new entries.
    void SetTasks(std::vector<Task> newTasks);
    void SetTasking(BloodType bloodType, int change);
    void CheckTasking();
    void CheckMainTasking();
    const Task::_Task& GetTask(int i) const { return asset->tasks.at(static_cast<size_t>(i)); }
    Tasking& GetTasking(int i) { return taskings.at(static_cast<size_t>(i)); }
    // The main task, or null when the level has none (or it is gone).
    IMainTask* currentMainTask() const { return mainTaskComponent ? mainTask : nullptr; }

private:
    void Done(const std::string& notice);
};

} // namespace nb
