#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Scene.h"

class dtNavMesh;

namespace nb {

class NavAgent;

enum class NavPathStatus { Invalid, Partial, Complete };
} // namespace nb
NB_ENUM_NAMES(nb::NavPathStatus, "Invalid", "Partial", "Complete");
namespace nb {

struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<glm::vec3> corners; // start, turning points, end; empty when Invalid
};

struct NavMeshHit {
    glm::vec3 position{0};
    float distance = 0;
    bool hit = false;
};

struct NavSettings {
    float cellSize = 0.1f;
    float cellHeight = 0.05f;
    float agentRadius = 0.25f;
    float agentHeight = 1.7f;
    float agentClimb = 0.3f;
    float maxSlope = 45; // degrees
};

// The scene's navigation mesh (Recast/Detour) and its agents. The mesh is built from every
// NavMeshSource the first time anything needs it (at the latest on the first frame's agent update).
class NavWorld final : public SceneSystem {
public:
    // How far from a point the mesh is searched for its nearest point (half extents, metres).
    static constexpr glm::vec3 kSearchExtent{1.0f, 3.0f, 1.0f};

    NavWorld();
    ~NavWorld() override;
    int order() const override { return 100; } // agents move before animation

    NavSettings settings;

    // Builds (again) from the sources as they are now; false when there is nothing walkable.
    bool Build();
    bool built() const;
    bool CalculatePath(const glm::vec3& from, const glm::vec3& to, NavPath& path);
    bool SamplePosition(const glm::vec3& point, float maxDistance, NavMeshHit& hit);
    // The mesh's triangles, three points each, for the inspector.
    std::vector<glm::vec3> DebugTriangles();

    void AfterRoutines(float dt) override;
    // The Detour mesh itself, for benchmarks against the raw library (null until built).
    const dtNavMesh* detourMesh() const;
    static constexpr unsigned short kWalkFlag = 1, kClosedDoorFlag = 2;

private:
    friend class NavAgent;
    struct Impl;
    void EnsureBuilt();
    void UpdateDoors();
    void Plan(NavAgent& agent);
    void Move(NavAgent& agent, float dt);
    std::unique_ptr<Impl> impl_;
    std::vector<NavAgent*> agents_;
};

// Shorthands on the active scene's navigation mesh.
struct NavMesh {
    static bool CalculatePath(const glm::vec3& from, const glm::vec3& to, NavPath& path);
    static bool SamplePosition(const glm::vec3& point, float maxDistance, NavMeshHit& hit);
};

} // namespace nb
