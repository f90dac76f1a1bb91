#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "game/player/CameraRig.h"

namespace nb {

// The level lost: the view leaves the fallen mosquito and turns to her face, and she shows she has
// won (the loss screen comes in beside her).
class LossReaction final : public Component {
public:
    Ref<CameraRig> rig; // the view that turns to her
    CameraShot shot;    // how it frames her face

    void OnStart() override;
    void Describe(Fields& f) override;
    std::vector<std::string> ConfigurationWarnings() const override;

    void React();

private:
    std::vector<Connection> heard;
};

} // namespace nb
