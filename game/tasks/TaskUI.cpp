/*
 * Shows the task manager's progress on the panel and keeps the level's hint locked until a reward
 * arrives. The first frame with `start` set builds one row per side task; later frames copy counts
 * and done marks into the rows, matched to the manager's list by index. The main task's text is
 * refreshed by its signal instead. A click on the hint button either asks for the advert or, once
 * unlocked, toggles the hint.
 */
#include "game/tasks/TaskUI.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/ui/Control.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "game/shared/Rewards.h"

namespace nb {

std::string TaskUI::Progress(int counted, int target) {
    return "<#FF6D83>(</color><#6DC2FF>" + std::to_string(counted) + "</color><#FF6D83>/" +
           std::to_string(target) + ")</color>";
}

void TaskUI::OnStart() {
    // The panel rests until the screens manager plays its show or hide animation.
    if (Animator* animator = GetComponent<Animator>()) animator->StartPlayback();
    if (tipButton) tipButton->onClick.AddListener([this] { ShowTip(); });
    unlockCurrentLevelTip = false;
    // The hint of the level on show opens for the rest of this level; nothing is stored.
    Rewards::On("UnlockMainTaskTip", *this, [this] { unlockCurrentLevelTip = true; });
}

void TaskUI::BuildRows() {
    // Cleared before the checks below, so a missing manager is warned about here once and not
    // retried each frame.
    start = false;
    otherTaskToggle.clear();
    TaskManager* tasks = TaskManager::instance.get();
    if (!tasks) {
        WarnOnce("no TaskManager in the scene");
        return;
    }
    // This points at the manager's own list, not a copy, so UpdateRow sees new counts without
    // asking for them again.
    taskings = &tasks->taskings;
    for (const TaskManager::Tasking& tasking : *taskings) {
        if (!otherTaskPre || !otherTaskContent) {
            WarnOnce("otherTaskPre or otherTaskContent is not set");
            // Only the rows are given up: the main task and the hint button are still set up
            // below.
            break;
        }
        SceneObject& row = scene().Instantiate(otherTaskPre, &otherTaskContent->transform());
        row.transform().SetParent(&otherTaskContent->transform(), true);
        row.transform().SetLocalScale(glm::vec3(1));
        if (Toggle* toggle = row.GetComponent<Toggle>()) toggle->SetIsOn(false);
        if (Transform* caption = row.transform().GetChild(1))
            if (TextLabel* label = caption->object().GetComponent<TextLabel>(); label && tasking.task)
                label->text = tasking.task->taskTip;
        otherTaskToggle.push_back(row);
    }
    mainTask = tasks->currentMainTask();
    if (mainTask) {
        // Shown once by hand, so the caption does not wait for the first change of progress.
        ShowMainTask(mainTask->progress());
        mainTaskProgress =
            mainTask->progressChanged.Connect(*this, [this](const std::string& p) { ShowMainTask(p); });
    }
    // A level without a hint (the battle) shows no button for one.
    if (tipButton) tipButton->object().SetActive(!LevelHint(tasks->level).empty());
}

void TaskUI::UpdateRow(int i) {
    const TaskManager::Tasking& tasking = (*taskings)[size_t(i)];
    SceneObject* row = otherTaskToggle[size_t(i)].get();
    // The row object may be gone, and the code below reads children 1 and 2, so a row with fewer
    // than three children is skipped.
    if (!row || !tasking.task || row->transform().childCount() < 3) return;
    Transform* caption = row->transform().GetChild(1);
    TextLabel* captionLabel = caption->object().GetComponent<TextLabel>();
    TextLabel* progress =
        caption->childCount() > 0 ? caption->GetChild(0)->object().GetComponent<TextLabel>() : nullptr;
    int target = tasking.task->count;
    if (tasking.ok) {
        // The toggle doubles as a memory of the change: the tick and the caption's fade to about
        // half opacity are applied only while it is still off.
        if (Toggle* toggle = row->GetComponent<Toggle>(); toggle && !toggle->isOn) {
            toggle->SetIsOn(true);
            if (captionLabel) captionLabel->color.a = 128.0f / 255.0f;
        }
        row->transform().GetChild(2)->object().SetActive(true);
        // The target stands in for the count, so a finished task with target 3 and count 4 reads
        // (3/3).
        if (progress) progress->text = Progress(target, target);
    } else if (progress) {
        progress->text = Progress(tasking.count, target);
    }
}

void TaskUI::OnFrame() {
    if (start) BuildRows();
    // Bounded by both lists, since BuildRows may have stopped before every task had a row.
    if (taskings)
        for (int i = 0; i < int(otherTaskToggle.size()) && i < int(taskings->size()); ++i) UpdateRow(i);
    // The tick follows the task system's latch: a main task's own flag may fall back later.
    TaskManager* tasks = TaskManager::instance.get();
    if (mainTaskToggle && !mainTaskToggle->isOn && tasks && tasks->mainTaskOk) mainTaskToggle->SetIsOn(true);
}

void TaskUI::ShowMainTask(const std::string& progress) {
    if (!mainTaskTipText || !mainTask) return;
    mainTaskTipText->text = mainTask->taskTips();
    if (!progress.empty()) mainTaskTipText->text += "  <#6DC2FF>" + progress + "</color>";
}

const std::string& TaskUI::LevelHint(int level) const {
    // Static, because callers get a reference that must stay valid after the return.
    static const std::string none;
    return level < 0 || level >= int(asset.levelMainTaskTip.size()) ? none
                                                                    : asset.levelMainTaskTip[size_t(level)];
}

void TaskUI::ShowTip() {
    if (!unlockCurrentLevelTip) {
        // This click only sends the request; the reward's callback unlocks the hint without
        // opening it, so another click is needed.
        rewardAdvertRequested.Emit("UnlockMainTaskTip");
        return;
    }
    if (!tip) return;
    tip->SetActive(!tip->activeInHierarchy());
    if (!tipText) return;
    // The data file writes a line break as a backslash and an n.
    const std::string& written = LevelHint(TaskManager::instance ? TaskManager::instance->level : -1);
    std::string text;
    for (size_t i = 0; i < written.size(); ++i) {
        // The six characters of ab\ncd become five: a, b, a line break, c, d. A backslash at the
        // very end has no next character and is kept as it is.
        bool lineBreak = written[i] == '\\' && i + 1 < written.size() && written[i + 1] == 'n';
        text.push_back(lineBreak ? '\n' : written[i]);
        if (lineBreak) ++i;
    }
    tipText->text = text;
}

void TaskUI::Describe(Fields& f) {
    f("mainTaskToggle", mainTaskToggle);
    f("mainTaskTipText", mainTaskTipText);
    f("closeButton", closeButton);
    f("tipButton", tipButton);
    f("otherTaskContent", otherTaskContent);
    f("tip", tip);
    f("tipText", tipText);
    f("asset", asset);
    f("otherTaskToggle", otherTaskToggle);
    f("start", start);
    f("unlockCurrentLevelTip", unlockCurrentLevelTip);
    f.Method("ShowTip", [this](const Json&) -> Json {
        ShowTip();
        return nullptr;
    });
}

} // namespace nb
