/*
 * Decides once, at start, whether the control hints show: in task mode, at level number 0, while
 * the stored flag is 0. From then on the frames hide each hint as its action is seen, and their
 * work ends when none is left active.
 */
#include "game/levelflow/FirstSteps.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/player/PlayerManager.h"
#include "game/shared/Interfaces.h"

namespace nb {

void FirstSteps::OnStart() {
    ILevel* level = PlayingLevel();
    PreferenceStore& prefs = PreferenceStore::Global();
    showing = level && level->mode() == GameMode::Task && level->levelNumber() == 0 &&
              prefs.GetInt(kShownKey, 0) == 0;
    for (Ref<SceneObject>* hint : {&stickHint, &lookHint, &drawHint})
        if (*hint) (*hint)->SetActive(showing);
    if (!showing) return;
    // Shown once: a player who leaves before trying everything has still seen them.
    prefs.SetInt(kShownKey, 1);
    prefs.Save();
    player = PlayerManager::instance;
    if (player) startTurn = player->transform().rotation();
}

void FirstSteps::Hide(Ref<SceneObject>& hint) {
    if (hint && hint->activeSelf()) hint->SetActive(false);
}

void FirstSteps::OnFrame() {
    if (!showing) return;
    if (std::abs(Input::GetAxis("Horizontal")) > 0.1f || std::abs(Input::GetAxis("Vertical")) > 0.1f)
        Hide(stickHint);
    // The dot product is the cosine of half the angle between the two rotations, so 0.9999 is a
    // turn of about 1.6 degrees. The absolute value is needed because q and -q are the same
    // rotation.
    if (player && std::abs(glm::dot(player->transform().rotation(), startTurn)) < 0.9999f) Hide(lookHint);
    if (player && player->inSmoking) Hide(drawHint);
    showing = (stickHint && stickHint->activeSelf()) || (lookHint && lookHint->activeSelf()) ||
              (drawHint && drawHint->activeSelf());
}

void FirstSteps::Describe(Fields& f) {
    f("stickHint", stickHint);
    f("lookHint", lookHint);
    f("drawHint", drawHint);
    f("player", player);
    f("showing", showing);
}

} // namespace nb
