/*
 * Turns the stick into motion, animation and sound for the mosquito. Each physics step reads the
 * stick into h and v, lays it on the back camera's heading, lets Move() change the body's
 * velocity, and then sets the animator and the looping sound from the results, so the sound hears
 * the speed just set. PlayerManager's inSmoking switches the step between flying and holding still
 * to draw. The one-shot actions below are called from outside the step, and the per-frame pass
 * deals just with pausing the loop.
 */
#include "game/player/PlayerController.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/InstanceSlots.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/player/PlayerManager.h"
#include "game/shared/AudioManager.h"

namespace nb {

NB_INSTANCE_SLOT(PlayerController);

namespace {
constexpr float kAnimatorDamping = 0.1f;
// The buzz: at this share of full speed and below, with the stick at rest, it falls silent; from
// its quietest (hovering against the stick) it swells to full volume at full speed.
constexpr float kBuzzStopShare = 0.1f;
constexpr float kBuzzQuietest = 0.4f;
} // namespace

void PlayerController::OnStart() {
    instance = this;
    SceneObject& self = object();
    // The first child's animator is the starting choice; PlayerManager::ChangeFBX points this at
    // another child's when it shows that model.
    animator = self.ChildCount() > 0 ? self.Child(0).GetComponent<Animator>() : nullptr;
    playerManager = GetComponent<PlayerManager>();
    audioSource = GetComponent<AudioSource>();
}

bool PlayerController::Ready() {
    if (playerRigidbody && playerManager && playerManager->backCamera) return true;
    WarnOnce("playerRigidbody, PlayerManager or backCamera missing");
    return false;
}

void PlayerController::OnPhysicsStep() {
    if (!Ready()) return;
    h = Input::GetAxis("Horizontal");
    v = Input::GetAxis("Vertical");
    Transform& camera = playerManager->backCamera->transform();
    glm::vec3 flatForward = camera.forward();
    // The camera's pitch is taken out and the rest scaled back to length 1, so looking down
    // neither pushes the body down nor weakens the push. A camera looking straight down has no
    // heading, and v then adds nothing.
    flatForward.y = 0;
    float length = glm::length(flatForward);
    flatForward = length > 0 ? flatForward / length : glm::vec3(0);
    playerMove = v * flatForward + h * camera.right();
    Move();
    UpdateAnimator();
    UpdateHeldSound();
}

void PlayerController::OnFrame() {
    // The held sound waits out a paused game (no physics steps run then to stop it).
    if (!audioSource) return;
    bool frozen = Time::timeScale == 0;
    if (frozen && !audioSource->isPaused()) audioSource->Pause();
    if (!frozen && audioSource->isPaused()) audioSource->UnPause();
}

void PlayerController::OnDisable() {
    if (audioSource) AudioManager::StopLoop(*audioSource);
}

void PlayerController::UpdateHeldSound() {
    if (!AudioManager::instance || !audioSource) return;
    AudioManager& audio = *AudioManager::instance;
    if (playerManager->inSmoking) {
        audio.PlayLoop(*audioSource, "Smoking");
        return;
    }
    // The drag takes the share t of the speed each step, so a full push settles at push × (1 − t) / t.
    float t = std::clamp(Time::deltaTime, 1e-3f, 1.0f);
    // At rest between push and drag, speed = (speed + push) × (1 − t). With a gain of 0.01 and t =
    // 0.02 that gives 0.01 × 0.98 / 0.02 = 0.49. The lower bound on t keeps the division finite.
    float fullSpeed = std::max(forwardSpeed, turnSpeed) * (1 - t) / t;
    float share = fullSpeed > 0 ? std::min(glm::length(playerRigidbody->velocity()) / fullSpeed, 1.0f) : 0;
    // Both conditions are needed: a released stick lets the buzz fade while the body still glides,
    // and hovering with the stick pushed keeps it audible.
    if (h == 0 && v == 0 && share <= kBuzzStopShare) {
        AudioManager::StopLoop(*audioSource);
        return;
    }
    // Half of full speed plays at 0.4 + 0.6 × 0.5 = 0.7.
    audio.PlayLoop(*audioSource, "MosquitoMove", kBuzzQuietest + (1 - kBuzzQuietest) * share);
}

void PlayerController::Move() {
    // During the hit animation neither push nor drag is applied, so the body keeps the velocity it
    // had.
    if (animator && animator->GetCurrentStateInfo(0).IsName("BeAttack")) return;
    // A diagonal push of (1, 1) would be 1.41 long and fly faster than a straight one; shorter
    // pushes keep their length, so a half push stays a half push.
    if (glm::length(playerMove) > 1) playerMove = glm::normalize(playerMove);
    playerMove = transform().InverseTransformDirection(playerMove);
    playerTurn = std::atan2(playerMove.x, playerMove.z);
    playerForward = playerMove.z;
    Rigidbody& body = *playerRigidbody;
    if (playerManager->inSmoking) {
        // The glide is stopped once, on the first step of a draw; lastInSmoking tells that step
        // from the later ones.
        if (!lastInSmoking) body.SetVelocity(glm::vec3(0));
        playerMove = glm::vec3(0);
        playerTurn = 0;
        playerForward = 0;
    } else {
        glm::vec3 velocity = body.velocity();
        // Pushed along the stick's direction as the camera sees it: straight back is straight back.
        velocity += transform().right() * playerMove.x * turnSpeed;
        velocity += transform().forward() * playerForward * forwardSpeed;
        float t = std::clamp(Time::deltaTime, 0.0f, 1.0f);
        // At a step of 0.02 s, 98% of the speed is kept. The clamp on t means a step of a second
        // or more stops the body and can't reverse it.
        body.SetVelocity(velocity * (1 - t));
    }
    lastInSmoking = playerManager->inSmoking;
}

void PlayerController::UpdateAnimator() {
    if (!animator) return;
    bool moving = animator->GetCurrentStateInfo(0).IsName("Move");
    // Outside the Move state both parameters are damped toward 0, so no old lean is left when
    // flight resumes.
    animator->SetFloat("Forward", moving ? v : 0, kAnimatorDamping, Time::deltaTime);
    animator->SetFloat("Turn", moving ? h : 0, kAnimatorDamping, Time::deltaTime);
}

void PlayerController::PlaySound(const char* name) {
    if (AudioManager::instance && audioSource) AudioManager::instance->PlaySound(*audioSource, name);
}

void PlayerController::Smoking() {
    if (animator) animator->SetBool("Smoking", true);
    if (AudioManager::instance && audioSource) AudioManager::instance->PlayLoop(*audioSource, "Smoking");
}

void PlayerController::StopSmoking() {
    if (animator) animator->SetBool("Smoking", false);
}

void PlayerController::BeAttack() {
    if (animator) animator->Play("BeAttack", 0, 0);
    PlaySound("Attack");
}

// PlayerManager::OnFrame calls this each frame while hit points are gone. Once the death animation
// has played through, the body starts to fall, the manager is disabled so that the calls end, and
// this component is destroyed.
void PlayerController::Dead() {
    if (!animator) return;
    AnimatorStateInfo state = animator->GetCurrentStateInfo(0);
    if (state.IsName("Dead") && state.normalizedTime > 1) {
        if (playerRigidbody) playerRigidbody->useGravity = true;
        if (playerManager) playerManager->SetEnabled(false);
        scene().Destroy(*this);
        return;
    }
    animator->Play("Dead", 0);
}

void PlayerController::Attack() {
    if (animator) animator->Play("Attack", 0);
}

std::vector<std::string> PlayerController::ConfigurationWarnings() const {
    std::vector<std::string> w;
    ExpectAnimator(w, animator.get(), "animator", {"BeAttack", "Dead", "Attack"},
                   {"Forward", "Turn", "Smoking"});
    return w;
}

void PlayerController::Describe(Fields& f) {
    f("playerRigidbody", playerRigidbody);
    f("forwardSpeed", forwardSpeed);
    f("turnSpeed", turnSpeed);
    f("playerMove", playerMove);
    f("playerTurn", playerTurn);
    f("playerForward", playerForward);
    f("animator", animator);
    f("playerManager", playerManager);
    f("h", h);
    f("v", v);
    f("lastInSmoking", lastInSmoking);
    f("audioSource", audioSource);
    f.Method("Smoking", [this](const Json&) -> Json {
        Smoking();
        return nullptr;
    });
    f.Method("StopSmoking", [this](const Json&) -> Json {
        StopSmoking();
        return nullptr;
    });
    f.Method("BeAttack", [this](const Json&) -> Json {
        BeAttack();
        return nullptr;
    });
    f.Method("Dead", [this](const Json&) -> Json {
        Dead();
        return nullptr;
    });
    f.Method("Attack", [this](const Json&) -> Json {
        Attack();
        return nullptr;
    });
}

} // namespace nb
