/*
 * Grows puffs frame by frame and launches them for whoever holds a spout. The caller owns the time
 * stamp that FirePuff checks and advances, so each sprayer keeps its own rhythm.
 */
#include "game/woman/Spray.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/shared/AudioManager.h"
#include "game/shared/Interfaces.h"
#include "game/woman/HumanWeapon.h"

namespace nb {

namespace {
constexpr float kReferenceFrame = 1.0f / 60.0f;
}

void Spray::OnFrame() {
    // At 0.01 and a frame of 1/30 s this adds 0.02, the same as two frames of 1/60 s.
    float grow = diffusionVelocity * Time::deltaTime / kReferenceFrame;
    transform().SetLocalScale(transform().localScale() + glm::vec3(grow));
}

SceneObject* FirePuff(Component& owner, const PuffShot& shot, float& lastPuff) {
    float now = Time::time;
    if (now - lastPuff < shot.interval) return nullptr;
    if (shot.audioSource && AudioManager::instance)
        AudioManager::instance->PlaySound(*shot.audioSource, "InsecticideAttack");
    // Set to now, not advanced by the interval, so a long frame yields one puff and no burst. It
    // precedes the check below: without a template or spout the sound still keeps to the interval.
    lastPuff = now;
    if (!shot.sprayPre || !shot.spoutPos) return nullptr;
    SceneObject& puff = owner.scene().Instantiate(shot.sprayPre, nullptr);
    puff.transform().SetPosition(shot.spoutPos->position());
    puff.transform().SetRotation(shot.spoutPos->rotation());
    if (auto* body = puff.GetComponent<Rigidbody>())
        body->SetVelocity(shot.spoutPos->forward() * shot.spraySpeed);
    if (shot.armPuff)
        if (auto* weapon = puff.GetComponent<IHumanWeapon>()) weapon->SetUse(true);
    if (shot.attack > 0)
        if (auto* weapon = puff.GetComponent<HumanWeapon>()) weapon->attack = shot.attack;
    owner.scene().Destroy(puff, shot.desTime);
    return &puff;
}

} // namespace nb
