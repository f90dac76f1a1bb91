#include "content/scenes/WomanStandIn.h"

#include "engine/anim/Animator.h"
#include "engine/nav/NavAgent.h"
#include "game/woman/ChangingFace.h"

namespace nb {

void WomanStandIn::OnStart() {
    _hp = maxHp = body.settings.hp;
    // Asleep in bed: nothing walks her, and the agent would pull her down to the floor.
    if (auto* agent = GetComponent<NavAgent>()) agent->SetEnabled(false);
    if (auto* face = GetComponent<ChangingFace>()) face->Play("Sleeping", 0);
    if (object().ChildCount() == 0) return;
    if (auto* animator = object().Child(0).GetComponent<Animator>()) {
        animator->SetBool("InBed", true);
        animator->Play(pose, 0, 0);
    }
}

void WomanStandIn::Describe(Fields& f) {
    f("pose", pose);
    f("body", body);
    f("eyePoint", eyePoint);
    f("maxHp", maxHp);
    f("_hp", _hp);
    f.Property(
        "hp", [this] { return _hp; }, [this](int v) { _hp = v; });
}

} // namespace nb
