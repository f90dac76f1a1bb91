#pragma once
#include "game/levels/LevelMainTask.h"

namespace nb {

// Level 2: get her out of bed again and again.
class Level2MainTask final : public LevelMainTask {
public:
    int outBedCount = 0;
    int taskTargetOutBedCount = 10;
    bool lastState = false;

    Level2MainTask() : LevelMainTask("干扰小姐姐作息") {}
    void OnStart() override;
    void MainTask() override;
    void Describe(Fields& f) override;
};

} // namespace nb
