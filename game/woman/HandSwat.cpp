/*
 * Steers her right hand at the mosquito through an aim object that the hand interaction reaches
 * for. OnWake creates that object; each frame OnFrame either moves it along with a running swat
 * or, with the weapon in use, the hand free and the mosquito in reach, starts a new one.
 */
#include "game/woman/HandSwat.h"

#include <glm/glm.hpp>

#include "engine/anim/InteractionSystem.h"
#include "engine/core/Scene.h"
#include "game/player/PlayerManager.h"
#include "game/woman/HumanWeapon.h"

namespace nb {

void HandSwat::OnWake() {
    SceneObject& aim = scene().CreateObject("SwatTarget");
    InteractionObject& object = aim.AddComponent<InteractionObject>();
    object.holdDuration = 0.05f;
    target = object;
}

void HandSwat::OnFrame() {
    PlayerManager* mosquito = PlayerManager::instance.get();
    auto* weapon = handWeapon ? handWeapon->GetComponent<HumanWeapon>() : nullptr;
    if (!mosquito || !weapon || !shoulder || !hands || !target) return;
    glm::vec3 at = mosquito->transform().position();
    // The target keeps to the mosquito while the hand is on its way.
    if (hands->GetInteractionObject(FullBodyEffector::RightHand) == target.get()) {
        // Handled before the tests below, so a swat under way keeps following even when the
        // weapon's use ends or the mosquito leaves her reach.
        target->transform().SetPosition(at);
        return;
    }
    if (!weapon->use() || hands->IsInInteraction(FullBodyEffector::RightHand)) return;
    if (!Reaches(at)) return;
    target->reachDuration = swatSeconds;
    target->returnDuration = returnSeconds;
    // Moved before the start, so the reach does not begin towards the last swat's position.
    target->transform().SetPosition(at);
    if (hands->StartInteraction(FullBodyEffector::RightHand, *target, false)) ++swatCount;
}

bool HandSwat::Reaches(const glm::vec3& at) const {
    return shoulder && glm::distance(at, shoulder->position()) <= reach;
}

void HandSwat::Describe(Fields& f) {
    f("handWeapon", handWeapon);
    f("shoulder", shoulder);
    f("hands", hands);
    f("reach", reach);
    f("swatSeconds", swatSeconds);
    f("returnSeconds", returnSeconds);
    f("target", target);
    f("swatCount", swatCount);
}

} // namespace nb
