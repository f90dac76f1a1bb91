#pragma once
#include <vector>

#include "game/levels/LevelMainTask.h"

namespace nb {

// Level 5: keep her in the bathroom.
class CheckTargetInArea;
class Light;

class Level5MainTask final : public LevelMainTask {
public:
    std::vector<Ref<SceneObject>> clothes; // her garments on the floor, each watched by its area below
    std::vector<Ref<CheckTargetInArea>> clothesInWaterArea;
    Ref<CheckTargetInArea> soapInHeadArea;
    Ref<SceneObject> soap;
    Ref<Light> bathRoomLight;
    bool start = true;

    Level5MainTask() : LevelMainTask("阻止小姐姐出浴室") {}
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnFrame() override;
    void MainTask() override;
    void Describe(Fields& f) override;
};

} // namespace nb
