#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace nb {

// Turns a displayed model by dragging a finger away from the controls: one step per frame on the
// axis the finger moved more along, the turn and the tilt each held within a range around the pose
// the model started in.
class FBXTransformController final : public Component {
public:
    struct Limet {
        float min = -180;
        float max = 180;
        void Describe(Fields& f) {
            f("min", min);
            f("max", max);
        }
    };

    Ref<SceneObject> target;
    Limet xLimet; // the turn's range, in degrees from the start pose
    Limet yLimet; // the tilt's range

    void OnStart() override;
    void OnFrame() override;
    void Describe(Fields& f) override;

private:
    void MoveVision();

    Ref<Transform> transform;
    glm::vec3 lastPos{0};
    float xSpeed = 6; // degrees of tilt per step
    float ySpeed = 6; // degrees of turn per step
    float yAngle = 0; // the turn so far
    float xAngle = 0; // the tilt so far
};

} // namespace nb
