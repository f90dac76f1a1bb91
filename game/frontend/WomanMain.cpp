/*
 * Plays the menu woman's greetings and winks on two independent timers, each waiting a fresh
 * random time after it fires. OnStart finds the body's animator and draws the first waits; OnFrame
 * advances both timers and keeps the face in step with the body. Without that animator no frame
 * does anything.
 */
#include "game/frontend/WomanMain.h"

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/woman/ChangingFace.h"

namespace nb {

void WomanMain::OnStart() {
    animator = !FBX.empty() && FBX[0] ? FBX[0]->GetComponent<Animator>() : nullptr;
    helloTimer = winkTimer = 0;
    helloTime = Random::Range(helloMinTime, helloMaxTime);
    winkTime = Random::Range(winkMinTime, winkMaxTime);
    // She stands idling from the first frame, so the first wink need not wait for a greeting.
    if (animator) animator->Play("Idel", 0, 0);
}

void WomanMain::OnFrame() {
    if (!animator) return;
    helloTimer += Time::deltaTime;
    if (helloTimer >= helloTime) {
        helloTimer = 0;
        helloTime = Random::Range(helloMinTime, helloMaxTime);
        if (changingFace) changingFace->Play("Hello", 0);
        animator->Play("Hello", 0, 0);
    }
    // The face goes back to idle while the body is still blending out of the greeting, not after.
    if (changingFace && animator->GetCurrentStateInfo(0).IsName("Hello") &&
        animator->GetNextStateInfo(0).IsName("Idel"))
        changingFace->Play("Idel", -1);
    winkTimer += Time::deltaTime;
    // The wink timer also runs during a greeting, so a wink due then waits and plays on the first
    // idle frame.
    if (winkTimer >= winkTime && animator->GetCurrentStateInfo(0).IsName("Idel")) {
        winkTimer = 0;
        winkTime = Random::Range(winkMinTime, winkMaxTime);
        if (changingFace) changingFace->Play("Wink", 0);
    }
}

void WomanMain::Describe(Fields& f) {
    f("changingFace", changingFace);
    f("helloMinTime", helloMinTime);
    f("helloMaxTime", helloMaxTime);
    f("winkMinTime", winkMinTime);
    f("winkMaxTime", winkMaxTime);
    f("helloTimer", helloTimer);
    f("winkTimer", winkTimer);
    f("helloTime", helloTime);
    f("winkTime", winkTime);
    f("FBX", FBX);
    f("animator", animator);
}

} // namespace nb
