#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace nb {

class NavAgent;

// Walks its object along waypoints with the navigation agent beside it: a fixed list stepped in
// order (ping-pong when looping), drawn at random, or random targets inside a box.
class NavMeshAI final : public Component {
public:
    struct Path {
        Ref<Transform> transform; // read every time it is used, so a waypoint may move
        float intervalTime = 0;   // seconds to wait here once reached
        void Describe(Fields& f) {
            f("transform", transform);
            f("intervalTime", intervalTime);
        }
    };
    struct RandomPath {
        bool use = false;
        Ref<Transform> staArea; // two opposite corners of the box targets are drawn in
        Ref<Transform> endArea;
        float maxDistance = 0; // a target must lie farther than this from her
        void Describe(Fields& f) {
            f("use", use);
            f("staArea", staArea);
            f("endArea", endArea);
            f("maxDistance", maxDistance);
        }
    };

    // Draws before a random target is given up on and the current one kept.
    static constexpr int kMaxRandomDraws = 64;

    bool run = true;
    bool loopPath = false;
    bool randomFixed = false;
    RandomPath randomPath;
    float randomIntervalTime = 0;
    Ref<NavAgent> meshAgent;

    void OnStart() override;
    void OnFrame() override;
    void Describe(Fields& f) override;

    void SetFixedPath(std::vector<Path> paths);
    void ExecutionPath(int index);
    void ExecutionNextPath();
    float GetCurrentPathInterval() const;
    int GetFixedLength() const { return static_cast<int>(fixedPath.size()); }
    Path GetFarthestPath(const std::vector<Ref<Transform>>& transforms) const;
    Path GetFarthestPath(const std::vector<Ref<Transform>>& transforms, const glm::vec3& target) const;

    // The shared arrival test: no path pending and remaining distance exactly 0, or stopped.
    static bool Arrived(const NavAgent& agent);

    const std::vector<Path>& paths() const { return fixedPath; }
    int currentIndex() const { return indexPath; }
    const glm::vec3& currentTarget() const { return nextPos; }

private:
    bool CheckPathAccessibleState(const glm::vec3& pos);
    void NextFixedPath();
    glm::vec3 GetNextRandomPath();
    glm::vec3 RaycastPos(float x, float z);
    // Waypoint position, or null when the content left its transform unset (logged once).
    bool WaypointPosition(int index, glm::vec3& position);
    NavAgent* Agent();

    std::vector<Path> fixedPath;
    bool just = true; // stepping direction: rising index
    float intervalTimer = 0;
    glm::vec3 nextPos{0};
    int indexPath = 0;
    bool warnedRandom = false;
};

} // namespace nb
