/*
 * Declares a main task that goes through stages and keeps its progress in fields: the distance so
 * far, the position it is measured from, and whether her walk to the bathroom has been started.
 */
#pragma once
#include <glm/glm.hpp>

#include "game/levels/LevelMainTask.h"

namespace nb {

// Level 3: lead her about, then to the bathroom.
class CheckTargetInArea;
class DoorSwitch;
class TaskManager;

class Level3MainTask final : public LevelMainTask {
public:
    Ref<DoorSwitch> doorSwitch;
    float currentWalkDistance = 0;
    float taskTargetWalkDistance = 100;
    Ref<CheckTargetInArea> checkPlayerInArea, checkWomanInArea;
    glm::vec3 lastPos{0};
    bool toBath = false;
    Ref<TaskManager> taskManager;

    Level3MainTask() : LevelMainTask("让小姐姐去洗澡") {}
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void MainTask() override;
    void Describe(Fields& f) override;
};

} // namespace nb
