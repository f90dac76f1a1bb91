#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"

namespace nb {

class HoldItme;
class SceneObject;
class Woman;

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
    // Turns and tilts toward `point` by the look drag alone (one step a frame), leaving the stick to
    // the caller; the larger of the turn and tilt still to go, in degrees.
    float Face(glm::vec3 point);
    // Lets go of the stick and the screen.
    void Release();
    const SceneObject* target() const { return target_.get(); }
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
    float Errors(glm::vec3 direction, float& turnError, float& tiltError) const;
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

// Fights her in the battle as a player who keeps moving: flies to her, then circles her, coming in
// at a part of her body that her hand cannot reach (her legs, while she stands) when the sting is
// ready and backing out beyond her reach once it has stung, so that her swats and puffs, aimed at
// where it was, meet air.
class StingRun {
public:
    StingRun(SceneObject& mosquito, Woman& her);
    StingRun(const StingRun&) = delete;
    StingRun& operator=(const StingRun&) = delete;

    // One frame of steering, before the frame runs; true when the action button is to be pressed
    // now (the sting reaches her and is ready).
    bool Step();
    void Release();
    std::string Where() const;

private:
    SceneObject& Target() const;
    bool OnHer() const;
    void Push(glm::vec3 way);
    bool PuffComing(glm::vec3& away) const;

    Ref<SceneObject> mosquito_;
    Ref<Woman> her_;
    std::unique_ptr<Autopilot> pilot_;
    float side_ = 1; // which way round her it circles
    int framesCircling_ = 0;
    int framesOnTarget_ = 0;
    glm::vec3 lastCheck_{0};
    float lastSting_ = -1e9f;
    int lastHp_ = 0;
    int dodgeFrames_ = 0; // frames left of stepping out of a puff's way
    glm::vec3 away_{0};
};

} // namespace nb
