#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/ScriptControl.h"
#include "game/player/PlayerManager.h"
#include "game/shared/HumanSkin.h"
#include "game/tasks/HoldItme.h"
#include "game/woman/HandSwat.h"
#include "game/woman/HumanWeapon.h"
#include "game/woman/Spray.h"
#include "game/woman/Woman.h"

namespace nb {

namespace {

constexpr int kFinger = 7;         // a finger of its own, apart from those a script uses
constexpr float kCruise = 1.25f;   // flying height between rooms, metres
constexpr float kReached = 0.18f;  // a route point counts as passed this close
constexpr float kLook = 0.6f;      // how far ahead the nose checks for furniture
constexpr float kStep = 24;        // pixels a finger moves for one look step
constexpr int kReplanFrames = 120; // the route is planned again this often
constexpr float kMouthRay = PlayerManager::kMouthRay;

// NB_AUTOPILOT_DEBUG=1 prints the route and progress; read once.
bool Debugging() {
    static const bool on = std::getenv("NB_AUTOPILOT_DEBUG") != nullptr;
    return on;
}

float Degrees(float radians) {
    return radians * 57.29578f;
}

// -180…180
float Wrap(float degrees) {
    degrees = std::fmod(degrees + 180.0f, 360.0f);
    if (degrees < 0) degrees += 360.0f;
    return degrees - 180.0f;
}

bool Bounds(const SceneObject& object, glm::vec3& min, glm::vec3& max) {
    Collider* c = object.GetComponent<Collider>();
    if (!c) return false;
    c->WorldBounds(min, max);
    return min.x <= max.x;
}

bool IsWithin(const SceneObject* object, const SceneObject& root) {
    for (const Transform* t = object ? &object->transform() : nullptr; t; t = t->parent())
        if (&t->object() == &root) return true;
    return false;
}

} // namespace

Autopilot::Autopilot(SceneObject& mosquito, SceneObject& target) : mosquito_(&mosquito), target_(&target) {
    Plan();
}

Autopilot::~Autopilot() {
    Release();
}

glm::vec3 Autopilot::AimPoint() const {
    if (Collider* c = target_->GetComponent<Collider>()) {
        glm::vec3 min, max;
        c->WorldBounds(min, max);
        if (min.x <= max.x) return (min + max) * 0.5f;
    }
    return target_->transform().position();
}

void Autopilot::Plan() {
    framesSincePlan_ = 0;
    route_.clear();
    next_ = 0;
    glm::vec3 from = mosquito_->transform().position(), to = AimPoint();
    NavPath path;
    NavMeshHit start, end;
    // Between rooms it follows the floor's mesh at flying height; within a room it flies straight.
    if (glm::distance(glm::vec2(from.x, from.z), glm::vec2(to.x, to.z)) > 1.5f &&
        NavMesh::SamplePosition({from.x, 0, from.z}, 2.0f, start) &&
        NavMesh::SamplePosition({to.x, 0, to.z}, 2.0f, end) &&
        NavMesh::CalculatePath(start.position, end.position, path)) {
        for (size_t i = 1; i + 1 < path.corners.size(); ++i)
            route_.push_back({path.corners[i].x, std::max(kCruise, to.y), path.corners[i].z});
    }
    // The last stretch: from a little way off the target, on a side where it shows (her arm may lie
    // over the zone, a pillow or a wall may hide it), at most 45° above it, since right above it the
    // nose cannot point down far enough. Where it shows from no side, from a little above it on the
    // side it comes from. An item carried into a volume comes in higher: it hangs below the mouth
    // and must clear the edge of what it is put into.
    Collider* volume = target_->GetComponent<Collider>();
    float rise = volume && volume->isTrigger && !Carried().empty() ? 0.35f : 0.1f;
    glm::vec3 before = route_.empty() ? from : route_.back();
    glm::vec3 flat = glm::vec3(to.x - before.x, 0, to.z - before.z);
    float length = glm::length(flat);
    glm::vec3 approach = length > 0.05f ? flat / length : glm::vec3(0, 0, 1);
    glm::vec3 side;
    if (OpenSide(before, side)) {
        glm::vec3 start = to + side * 0.3f;
        if (glm::distance(before, start) > 0.1f) route_.push_back(start);
    } else if (length > 0.35f || before.y - to.y > 0.2f) {
        route_.push_back(to - approach * 0.28f + glm::vec3(0, rise, 0));
    }
    route_.push_back(to);
    if (Debugging()) {
        std::fprintf(stderr, "plan from [%.2f %.2f %.2f]:", from.x, from.y, from.z);
        for (auto& p : route_) std::fprintf(stderr, " [%.2f %.2f %.2f]", p.x, p.y, p.z);
        std::fprintf(stderr, "\n");
    }
}

std::vector<HoldItme*> Autopilot::Carried() const {
    std::vector<HoldItme*> carried;
    auto* player = mosquito_->GetComponent<PlayerManager>();
    if (player && player->hold)
        for (HoldItme* item : player->hold->GetComponentsInChildren<HoldItme>())
            if (item->hold) carried.push_back(item);
    return carried;
}

// A carried item hangs right in front of the mouth, so the mouth ray meets the item and nothing
// beyond it: carrying, the item is what has to get there (a player lets go once it is over the
// place). It has arrived once the middle of each of its parts is inside the target (the candle's
// flame as well as the candle).
bool Autopilot::CarriedOnTarget() const {
    Collider* target = target_->GetComponent<Collider>();
    if (!target) return false;
    for (HoldItme* item : Carried()) {
        bool inside = false;
        for (Collider* part : item->object().GetComponentsInChildren<Collider>()) {
            glm::vec3 min, max;
            if (!Bounds(part->object(), min, max)) continue;
            inside = target->ContainsPoint((min + max) * 0.5f);
            if (!inside) break;
        }
        if (inside) return true;
    }
    return false;
}

// The side, of a few around the target and above it, from which a ray meets the target before anything
// else, and nearest the way it comes from; false when it shows from none.
bool Autopilot::OpenSide(glm::vec3 from, glm::vec3& side) const {
    PhysicsWorld& physics = mosquito_->scene().System<PhysicsWorld>();
    glm::vec3 to = AimPoint();
    glm::vec3 toward = from - to;
    toward = glm::length(toward) > 1e-3f ? glm::normalize(toward) : glm::vec3(0, 1, 0);
    float best = -2;
    for (float elevation : {0.0f, 25.0f, 45.0f}) {
        for (int i = 0; i < 8; ++i) {
            float azimuth = glm::radians(45.0f * float(i)), up = glm::radians(elevation);
            glm::vec3 d(std::cos(up) * std::sin(azimuth), std::sin(up), std::cos(up) * std::cos(azimuth));
            RaycastHit hit;
            // Room to hover there, and the target the first thing on the way in.
            if (physics.Raycast(to, d, 0.35f, hit, kAllLayers, QueryTriggers::Ignore) &&
                !IsWithin(hit.object, *target_) && !IsWithin(hit.object, *mosquito_))
                continue;
            glm::vec3 start = to + d * 0.3f;
            if (!physics.Raycast(start, -d, 0.32f, hit, kAllLayers, QueryTriggers::Ignore) ||
                !IsWithin(hit.object, *target_))
                continue;
            float score = glm::dot(d, toward);
            if (score > best) best = score, side = d;
        }
    }
    return best > -2;
}

bool Autopilot::MouthOnTarget() const {
    if (CarriedOnTarget()) return true;
    // An item carried into a volume has not arrived while the mouth only touches the volume's edge.
    Collider* volume = target_->GetComponent<Collider>();
    if (volume && volume->isTrigger && !Carried().empty()) return false;
    RaycastHit hit;
    const Transform& t = mosquito_->transform();
    return mosquito_->scene().System<PhysicsWorld>().Raycast(t.position(), t.forward(), kMouthRay, hit) &&
           IsWithin(hit.object, *target_);
}

bool Autopilot::Blocked(glm::vec3 from, glm::vec3 direction, float distance) const {
    RaycastHit hit;
    if (!mosquito_->scene().System<PhysicsWorld>().Raycast(from, direction, distance, hit, kAllLayers,
                                                           QueryTriggers::Ignore))
        return false;
    if (IsWithin(hit.object, *target_) || IsWithin(hit.object, *mosquito_)) return false;
    if (Debugging()) std::fprintf(stderr, "in the way: %s\n", hit.object->Path().c_str());
    // Flying to a part of her, the rest of her is where it lands anyway, not in the way.
    return !(target_->CompareTag("Human") && hit.object->CompareTag("Human"));
}

void Autopilot::Look(float turn, float tilt) {
    // The look control turns by one step per finger move, along the axis the finger moved more.
    if (std::abs(turn) < 2 && std::abs(tilt) < 1) return;
    glm::vec2 centre(760, 380);
    if (!fingerDown_ || glm::distance(finger_, centre) > 200) {
        if (fingerDown_) script::Touch("up", kFinger, finger_);
        finger_ = centre;
        fingerDown_ = script::Touch("down", kFinger, finger_).empty();
        return;
    }
    if (std::abs(turn) / 4 >= std::abs(tilt) / 2)
        finger_.x += turn > 0 ? kStep : -kStep;
    else
        finger_.y += tilt > 0 ? -kStep : kStep; // the finger moving down the screen tilts the nose down
    script::Touch("move", kFinger, finger_);
}

// Something in the way that is not the target: over it where there is room above, else round it
// by the freer side, through a point to fly to first.
void Autopilot::Detour(glm::vec3 position, glm::vec3 direction) {
    glm::vec3 flat(direction.x, 0, direction.z);
    flat = glm::length(flat) > 1e-3f ? glm::normalize(flat) : mosquito_->transform().forward();
    glm::vec3 side = glm::cross(glm::vec3(0, 1, 0), flat) * (leftFirst_ ? -1.0f : 1.0f);
    leftFirst_ = !leftFirst_;
    const glm::vec3 ways[] = {glm::vec3(0, 1, 0), side, -side, -flat};
    for (glm::vec3 way : ways) {
        glm::vec3 point = position + way * 0.45f + flat * (way.y > 0 ? 0.15f : 0.0f);
        if (!Blocked(position, glm::normalize(point - position), glm::distance(point, position) + 0.1f)) {
            detourPoint_ = point;
            detourFrames_ = 60;
            return;
        }
    }
}

bool Autopilot::Step() {
    if (!mosquito_ || !target_) return false;
    if (MouthOnTarget()) {
        Release();
        return true;
    }
    const Transform& t = mosquito_->transform();
    glm::vec3 position = t.position();
    if (++framesSincePlan_ > kReplanFrames) Plan();
    // Not getting anywhere while pushing (turning on the spot is not being stuck): go round whatever
    // holds it.
    if (pushing_ && ++framesSinceCheck_ >= 90) {
        framesSinceCheck_ = 0;
        if (glm::distance(position, lastCheck_) < 0.08f && detourFrames_ == 0) Detour(position, t.forward());
        lastCheck_ = position;
    }

    while (next_ + 1 < route_.size() && glm::distance(position, route_[next_]) < kReached) ++next_;
    glm::vec3 goal = next_ + 1 == route_.size() ? AimPoint() : route_[next_];
    if (detourFrames_ > 0) {
        --detourFrames_;
        if (glm::distance(position, detourPoint_) < kReached) detourFrames_ = 0;
        goal = detourPoint_;
        if (detourFrames_ == 0) Plan();
    }
    glm::vec3 toGoal = goal - position;
    float distance = glm::length(toGoal);
    glm::vec3 direction = distance > 1e-4f ? toGoal / distance : t.forward();

    float turnError = 0, tiltError = 0;
    float off = Errors(direction, turnError, tiltError);

    if (detourFrames_ == 0 && off < 25 && Blocked(position, direction, std::min(kLook, distance - 0.03f)))
        Detour(position, direction);

    if (Debugging() && framesSincePlan_ % 30 == 0)
        std::fprintf(stderr, "at [%.2f %.2f %.2f] goal %zu [%.2f %.2f %.2f] turn %.0f tilt %.0f detour %d\n",
                     position.x, position.y, position.z, next_, goal.x, goal.y, goal.z, turnError, tiltError,
                     detourFrames_);
    Look(turnError, tiltError);
    float push = off > 25 ? 0 : std::clamp(distance * 1.5f, 0.25f, 1.0f) * (1 - off / 30);
    pushing_ = push > 0;
    script::Axis("Horizontal", 0);
    script::Axis("Vertical", push);
    return false;
}

float Autopilot::Errors(glm::vec3 direction, float& turnError, float& tiltError) const {
    glm::vec3 angles = mosquito_->transform().eulerAngles();
    turnError = Wrap(Degrees(std::atan2(direction.x, direction.z)) - angles.y);
    float wantedTilt = std::clamp(Degrees(-std::asin(std::clamp(direction.y, -1.0f, 1.0f))), -55.0f, 55.0f);
    tiltError = wantedTilt - Wrap(angles.x);
    return std::max(std::abs(turnError), std::abs(tiltError));
}

float Autopilot::Face(glm::vec3 point) {
    glm::vec3 toward = point - mosquito_->transform().position();
    if (glm::length(toward) < 1e-4f) return 0;
    float turnError = 0, tiltError = 0;
    float off = Errors(glm::normalize(toward), turnError, tiltError);
    Look(turnError, tiltError);
    return off;
}

void Autopilot::Release() {
    script::Axis("Horizontal", 0);
    script::Axis("Vertical", 0);
    if (fingerDown_) script::Touch("up", kFinger, finger_);
    fingerDown_ = false;
}

std::string Autopilot::Where() const {
    if (!mosquito_ || !target_) return "the mosquito or the target is gone";
    glm::vec3 p = mosquito_->transform().position(), aim = AimPoint();
    char text[200];
    std::snprintf(text, sizeof text, "the mosquito is at [%.2f, %.2f, %.2f], %.2f m from %s", p.x, p.y, p.z,
                  glm::distance(p, aim), target_->Path().c_str());
    return text;
}

// ---- the battle --------------------------------------------------------------------------------

namespace {
constexpr float kCloseIn = 1.8f;  // nearer her than this (flat) it circles her instead of flying
constexpr float kKeepOff = 1.2f;  // between stings it keeps this far from her, beyond her spray
constexpr float kCircling = 0.8f; // the stick's sideways push while it circles her
constexpr int kStuckFrames = 45;  // circling this long without getting anywhere: the other way
constexpr float kStuckMetres = 0.04f;
constexpr float kLow = 0.45f;         // circling height, under her hand's reach, metres
constexpr float kReachMargin = 0.15f; // a zone this far outside her hand's reach still counts as in it
constexpr int kKeepTargetFrames = 60;
constexpr float kLowestZone = 0.2f;
constexpr float kPuffWatch = 0.7f; // a puff this close and closing is stepped out of the way of
constexpr int kDodgeFrames = 12;
constexpr float kPuffMargin = 0.06f;
} // namespace

StingRun::StingRun(SceneObject& mosquito, Woman& her) : mosquito_(&mosquito), her_(&her) {}

// The nearest of her hit zones that her hand cannot reach, of her body rather than her arms; the
// nearest of her body's zones when her hand reaches them all.
SceneObject& StingRun::Target() const {
    glm::vec3 from = mosquito_->transform().position();
    auto* swat = her_->GetComponent<HandSwat>();
    SceneObject *best = nullptr, *fallback = nullptr;
    float bestDistance = 1e9f, fallbackDistance = 1e9f;
    for (HumanSkin* skin : mosquito_->scene().FindComponents<HumanSkin>()) {
        if (!skin->transform().IsChildOf(her_->transform())) continue;
        BloodType part = skin->bloodType;
        if (part == BloodType::Arm || part == BloodType::Face || part == BloodType::Normal) continue;
        glm::vec3 at = skin->transform().position();
        if (at.y < kLowestZone) continue; // her feet, on the floor
        float d = glm::distance(at, from);
        if (part != BloodType::Leg && d < fallbackDistance) fallbackDistance = d, fallback = &skin->object();
        if (swat && swat->shoulder &&
            glm::distance(at, swat->shoulder->position()) <= swat->reach + kReachMargin)
            continue;
        if (d < bestDistance) bestDistance = d, best = &skin->object();
    }
    if (best) return *best;
    if (fallback) return *fallback;
    return her_->object();
}

// The sting reaches her from here: the sting's ray meets one of her hit zones.
bool StingRun::OnHer() const {
    RaycastHit hit;
    const Transform& t = mosquito_->transform();
    return mosquito_->scene().System<PhysicsWorld>().Raycast(t.position(), t.forward(),
                                                             PlayerManager::kStingRay, hit) &&
           hit.object->GetComponent<HumanSkin>() && IsWithin(hit.object, her_->object());
}

bool StingRun::Step() {
    if (!mosquito_ || !her_) return false;
    auto* player = mosquito_->GetComponent<PlayerManager>();
    if (!player) return false;
    if (!pilot_ || ++framesOnTarget_ >= kKeepTargetFrames) {
        SceneObject& next = Target();
        if (!pilot_ || pilot_->target() != &next) pilot_ = std::make_unique<Autopilot>(*mosquito_, next);
        framesOnTarget_ = 0;
    }
    const SceneObject& target = *pilot_->target();
    glm::vec3 at = mosquito_->transform().position(), herAt = her_->transform().position();
    float apart = glm::distance(glm::vec2(at.x, at.z), glm::vec2(herAt.x, herAt.z));
    bool ready = Time::time - lastSting_ >= player->attackTime;
    if (Debugging() && player->hp() != lastHp_) {
        std::fprintf(stderr, "hit at %.1f s, hp %d, %s, apart %.2f, height %.2f\n", Time::time, player->hp(),
                     ready ? "going in" : "backing out", apart, at.y);
        lastHp_ = player->hp();
    }
    if (ready && OnHer()) {
        lastSting_ = Time::time;
        if (Debugging())
            std::fprintf(stderr, "sting at %.1f s, her hp %d, mine %d\n", Time::time, her_->hp(),
                         player->hp());
        return true;
    }
    // Far off: flown to her by the route.
    if (apart > kCloseIn) {
        pilot_->Step();
        return false;
    }
    if (++framesCircling_ >= kStuckFrames) {
        if (glm::distance(at, lastCheck_) < kStuckMetres) side_ = -side_;
        lastCheck_ = at;
        framesCircling_ = 0;
    }
    // Close by, it darts in while the sting is ready and backs out sideways once it has stung, so that
    // whatever she aims at where it was meets air. Going in it dives at the zone; backing out, the
    // nose tips up while it is above its circling height and down while below, so that backing out
    // brings it there.
    glm::vec3 zone = target.transform().position();
    glm::vec3 level(zone.x, at.y + std::clamp(2 * (at.y - kLow), -1.0f, 1.0f), zone.z);
    float off = pilot_->Face(ready ? zone : level);
    float across = kCircling * side_, in = apart < kKeepOff ? -1.0f : 0.0f;
    if (ready) across = 0, in = off < 20 ? 1.0f : 0.3f;
    if (dodgeFrames_ > 0 || PuffComing(away_)) {
        if (dodgeFrames_ == 0) dodgeFrames_ = kDodgeFrames;
        --dodgeFrames_;
        Push(away_);
    } else {
        script::Axis("Horizontal", across);
        script::Axis("Vertical", in);
    }
    if (Debugging() && framesCircling_ % 15 == 0)
        std::fprintf(stderr, "%s at [%.2f %.2f %.2f] apart %.2f target %s %.2f m hp %d%s\n",
                     ready ? "in" : "out", at.x, at.y, at.z, apart, target.name.c_str(),
                     glm::distance(at, zone), player->hp(), dodgeFrames_ > 0 ? " dodging" : "");
    return false;
}

// Pushes the stick so that the mosquito flies along `way` (flat), whichever way it faces: the stick
// pushes along the camera's flat forward and its right.
void StingRun::Push(glm::vec3 way) {
    auto* player = mosquito_->GetComponent<PlayerManager>();
    const Transform& view =
        player && player->backCamera ? player->backCamera->transform() : mosquito_->transform();
    glm::vec3 forward(view.forward().x, 0, view.forward().z), right(view.right().x, 0, view.right().z);
    if (glm::length(forward) > 1e-3f) forward = glm::normalize(forward);
    if (glm::length(right) > 1e-3f) right = glm::normalize(right);
    script::Axis("Horizontal", std::clamp(glm::dot(way, right), -1.0f, 1.0f));
    script::Axis("Vertical", std::clamp(glm::dot(way, forward), -1.0f, 1.0f));
}

// A puff of her spray flying at the mosquito, close: `away` is the way across its flight, on the
// side the mosquito is already on.
bool StingRun::PuffComing(glm::vec3& away) const {
    glm::vec3 at = mosquito_->transform().position();
    for (Spray* puff : mosquito_->scene().FindComponents<Spray>()) {
        auto* weapon = puff->GetComponent<HumanWeapon>();
        auto* body = puff->GetComponent<Rigidbody>();
        if (!weapon || !weapon->use() || !body) continue;
        glm::vec3 offset = at - puff->transform().position(), velocity = body->velocity();
        if (glm::length(offset) > kPuffWatch || glm::dot(offset, velocity) <= 0) continue;
        // Only one that would meet it: its line passes within its own size (it spreads) and a margin.
        glm::vec3 along = glm::normalize(velocity);
        float miss = glm::length(offset - along * glm::dot(offset, along));
        float size = 0;
        if (auto* sphere = puff->GetComponent<SphereCollider>())
            size = sphere->radius * puff->transform().localScale().x;
        if (miss > size + kPuffMargin) continue;
        glm::vec3 across = glm::cross(glm::vec3(0, 1, 0), velocity);
        across.y = 0;
        across = glm::length(across) > 1e-4f ? glm::normalize(across) : glm::vec3(1, 0, 0);
        if (glm::dot(across, offset) < 0) across = -across;
        away = across;
        return true;
    }
    return false;
}

void StingRun::Release() {
    if (pilot_) pilot_->Release();
    script::Axis("Horizontal", 0);
    script::Axis("Vertical", 0);
}

std::string StingRun::Where() const {
    if (pilot_) return pilot_->Where();
    if (!mosquito_) return "the mosquito is gone";
    glm::vec3 p = mosquito_->transform().position();
    char text[120];
    std::snprintf(text, sizeof text, "the mosquito is at [%.2f, %.2f, %.2f]", p.x, p.y, p.z);
    return text;
}

} // namespace nb
