#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"

namespace nb {

class HoldItme;
class SceneObject;

// Flies the mosquito to an object through the player's own controls: the stick's axes and a
// finger dragged across the screen, nothing else. It plans a route along the floor's navigation
// mesh at flying height, turns and tilts toward the next point, slows down near the end and
// sidesteps what its nose would hit, until the mouth meets the target.
class Autopilot {
public:
    Autopilot(SceneObject& mosquito, SceneObject& target);
    ~Autopilot();
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    // One frame of steering, before the frame runs; true once the mouth ray meets the target (or,
    // carrying an item, once the item meets it).
    bool Step();
    // Lets go of the stick and the screen.
    void Release();
    // Where the mosquito is and what it is doing, for a failed flight's message.
    std::string Where() const;

private:
    glm::vec3 AimPoint() const;
    void Plan();
    bool OpenSide(glm::vec3 from, glm::vec3& side) const;
    bool MouthOnTarget() const;
    std::vector<HoldItme*> Carried() const;
    bool CarriedOnTarget() const;
    bool Blocked(glm::vec3 from, glm::vec3 direction, float distance) const;
    void Look(float turnDegrees, float tiltDegrees);
    void Detour(glm::vec3 position, glm::vec3 direction);

    Ref<SceneObject> mosquito_;
    Ref<SceneObject> target_;
    std::vector<glm::vec3> route_; // flying points; the last is the aim point
    size_t next_ = 0;
    int framesSincePlan_ = 0;
    glm::vec3 detourPoint_{0};
    int detourFrames_ = 0; // frames left to fly to the detour point first
    bool leftFirst_ = false;
    glm::vec3 lastCheck_{0};
    int framesSinceCheck_ = 0;
    bool pushing_ = false;
    bool fingerDown_ = false;
    glm::vec2 finger_{0};
};

} // namespace nb
