/*
 * Turns the animator's "Forward" and "Turn" values into pitch and opposite-signed roll on the
 * pivot each frame, or does nothing without either reference.
 */
#include "content/player/MosquitoLean.h"

#include "engine/anim/Animator.h"

namespace nb {

void MosquitoLean::OnFrame() {
    if (!animator || !lean) return;
    float forward = animator->GetFloat("Forward");
    float turn = animator->GetFloat("Turn");
    lean->SetLocalEulerAngles(glm::vec3(forward * pitch, 0, -turn * bank));
}

void MosquitoLean::Describe(Fields& f) {
    f("animator", animator);
    f("lean", lean);
    f("pitch", pitch);
    f("bank", bank);
}

} // namespace nb
