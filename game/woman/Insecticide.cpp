/*
 * Two components that fire puffs while they are switched on. Each hands its settings and its own
 * time stamp to FirePuff every frame, and FirePuff decides whether the interval has passed and
 * moves the stamp on. They differ in the puff: the can arms it and may set its damage, the bottle
 * does neither.
 */
#include "game/woman/Insecticide.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "game/woman/Spray.h"

namespace nb {

void Insecticide::OnStart() {
    // Counts as a shot just fired, so the first puff comes no sooner than attackTime after the
    // start.
    staAttackTime = Time::time;
    audioSource = GetComponent<AudioSource>();
}

void Insecticide::OnFrame() {
    // The stamp stands still while off, so after a pause longer than attackTime the next puff
    // comes at once.
    if (!_use) return;
    if (SceneObject* puff = FirePuff(
            *this,
            {sprayPre, spoutPos.get(), audioSource.get(), spraySpeed, attackTime, desTime, true, puffAttack},
            staAttackTime)) {
        ++puffs;
        lastPuff = puff;
    }
}

void Insecticide::Describe(Fields& f) {
    f("spoutPos", spoutPos);
    f("audioSource", audioSource);
    f("spraySpeed", spraySpeed);
    f("attackTime", attackTime);
    f("desTime", desTime);
    f("puffAttack", puffAttack);
    f("staAttackTime", staAttackTime);
    f("_use", _use);
    f.Property(
        "use", [this] { return _use; }, [this](bool v) { _use = v; });
    f("puffs", puffs);
    f("lastPuff", lastPuff);
}

void SprayBottle::OnStart() {
    staSprayTime = Time::time;
    audioSource = GetComponent<AudioSource>();
}

void SprayBottle::OnFrame() {
    if (!_use) return;
    if (FirePuff(*this, {sprayPre, spoutPos.get(), audioSource.get(), spraySpeed, sprayTime, desTime, false},
                 staSprayTime))
        ++puffs;
}

void SprayBottle::Describe(Fields& f) {
    f("spoutPos", spoutPos);
    f("audioSource", audioSource);
    f("spraySpeed", spraySpeed);
    f("sprayTime", sprayTime);
    f("desTime", desTime);
    f("staSprayTime", staSprayTime);
    f("_use", _use);
    f.Property(
        "use", [this] { return _use; }, [this](bool v) { _use = v; });
    f("puffs", puffs);
}

} // namespace nb
