#pragma once
#include "engine/core/Component.h"

namespace nb {

class Camera;
class Transform;

// Keeps the view in the open: each frame the camera's eye is pulled in along its line to the
// mosquito, to just short of the first solid thing or of her body in between, and eases back out
// once the line is clear. The camera's own object keeps the place the flight gives it.
class CameraRig final : public Component {
public:
    Ref<Camera> view;
    Ref<Transform> pivot;   // what the camera looks at: the mosquito
    float margin = 0.02f;   // kept between the eye and what it was pulled in before
    float nearest = 0.03f;  // the eye never comes closer to the pivot than this
    float easeOutSpeed = 1; // metres per second back out to where the camera is

    void OnLateFrame() override;
    void Describe(Fields& f) override;

    // The clear distance from `from` toward `to`: the distance to the first collider that blocks the
    // view (not a trigger, unless it is one of her hit zones; nothing of the pivot's own), or
    // `length` when none does.
    float ClearDistance(const glm::vec3& from, const glm::vec3& direction, float length) const;

private:
    float distance = -1; // the eye's distance from the pivot last frame; -1 before the first
};

} // namespace nb
