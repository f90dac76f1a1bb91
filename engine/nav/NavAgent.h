#pragma once
#include <algorithm>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace nb {

class NavWorld;

// Walks and turns its object along the navigation mesh, once per frame after the routines.
//
// Arrival: once the agent gets within stoppingDistance (or 1 mm) of the end of its path, remainingDistance
// becomes exactly 0 and hasPath false, so `!pathPending && remainingDistance == 0` holds; a stopped agent
// keeps its path and stands still. A destination off the mesh is replaced by the nearest point of the mesh
// within NavWorld::kSearchExtent of it; a destination in a part of the mesh it cannot reach (a closed door)
// gives a partial path to the nearest reachable point, which it walks to and arrives at. With no mesh point
// within the extent there is no path: the agent drops its path and stays where it is. Door changes re-plan.
class NavAgent final : public Component {
public:
    float speed = 3.5f;
    float angularSpeed = 120; // degrees per second, turning toward where it walks
    float acceleration = 8;
    float stoppingDistance = 0;
    bool isStopped = false;

    // Asks for a path; it is worked out in this frame's agent update (pathPending until then).
    bool SetDestination(const glm::vec3& target);
    // Puts the agent at the mesh point nearest `position` and drops its path.
    bool Warp(const glm::vec3& position);
    void ResetPath();
    static constexpr float kSearchRadius = 3; // how far Warp looks for the mesh

    const glm::vec3& destination() const { return destination_; }
    bool pathPending() const { return pathPending_; }
    bool hasPath() const { return hasPath_; }
    float remainingDistance() const { return remainingDistance_; }
    const glm::vec3& velocity() const { return velocity_; }
    bool isOnNavMesh() const { return onMesh_; }
    const std::vector<glm::vec3>& corners() const { return corners_; }

    void OnEnable() override;
    void OnDisable() override;
    void Describe(Fields& f) override;

private:
    friend class NavWorld;
    void MarkArrived(bool atDestination); // drops the path at its end, remembering where
    glm::vec3 destination_{0};
    bool pathPending_ = false;
    bool hasPath_ = false;
    float remainingDistance_ = 0;
    glm::vec3 velocity_{0};
    float currentSpeed_ = 0;
    bool onMesh_ = false;
    std::vector<glm::vec3> corners_;
    size_t nextCorner_ = 0;
    unsigned doorVersion_ = 0;
    bool pathComplete_ = false; // the path leads to destination_ itself
    bool arrived_ = false;      // at destination_, standing at arrivedAt_
    glm::vec3 arrivedAt_{0};
};

} // namespace nb
