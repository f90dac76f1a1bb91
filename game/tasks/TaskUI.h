#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/Signal.h"
#include "game/tasks/Task.h"
#include "game/tasks/TaskManager.h"

namespace nb {

class Button;
class RectTransform;
class TextLabel;
class Toggle;

// The task panel: the level's main task and one row per side task with its progress, ticked when
// done, and the main task's hint, opened by a rewarded advert.
class TaskUI final : public Component {
public:
    Ref<Toggle> mainTaskToggle;
    Ref<TextLabel> mainTaskTipText;
    Ref<Button> closeButton; // the screens manager wires it to close the panel
    Ref<Button> tipButton;   // may be empty: no hint on offer
    Ref<RectTransform> otherTaskContent;
    // One side-task row: a Toggle on its root; child 1 the caption with the progress (rich text) as
    // its child 0; child 2 the done mark, inactive.
    Prefab otherTaskPre;
    Ref<SceneObject> tip;
    Ref<TextLabel> tipText;
    TipText asset;

    std::vector<Ref<SceneObject>> otherTaskToggle;
    bool start = true;
    bool unlockCurrentLevelTip = false;

    // Asked when the hint is still locked; the ad caller answers with the reward.
    Signal<std::string> rewardAdvertRequested;

    void OnStart() override;
    void OnFrame() override;
    void Describe(Fields& f) override;

    void ShowTip();
    // The hint written for a task slot; empty where it has none.
    const std::string& LevelHint(int level) const;
    // The progress mark-up: "(counted/target)" with the counted number in blue.
    static std::string Progress(int counted, int target);

private:
    void BuildRows();
    void UpdateRow(int i);
    // The main task's caption, with its progress where it counts.
    void ShowMainTask(const std::string& progress);

    std::vector<TaskManager::Tasking>* taskings = nullptr;
    IMainTask* mainTask = nullptr;
    Connection mainTaskProgress;
};

} // namespace nb
