#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace nb {

class Rigidbody;
class Animator;
class AudioSource;
class PlayerManager;

// Moves the mosquito: each physics step the stick pushes its body along its own axes relative to
// the back camera's heading; it also plays the mosquito's animations and sounds (one looping
// buzz while it flies, never restarted per step).
class PlayerController final : public Component {
public:
    static inline Ref<PlayerController> instance;

    Ref<Rigidbody> playerRigidbody;
    float forwardSpeed = 1; // push gain along the forward axis per step
    float turnSpeed = 1;    // push gain along the right axis per step
    glm::vec3 playerMove{0};
    Ref<Animator> animator; // of the visible model
    Ref<AudioSource> audioSource;

    void OnStart() override;
    void OnPhysicsStep() override;
    void OnFrame() override;
    void OnDisable() override;
    void Describe(Fields& f) override;
    std::vector<std::string> ConfigurationWarnings() const override;

    void Smoking();
    void StopSmoking();
    void BeAttack();
    void Dead();
    void Attack();

private:
    void Move();
    void UpdateAnimator();
    void PlaySound(const char* name);
    // One looping sound while it flies or draws: the buzz following its speed, or the sip.
    void UpdateHeldSound();
    bool Ready();

    float playerTurn = 0;    // radians from the forward axis toward the right axis
    float playerForward = 0; // forward part of the move in the mosquito's own space
    Ref<PlayerManager> playerManager;
    float h = 0, v = 0;
    bool lastInSmoking = false;
};

} // namespace nb
