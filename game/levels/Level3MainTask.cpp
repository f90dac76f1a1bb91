/*
 * Adds up the distance she covers out of bed and, once it reaches the target and the side tasks
 * are done, sends her to the shower door and then to the bathroom. _disable and toBath each mark a
 * step as taken, so that MainTask, which works from these stored flags, does not start it twice.
 */
#include "game/levels/Level3MainTask.h"

#include "engine/anim/InteractionSystem.h"
#include "game/tasks/CheckTargetInArea.h"
#include "game/tasks/Switches.h"
#include "game/tasks/TaskManager.h"
#include "game/woman/Human.h"
#include "game/woman/Woman.h"

namespace nb {

NB_MAIN_TASK(Level3MainTask);

void Level3MainTask::OnEnable() {
    ShowArea(checkPlayerInArea, true);
    ShowArea(checkWomanInArea, true);
}

void Level3MainTask::OnDisable() {
    ShowArea(checkPlayerInArea, false);
    ShowArea(checkWomanInArea, false);
}

void Level3MainTask::OnStart() {
    LevelMainTask::OnStart();
    SetProgress(static_cast<int>(currentWalkDistance), static_cast<int>(taskTargetWalkDistance), " 米");
    taskManager = TaskManager::instance;
    // Won once the mosquito follows her into the bathroom; she stops beside the tub.
    if (checkPlayerInArea) checkPlayerInArea->Watch(Mosquito());
    if (checkWomanInArea) checkWomanInArea->Watch(HerBody());
}

void Level3MainTask::MainTask() {
    if (!woman) return;
    // Starts as true, so without a task manager or with an empty list the distance alone decides.
    bool sideTasksDone = true;
    if (taskManager)
        for (const TaskManager::Tasking& t : taskManager->taskings) sideTasksDone = sideTasksDone && t.ok;
    glm::vec3 position = woman->transform().position();
    // Every step she takes out of bed counts, chasing the mosquito or walking back to bed.
    if (!woman->human()->sleep) currentWalkDistance += glm::distance(lastPos, position);
    // The cast drops the fraction: at 99.7 the label says 99, and the comparison below still uses
    // the full value.
    SetProgress(static_cast<int>(currentWalkDistance), static_cast<int>(taskTargetWalkDistance), " 米");
    // Also updated while she sleeps, so that a shift in bed is not added to her first step after
    // getting up.
    lastPos = position;
    if (currentWalkDistance >= taskTargetWalkDistance && sideTasksDone) _toOk = true;

    // At most one branch runs per call. One call sends her to the door, a later one with the door
    // open and her hand free starts the walk, and calls after that stop her while she stands in
    // her area.
    if (_toOk && !_disable) {
        _disable = true;
        if (doorSwitch) SendToSwitch("toOpenShowerDoorPath", doorSwitch->interactionObject, true);
    } else if (doorSwitch && doorSwitch->open && !toBath && !HandBusy()) {
        toBath = true;
        woman->GoToBathroom(Marker("toBathPath"));
    } else if (checkWomanInArea && checkWomanInArea->inArea) {
        woman->StopHere();
    }
    _ok = checkPlayerInArea && checkPlayerInArea->inArea;
}

void Level3MainTask::Describe(Fields& f) {
    LevelMainTask::Describe(f);
    f("doorSwitch", doorSwitch);
    f("currentWalkDistance", currentWalkDistance);
    f("taskTargetWalkDistance", taskTargetWalkDistance);
    f("checkPlayerInArea", checkPlayerInArea);
    f("checkWomanInArea", checkWomanInArea);
    f("lastPos", lastPos);
    f("toBath", toBath);
    f("taskManager", taskManager);
}

} // namespace nb
