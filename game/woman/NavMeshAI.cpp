/*
 * Chooses destinations for a navigation agent and waits between them. OnFrame acts once the agent
 * has arrived and the wait is over, then takes a random target, a random waypoint or the next
 * waypoint in order. ExecutionPath and ExecutionNextPath send the agent off at once instead. `run`
 * gates OnFrame, and CheckPathAccessibleState rewrites it with each path test, so an unreachable
 * waypoint halts the stepping.
 */
#include "game/woman/NavMeshAI.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/PhysicsWorld.h"

namespace nb {

namespace {

// Appended piece by piece: `"(" + std::to_string(...)` sets off a false -Wrestrict in GCC 12 at -O3.
std::string Format(const glm::vec3& p) {
    std::string out = "(";
    out += std::to_string(p.x);
    out += ", ";
    out += std::to_string(p.y);
    out += ", ";
    out += std::to_string(p.z);
    out += ")";
    return out;
}

// Only a complete path counts: a partial one ends short of the target (a closed door, another floor).
bool PathExists(Scene& scene, const glm::vec3& from, const glm::vec3& to) {
    NavPath path;
    return scene.System<NavWorld>().CalculatePath(from, to, path) && path.status == NavPathStatus::Complete;
}

} // namespace

// A stopped agent counts as arrived wherever it stands, so whoever stops it must also clear `run`
// to keep OnFrame from moving on.
bool NavMeshAI::Arrived(const NavAgent& agent) {
    return (!agent.pathPending() && agent.remainingDistance() == 0) || agent.isStopped;
}

// May return null after warning, so callers test the result before using it.
NavAgent* NavMeshAI::Agent() {
    if (!meshAgent) WarnOnce("meshAgent is not set");
    return meshAgent.get();
}

// On failure `position` is left untouched, so a caller passing nextPos keeps its former target.
bool NavMeshAI::WaypointPosition(int index, glm::vec3& position) {
    if (index < 0 || index >= GetFixedLength() || !fixedPath[static_cast<size_t>(index)].transform) {
        WarnOnce("no waypoint " + std::to_string(index));
        return false;
    }
    position = fixedPath[static_cast<size_t>(index)].transform->position();
    return true;
}

void NavMeshAI::OnStart() {
    intervalTimer = 0;
    // Random targets take precedence over the waypoint list, as they do in OnFrame and
    // ExecutionNextPath.
    if (randomPath.use) {
        nextPos = GetNextRandomPath();
    } else if (!fixedPath.empty()) {
        indexPath = 0;
        WaypointPosition(0, nextPos);
    }
    if (run && !fixedPath.empty())
        if (NavAgent* agent = Agent()) agent->SetDestination(nextPos);
}

void NavMeshAI::OnFrame() {
    if (!run) return;
    NavAgent* agent = Agent();
    if (!agent || !Arrived(*agent)) return;
    // Reached only after arrival, so this measures waiting, not walking. With an interval of 0.5
    // and frames of 0.2 s, she leaves on the third frame.
    intervalTimer += Time::deltaTime;
    if (randomPath.use) {
        if (intervalTimer < randomIntervalTime) return;
        intervalTimer = 0;
        nextPos = GetNextRandomPath();
        agent->SetDestination(nextPos);
        return;
    }
    if (fixedPath.empty()) return;
    // Uses the wait of the waypoint she stands at, so it must be read before indexPath moves on.
    if (intervalTimer < GetCurrentPathInterval()) return;
    intervalTimer = 0;
    if (randomFixed) {
        // Uniform among the other waypoints: draw from one fewer and skip over the current one.
        int count = GetFixedLength();
        if (count > 1) {
            int drawn = Random::Range(0, count - 1);
            // With 4 waypoints and indexPath 1, draws of 0, 1 and 2 become 0, 2 and 3.
            indexPath = drawn >= indexPath ? drawn + 1 : drawn;
        } else {
            indexPath = 0;
        }
    } else {
        NextFixedPath();
    }
    if (!WaypointPosition(indexPath, nextPos)) return;
    // Also clears isStopped when a complete path exists, which lets an agent move again that
    // counted as arrived only because it was stopped.
    CheckPathAccessibleState(nextPos);
    agent->SetDestination(nextPos);
}

// Leaves the follower switched off: the caller starts it with ExecutionPath or by setting `run`.
void NavMeshAI::SetFixedPath(std::vector<Path> paths) {
    indexPath = 0;
    intervalTimer = 0;
    run = false;
    fixedPath = std::move(paths);
}

void NavMeshAI::ExecutionPath(int index) {
    glm::vec3 position;
    // Index and agent are checked before anything changes, so a bad call leaves the current walk
    // as it was.
    if (!WaypointPosition(index, position)) return;
    NavAgent* agent = Agent();
    if (!agent) return;
    run = true;
    intervalTimer = 0;
    CheckPathAccessibleState(position);
    agent->SetDestination(position);
    agent->isStopped = false;
}

// Moves on without waiting for arrival or the interval. With a single waypoint the index stays,
// but its position is read again, which re-aims at a waypoint that has moved.
void NavMeshAI::ExecutionNextPath() {
    NavAgent* agent = Agent();
    if (!agent) return;
    intervalTimer = 0;
    if (randomPath.use) {
        nextPos = GetNextRandomPath();
    } else {
        if (fixedPath.empty()) return;
        NextFixedPath();
        if (!WaypointPosition(indexPath, nextPos)) return;
    }
    CheckPathAccessibleState(nextPos);
    agent->SetDestination(nextPos);
}

float NavMeshAI::GetCurrentPathInterval() const {
    if (indexPath < 0 || indexPath >= GetFixedLength()) return 0;
    return fixedPath[static_cast<size_t>(indexPath)].intervalTime;
}

NavMeshAI::Path NavMeshAI::GetFarthestPath(const std::vector<Ref<Transform>>& transforms) const {
    return GetFarthestPath(transforms, transform().position());
}

NavMeshAI::Path NavMeshAI::GetFarthestPath(const std::vector<Ref<Transform>>& transforms,
                                           const glm::vec3& target) const {
    Path best;
    // Starts below any real distance so that a transform exactly at `target` can still win. Ties
    // keep the earlier entry; a list that is empty or all null returns a Path with a null
    // transform.
    float bestDistance = -1;
    for (const Ref<Transform>& t : transforms) {
        if (!t) continue;
        float distance = glm::distance(t->position(), target);
        if (distance > bestDistance) {
            bestDistance = distance;
            best.transform = t;
        }
    }
    return best;
}

// More than a query: the result also sets `run` and, inverted, the agent's isStopped.
bool NavMeshAI::CheckPathAccessibleState(const glm::vec3& pos) {
    NavAgent* agent = Agent();
    bool found = PathExists(scene(), transform().position(), pos);
    run = found;
    if (agent) agent->isStopped = !found;
    return found;
}

void NavMeshAI::NextFixedPath() {
    int count = GetFixedLength();
    // Turning round in a list of one would give index -1 or 1, both out of range.
    if (count <= 1) return;
    int old = indexPath;
    // With three waypoints and loopPath the order is 0, 1, 2, 1, 0, 1: the ends are not repeated.
    if (just) {
        if (old + 1 < count) {
            indexPath = old + 1;
        } else if (loopPath) {
            just = false;
            indexPath = old - 1;
        } // without looping she holds the last waypoint
    } else {
        if (old > 0) {
            indexPath = old - 1;
        } else if (loopPath) {
            just = true;
            indexPath = 1;
        } // without looping she holds the first waypoint
    }
}

// Returns the first drawn target that a complete path leads to. If the corners are unset or every
// draw fails, nextPos comes back unchanged.
glm::vec3 NavMeshAI::GetNextRandomPath() {
    glm::vec3 from = transform().position();
    if (!randomPath.staArea || !randomPath.endArea) {
        WarnOnce("randomPath corners are not set");
        return nextPos;
    }
    glm::vec3 a = randomPath.staArea->position();
    glm::vec3 b = randomPath.endArea->position();
    for (int draw = 0; draw < kMaxRandomDraws; ++draw) {
        // The corners may be given in either order, so each axis is sorted before drawing.
        float x = Random::Range(std::min(a.x, b.x), std::max(a.x, b.x));
        float z = Random::Range(std::min(a.z, b.z), std::max(a.z, b.z));
        float y = Random::Range(std::min(a.y, b.y), std::max(a.y, b.y));
        // maxDistance acts as a lower bound: with 3, a point 3 away is rejected and one 3.1 away
        // goes on. Testing it first spares the ray cast and path search.
        if (glm::distance(from, glm::vec3(x, y, z)) <= randomPath.maxDistance) continue;
        glm::vec3 target = RaycastPos(x, z);
        if (PathExists(scene(), from, target)) return target;
    }
    // Once per follower, not per position kept: the positions differ from one time to the next.
    if (!warnedRandom)
        WarnOnce("no reachable random target after " + std::to_string(kMaxRandomDraws) + " draws; keeping " +
                 Format(nextPos));
    warnedRandom = true;
    return nextPos;
}

// Casts from height 9 down 10 units, covering heights 9 to -1. A miss returns the origin, which
// the caller tests for a path like any other target.
glm::vec3 NavMeshAI::RaycastPos(float x, float z) {
    RaycastHit hit;
    if (!Physics::Raycast(glm::vec3(x, 9, z), glm::vec3(0, -1, 0), 10, hit) || !hit.object)
        return glm::vec3(0);
    glm::vec3 ground = hit.object->transform().position();
    Log("RaycastPos " + Format(ground));
    return ground;
}

void NavMeshAI::Describe(Fields& f) {
    f("run", run);
    f("fixedPath", fixedPath);
    f("loopPath", loopPath);
    f("randomFixed", randomFixed);
    f("just", just);
    f("randomPath", randomPath);
    f("randomIntervalTime", randomIntervalTime);
    f("intervalTimer", intervalTimer);
    f("nextPos", nextPos);
    f("indexPath", indexPath);
    f("meshAgent", meshAgent);
    f("warnedRandom", warnedRandom);
    f.Method("ExecutionPath", [this](const Json& args) -> Json {
        // Accepts the index bare or as the first array element: 2 and [2] are the same waypoint.
        ExecutionPath(args.is_array() && !args.empty() ? args[0].get<int>() : args.get<int>());
        return nullptr;
    });
    f.Method("ExecutionNextPath", [this](const Json&) -> Json {
        ExecutionNextPath();
        return nullptr;
    });
    f.Method("GetCurrentPathInterval", [this](const Json&) -> Json { return GetCurrentPathInterval(); });
    f.Method("GetFixedLength", [this](const Json&) -> Json { return GetFixedLength(); });
}

} // namespace nb
