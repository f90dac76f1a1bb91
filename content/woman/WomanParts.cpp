/*
 * Eases a gate between 0 and 1 every frame and combines it with the Forward parameter to weight
 * animator layers 4 and 5.
 */
#include "content/woman/WomanParts.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/woman/WomanParameters.h"

namespace nb {

void WalkBlend::OnFrame() {
    Animator* animator = GetComponent<Animator>();
    // Layer 5 is written below, so at least six layers must exist.
    if (!animator || animator->layerCount() < 6) return;
    bool standing = animator->GetCurrentStateInfo(0).IsName("Move") && !animator->IsInTransition(0);
    float target = standing ? 1.0f : 0.0f;
    float step = Time::deltaTime / 0.25f;
    // A full change takes 0.25 seconds: at a deltaTime of 0.05 the step is 0.2, so five frames.
    // min and max stop it overshooting the target.
    gate = target > gate ? std::min(target, gate + step) : std::max(target, gate - step);
    float forward = std::clamp(animator->GetFloat(WomanParameters::Forward), 0.0f, 1.0f);
    float walk = forward * gate;
    animator->SetLayerWeight(4, walk);
    float busy =
        std::max({animator->GetLayerWeight(1), animator->GetLayerWeight(2), animator->GetLayerWeight(3)});
    // With walk at 0.8 and the strongest attack layer at 0.5, the arms get 0.4; at a full attack
    // they get 0.
    animator->SetLayerWeight(5, walk * (1 - busy));
}

} // namespace nb
