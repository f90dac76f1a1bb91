/*
 * Looks the display up anew on each call and keeps no pointer between calls, so a caller should
 * not store the result either.
 */
#include "game/player/HudLink.h"

#include "engine/anim/Animator.h"
#include "game/levelflow/GamePlayUI.h"
#include "game/levelflow/GamePlayUIManager.h"

namespace nb::hud {

namespace {
GamePlayUI* Display() {
    GamePlayUIManager* screens = GamePlayUIManager::instance.get();
    if (!screens || !screens->gamePlayUI) return nullptr;
    return screens->gamePlayUI->GetComponent<GamePlayUI>();
}
} // namespace

Animator* HpAnima() {
    GamePlayUI* display = Display();
    return display ? display->hpAnima.get() : nullptr;
}

Animator* SmokingOkAnima() {
    GamePlayUI* display = Display();
    return display ? display->smokingOkAnima.get() : nullptr;
}

void GameLose() {
    // Without a screen manager, as in a scene that has no level screens, the loss goes unshown.
    if (GamePlayUIManager::instance) GamePlayUIManager::instance->GameLose();
}

} // namespace nb::hud
