#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace nb {

class Camera;
class Transform;

// A view of someone's face, taken by the rig: from in front of the face (or above it, when it looks
// up), a little higher, the face placed at a point of the screen.
struct CameraShot {
    float distance = 1.1f;           // metres from the face
    float rise = 0.15f;              // metres above it
    float seconds = 1.0f;            // the move there from where the view was
    glm::vec2 screenAt{0.3f, 0.55f}; // where the face lands (0..1 from the bottom left)
    void Describe(Fields& f);
};

// Keeps the view in the open: each frame the camera's eye is pulled in along its line to the
// mosquito, to just short of the first solid thing or of her body in between, and eases back out
// once the line is clear. The camera's own object keeps the place the flight gives it, until the rig
// is asked to turn to someone: then it leaves the mosquito and moves the view to them itself.
class CameraRig final : public Component {
public:
    Ref<Camera> view;
    Ref<Transform> pivot;   // what the camera looks at: the mosquito
    float margin = 0.02f;   // kept between the eye and what it was pulled in before
    float nearest = 0.03f;  // the eye never comes closer to the pivot than this
    float easeOutSpeed = 1; // metres per second back out to where the camera is

    void OnLateFrame() override;
    void Describe(Fields& f) override;

    // Moves the view to `face`, seen from `front` (a world direction) as `shot` frames it, or from the
    // nearest side of it that is clear, and keeps it there: the view no longer follows the mosquito.
    void TurnTo(Transform& face, const glm::vec3& front, const CameraShot& shot);
    bool turning() const { return shotFace != nullptr; }

    // The clear distance from `from` toward `to`: the distance to the first collider that blocks the
    // view (not a trigger, unless it is one of her hit zones; nothing of the pivot's own), or
    // `length` when none does.
    float ClearDistance(const glm::vec3& from, const glm::vec3& direction, float length) const;

private:
    void FollowShot();

    float distance = -1; // the eye's distance from the pivot last frame; -1 before the first
    Ref<Transform> shotFace;
    CameraShot shot;
    float shotTime = 0;
    glm::vec3 shotFrom{0}, shotTo{0};
    glm::quat shotFromTurn{1, 0, 0, 0}, shotToTurn{1, 0, 0, 0};
};

} // namespace nb
