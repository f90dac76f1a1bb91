/*
 * Carries out the body work for one character: sight, reach, walking, chase and damage, on parts
 * that Init looks up on the owner and its first child. The owner calls these steps from its own
 * frame. Most of them pass through Ready first, so a missing part costs a single log line and a
 * skipped step. Walking is shared: the path follower picks the destination, the agent travels, and
 * Move keeps the animator's Forward value in step with them. Hit points live in the owner and are
 * only read and written through IDestructibleObjects.
 */
#include "game/woman/Human.h"

#include "engine/core/DataFile.h"

#include <algorithm>
#include <limits>

#include "engine/anim/Animator.h"
#include "engine/anim/LookAtIK.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/player/PlayerManager.h"
#include "game/shared/AudioManager.h"
#include "game/shared/Interfaces.h"
#include "game/woman/LMath.h"
#include "game/woman/NavMeshAI.h"
#include "game/woman/WomanParameters.h"

namespace nb {

namespace {

SceneObject* PlayerObject() {
    // Looked up afresh on each call and never stored, so a change of level cannot leave an old
    // pointer behind. Null when no level is playing.
    ILevel* level = PlayingLevel();
    return level ? level->playerObject() : nullptr;
}

// Keeps a blend from overshooting on a long frame: 4 * 0.5 s would give a factor of 2, which
// glm::mix would carry past the target value.
float Clamp01(float t) {
    return std::clamp(t, 0.0f, 1.0f);
}

} // namespace

Human Human::Load(const std::string& path) {
    return Human(LoadDocument<Settings>(ReadJsonDocument(path, path)));
}

// The references must not come along: they point at the other owner's parts, and this record would
// then move that body. Assigning to a bound record therefore unbinds it, and Init has to follow.
Human& Human::operator=(const Human& other) {
    settings = other.settings;
    Unbind();
    return *this;
}

void Human::Unbind() {
    human = nullptr;
    transform = nullptr;
    eye = nullptr;
    animator = nullptr;
    meshAgent = nullptr;
    meshAI = nullptr;
    lookAtIK = nullptr;
    audioSource = nullptr;
    sleep = false;
    _lastFindPlayer = _findPlayer = _lookPlayer = false;
    warnedMissing = false;
}

// One flag serves all parts, so after the first report a different missing part is not logged
// until Unbind clears it. The result is passed through unchanged, which lets callers test and
// report in one expression.
bool Human::Ready(bool ok, const char* what) {
    if (!ok && !warnedMissing) {
        warnedMissing = true;
        Log(std::string("Human: ") + (human ? human->name : std::string("?")) + " lacks " + what);
    }
    return ok;
}

void Human::Init(SceneObject& owner) {
    human = owner;
    transform = owner.transform();
    auto* person = owner.GetComponent<IHuman>();
    eye = person ? person->eye() : nullptr;
    // The data file's hit points reach the owner here, so an owner that wants its starting value
    // must read it after Init.
    if (auto* body = owner.GetComponent<IDestructibleObjects>()) body->SetHp(settings.hp);
    // Animator and LookAtIK are looked for on the first child, the model; the other parts are
    // looked for on the owner itself. Reordering the children changes which object is taken for
    // the model.
    Transform* model = owner.transform().childCount() > 0 ? owner.transform().GetChild(0) : nullptr;
    animator = model ? model->object().GetComponent<Animator>() : nullptr;
    meshAgent = owner.GetComponent<NavAgent>();
    meshAI = owner.GetComponent<NavMeshAI>();
    lookAtIK = model ? model->object().GetComponent<LookAtIK>() : nullptr;
    audioSource = owner.GetComponent<AudioSource>();
    _lastFindPlayer = _findPlayer = _lookPlayer = false;
    sleep = false;
    // Only reports: Init has already bound whatever it found, and each step checks the parts it
    // needs.
    Ready(person && owner.GetComponent<IDestructibleObjects>() && animator && meshAgent && meshAI &&
              lookAtIK && audioSource,
          "one of: IHuman, IDestructibleObjects, NavAgent, NavMeshAI, AudioSource, or its model's "
          "Animator/LookAtIK");
}

void Human::LookPlayer() {
    // Saves the previous answer before the caller stores the new one with SetFindPlayer; comparing
    // the two afterwards shows a change. It comes before the early return, so it also happens when
    // the eye or player is missing.
    _lastFindPlayer = _findPlayer;
    SceneObject* player = PlayerObject();
    if (!Ready(human && eye && player, "an eye or the level's player")) return;
    glm::vec3 from = eye->transform().position();
    glm::vec3 toPlayer = player->transform().position() - from;
    float length = glm::length(toPlayer);
    RaycastHit hit;
    // A zero length is ruled out before the division. The first thing the ray hits within 10 units
    // must carry the Player tag, so anything solid in between hides the player.
    _lookPlayer = length > 0 &&
                  human->scene().System<PhysicsWorld>().Raycast(from, toPlayer / length, 10, hit) &&
                  hit.object && hit.object->CompareTag("Player");
}

bool Human::AttackPlayer() {
    SceneObject* player = PlayerObject();
    if (!Ready(transform && player, "its transform or the level's player")) return false;
    glm::vec3 toTarget = player->transform().position() - transform->position();
    // Height is dropped for the distance only; a player straight overhead counts as distance 0.
    // The angle below still uses the full direction.
    glm::vec3 flat = toTarget - glm::vec3(0, toTarget.y, 0);
    float distance = glm::length(flat);
    if (distance > settings.attackDis) return false;
    float angle = LMath::GetToTargetRotateAngle(transform->forward(), toTarget, transform->up());
    // Within 20 degrees she is left as she stands. Beyond that each frame closes a share of the
    // angle equal to the frame time: 90 degrees off at 0.02 s turns her 1.8 degrees.
    if (std::abs(angle) > 20) {
        glm::vec3 euler = transform->localEulerAngles();
        euler.y = glm::mix(euler.y, euler.y + angle, Clamp01(Time::deltaTime));
        transform->SetLocalEulerAngles(euler);
    }
    // With attackDis 1 and targetDis 0.7, a player 0.9 away makes her turn but still gives false.
    // Facing plays no part in the result.
    return distance <= settings.targetDis;
}

void Human::Move() {
    if (!Ready(animator && meshAgent && meshAI, "an Animator, a NavAgent or a NavMeshAI")) return;
    AnimatorStateInfo current = animator->GetCurrentStateInfo(0);
    if (current.IsName("BeAttack")) {
        meshAI->run = false;
        meshAgent->isStopped = true;
        return;
    }
    // Play is skipped when Move is already current, otherwise the walk would restart every frame.
    if (meshAgent->remainingDistance() > 0 && !current.IsName("Move")) animator->Play("Move", 0);
    float forward = animator->GetFloat(WomanParameters::Forward);
    if (NavMeshAI::Arrived(*meshAgent)) {
        animator->SetFloat(WomanParameters::Forward, glm::mix(forward, 0.0f, Clamp01(4 * Time::deltaTime)));
        return;
    }
    // Footsteps are a sound effect: the sound switch gates them, not the music switch.
    if (audioSource && AudioManager::instance)
        AudioManager::instance->PlaySoundUnlessPlaying(*audioSource, "HumanWalk");
    // Set again on each walking frame, so a changed walkSpeed takes effect at once.
    meshAgent->speed = settings.walkSpeed;
    animator->SetFloat(WomanParameters::Forward, glm::mix(forward, 1.0f, Clamp01(Time::deltaTime)));
}

void Human::GoPlayer() {
    ToPlayer();
}

void Human::ToPlayer() {
    SceneObject* player = PlayerObject();
    if (!Ready(meshAI && player, "a NavMeshAI or the level's player")) return;
    NavMeshAI::Path chase;
    // The waypoint holds the player's transform, not a position, so the chase follows a player
    // that moves.
    chase.transform = player->transform();
    chase.intervalTime = 0.5f;
    meshAI->SetFixedPath({chase});
    meshAI->ExecutionPath(0);
}

void Human::StopMove() {
    if (meshAgent) meshAgent->isStopped = true;
    if (meshAI) meshAI->run = false;
}

void Human::SetMeshAIPath(const std::vector<Ref<Transform>>& path) {
    if (!Ready(meshAI.get() != nullptr, "a NavMeshAI")) return;
    std::vector<NavMeshAI::Path> paths;
    paths.reserve(path.size());
    // Interval 0: no wait at the points of such a route.
    for (const Ref<Transform>& point : path) paths.push_back({point, 0});
    meshAI->SetFixedPath(std::move(paths));
    meshAI->run = true;
}

void Human::BeAttack(int attack) {
    if (SceneObject* player = PlayerObject())
        if (auto* manager = player->GetComponent<PlayerManager>()) manager->Found();
    auto* body = human ? human->GetComponent<IDestructibleObjects>() : nullptr;
    if (!Ready(body != nullptr, "an IDestructibleObjects")) return;
    // Saturates instead of overflowing; the owner keeps its hit points from going below 0.
    long long next = static_cast<long long>(body->hp()) - attack;
    body->SetHp(static_cast<int>(
        std::clamp<long long>(next, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    if (body->hp() > 0) return;
    // From here on she is dead: the follower, agent and gaze are switched off so that nothing
    // moves the body while Dead plays.
    if (meshAI) meshAI->run = false;
    if (meshAgent) meshAgent->SetEnabled(false);
    if (lookAtIK) lookAtIK->SetEnabled(false);
    if (animator) animator->Play("Dead", 0);
}

void Human::Settings::Describe(Fields& f) {
    // Ranges a room of the home can hold: her hit points as the battle's bar shows them, a walk
    // from a stroll to a run, reaches from a hand's length to across a room.
    f("hp", hp, 1, 10000);
    f("walkSpeed", walkSpeed, 0.1f, 5.0f);
    f("attackDis", attackDis, 0.1f, 10.0f);
    f("targetDis", targetDis, 0.1f, 10.0f);
}

void Human::Describe(Fields& f) {
    settings.Describe(f);
    f("human", human);
    f("transform", transform);
    f("eye", eye);
    f("animator", animator);
    f("meshAgent", meshAgent);
    f("meshAI", meshAI);
    f("lookAtIK", lookAtIK);
    f("_lastFindPlayer", _lastFindPlayer);
    f.Property(
        "lastFindPlayer", [this] { return _lastFindPlayer; }, [this](bool v) { _lastFindPlayer = v; });
    f("_findPlayer", _findPlayer);
    f.Property(
        "findPlayer", [this] { return _findPlayer; }, [this](bool v) { _findPlayer = v; });
    f("_lookPlayer", _lookPlayer);
    f.Property(
        "lookPlayer", [this] { return _lookPlayer; }, [this](bool v) { _lookPlayer = v; });
    f("sleep", sleep);
    f("audioSource", audioSource);
    f.Method("StopMove", [this](const Json&) -> Json {
        StopMove();
        return nullptr;
    });
    f.Method("GoPlayer", [this](const Json&) -> Json {
        GoPlayer();
        return nullptr;
    });
    f.Method("BeAttack", [this](const Json& args) -> Json {
        // Takes both [3] and a bare 3.
        BeAttack(args.is_array() && !args.empty() ? args[0].get<int>() : args.get<int>());
        return nullptr;
    });
}

} // namespace nb
