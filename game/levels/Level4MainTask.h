#pragma once
#include "game/levels/LevelMainTask.h"

namespace nb {

// Level 4: from the bath to the shower.
class BathubSwitch;
class CheckTargetInArea;
class Light;
class SprayBottle;

class Level4MainTask final : public LevelMainTask {
public:
    Ref<CheckTargetInArea> shampooBottleInArea, womanInShowerArea;
    Ref<BathubSwitch> bathubSwitch;
    Ref<SceneObject> shampooBottle;
    Ref<SprayBottle> sprayBottle;
    Ref<Light> bathRoomLight;
    Ref<SceneObject> showerEffect;
    bool sprayIsOver = false;
    bool sentToShower = false;
    bool start = true;

    Level4MainTask() : LevelMainTask("让小姐姐进淋浴室") {}
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnFrame() override;
    void MainTask() override;
    void Describe(Fields& f) override;

private:
    void UpdateShower(); // the shower runs, and the task is done, while she stands in its area
};

} // namespace nb
