/*
 * Holds an agent's path state and the requests that change it, while NavWorld, a friend class,
 * plans the path and moves the object. Asking for a destination only records it and marks the path
 * pending. Enabling and disabling the component enter it in NavWorld's agent list and take it out.
 */
#include "engine/nav/NavAgent.h"

#include "engine/core/Scene.h"
#include "engine/nav/NavWorld.h"

namespace nb {

bool NavAgent::SetDestination(const glm::vec3& target) {
    // Asked again for where it has arrived and still stands: the answer is already known. Without
    // this a caller that re-aims every frame would keep the path pending and never see arrival.
    if (arrived_ && !pathPending_ && target == destination_ && transform().position() == arrivedAt_)
        return true;
    arrived_ = false;
    destination_ = target;
    pathPending_ = true;
    return true;
}

void NavAgent::MarkArrived(bool atDestination) {
    ResetPath();
    // Set after ResetPath, which clears the flag.
    arrived_ = atDestination; // the end of a partial path may lead further once a door opens
    arrivedAt_ = transform().position();
}

// The old path is dropped even when no mesh is in reach; the object then stays where it is.
bool NavAgent::Warp(const glm::vec3& position) {
    NavMeshHit hit;
    ResetPath();
    if (!scene().System<NavWorld>().SamplePosition(position, kSearchRadius, hit)) {
        onMesh_ = false;
        return false;
    }
    transform().SetPosition(hit.position);
    onMesh_ = true;
    return true;
}

void NavAgent::ResetPath() {
    arrived_ = false;
    pathPending_ = false;
    hasPath_ = false;
    remainingDistance_ = 0;
    corners_.clear();
    nextCorner_ = 0;
    velocity_ = glm::vec3(0);
    currentSpeed_ = 0;
}

void NavAgent::OnEnable() {
    auto& world = scene().System<NavWorld>();
    // A second entry would make NavWorld move the agent twice per frame.
    if (std::find(world.agents_.begin(), world.agents_.end(), this) == world.agents_.end())
        world.agents_.push_back(this);
}

// The path itself is kept, so an agent enabled again walks on from a standing start.
void NavAgent::OnDisable() {
    if (auto* world = scene().FindSystem<NavWorld>()) std::erase(world->agents_, this);
    velocity_ = glm::vec3(0);
    currentSpeed_ = 0;
}

void NavAgent::Describe(Fields& f) {
    f("speed", speed);
    f("angularSpeed", angularSpeed);
    f("acceleration", acceleration);
    f("stoppingDistance", stoppingDistance);
    f("isStopped", isStopped);
    f.Property(
        "destination", [this] { return destination_; }, [this](const glm::vec3& p) { SetDestination(p); });
    f("pathPending", pathPending_);
    f("hasPath", hasPath_);
    f("remainingDistance", remainingDistance_);
    f("velocity", velocity_);
    f("isOnNavMesh", onMesh_);
    f("corners", corners_);
    f.Method("SetDestination", [this](const Json& args) -> Json {
        glm::vec3 p;
        // An array of one element is unwrapped, so the point may be given bare or as the only item
        // of an argument list.
        FieldCodec<glm::vec3>::FromJson(args.is_array() && args.size() == 1 ? args[0] : args, p);
        return SetDestination(p);
    });
    f.Method("Warp", [this](const Json& args) -> Json {
        glm::vec3 p;
        FieldCodec<glm::vec3>::FromJson(args.is_array() && args.size() == 1 ? args[0] : args, p);
        return Warp(p);
    });
    f.Method("ResetPath", [this](const Json&) -> Json {
        ResetPath();
        return nullptr;
    });
}

} // namespace nb
