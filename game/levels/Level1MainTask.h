#pragma once
#include "game/levels/LevelMainTask.h"

namespace nb {

// Level 1: the stove's flame makes it warm, she switches the fan on.
class FanSwitch;
class FireSwitch;

class Level1MainTask final : public LevelMainTask {
public:
    Ref<FireSwitch> fireSwitch;
    Ref<FanSwitch> fanSwitch;

    Level1MainTask() : LevelMainTask("使小姐姐开风扇") {}
    void OnFrame() override;
    void MainTask() override;
    void Describe(Fields& f) override;
};

} // namespace nb
