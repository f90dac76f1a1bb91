#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace nb {

// The look control: a drag away from the on-screen controls turns the target by one step per frame
// on the axis the finger moved more along, and a gamepad's right stick turns and tilts it smoothly
// (a full push half a step a frame); the tilt is held within ±yLimet.
class MobileVisionInput final : public Component {
public:
    Ref<Transform> target;
    float xSpeed = 4; // degrees of turn per step
    float ySpeed = 2; // degrees of tilt per step

    void OnStart() override;
    void OnFrame() override;
    void Describe(Fields& f) override;

    float tiltAccumulator() const { return yAngle; }

private:
    void MoveVision();
    void Tilt(float degrees);

    glm::vec3 lastPos{0};
    float yAngle = 0;
    float yLimet = 60;
};

} // namespace nb
