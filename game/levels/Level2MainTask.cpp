#include "game/levels/Level2MainTask.h"

#include "game/woman/Human.h"
#include "game/woman/Woman.h"

namespace nb {

NB_MAIN_TASK(Level2MainTask);

void Level2MainTask::OnStart() {
    LevelMainTask::OnStart();
    if (woman) lastState = woman->human()->sleep;
    SetProgress(outBedCount, taskTargetOutBedCount);
}

void Level2MainTask::MainTask() {
    if (_ok || !woman) return;
    // At least the target: one more time out of bed before she is seen walking still counts.
    if (outBedCount >= taskTargetOutBedCount && HerAnimationIs("Move")) {
        _ok = true;
        return;
    }
    bool sleep = woman->human()->sleep;
    if (!sleep && lastState) SetProgress(++outBedCount, taskTargetOutBedCount);
    lastState = sleep;
}

void Level2MainTask::Describe(Fields& f) {
    LevelMainTask::Describe(f);
    f("outBedCount", outBedCount);
    f("taskTargetOutBedCount", taskTargetOutBedCount);
    f("lastState", lastState);
}

} // namespace nb
