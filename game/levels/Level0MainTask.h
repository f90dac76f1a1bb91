#pragma once
#include "game/levels/LevelMainTask.h"

namespace nb {

// Level 0: the television gets her up, she switches the light on.
class LightSwitch;
class TVSwitch;

class Level0MainTask final : public LevelMainTask {
public:
    Ref<TVSwitch> tvSwitch;
    Ref<LightSwitch> lightSwitch;

    Level0MainTask() : LevelMainTask("使小姐姐开灯") {}
    void OnFrame() override;
    void MainTask() override;
    void Describe(Fields& f) override;
};

} // namespace nb
