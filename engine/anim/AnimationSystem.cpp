/*
 * Runs the frame's animation in three passes over registered objects: animators advance and apply
 * their pose, then the look-at and interaction solvers adjust it.
 */
#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"
#include "engine/anim/InteractionSystem.h"
#include "engine/anim/LookAtIK.h"
#include "engine/core/Time.h"

namespace nb {

void AnimationSystem::Add(Animator& a) {
    Add(animators_, a);
}
void AnimationSystem::Remove(Animator& a) {
    Remove(animators_, a);
}
void AnimationSystem::Add(LookAtIK& l) {
    Add(lookAts_, l);
}
void AnimationSystem::Remove(LookAtIK& l) {
    Remove(lookAts_, l);
}
void AnimationSystem::Add(InteractionSystem& i) {
    Add(interactions_, i);
}
void AnimationSystem::Remove(InteractionSystem& i) {
    Remove(interactions_, i);
}

void AnimationSystem::AfterRoutines(float deltaTime) {
    // Walks by index and rereads the size, since an animation callback may register another
    // animator and make the vector reallocate.
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i].get();
        if (!a || !a->isActiveAndEnabled()) continue;
        a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime : deltaTime);
        a->Apply();
    }
    for (size_t i = 0; i < lookAts_.size(); ++i)
        if (LookAtIK* l = lookAts_[i].get(); l && l->object().activeInHierarchy()) l->Solve(deltaTime);
    for (size_t i = 0; i < interactions_.size(); ++i)
        if (InteractionSystem* s = interactions_[i].get(); s && s->isActiveAndEnabled()) s->Solve(deltaTime);
    // Removal only nulls an entry, so the empty ones are erased here, once no pass is walking the
    // lists.
    Compact(animators_);
    Compact(lookAts_);
    Compact(interactions_);
}

} // namespace nb
