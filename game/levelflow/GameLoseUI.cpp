/*
 * Wires the loss screen's two buttons to the screens manager and, once the opening animation is
 * over, asks it for the recommendation panel.
 */
#include "game/levelflow/GameLoseUI.h"

#include "engine/anim/Animator.h"
#include "engine/ui/Control.h"
#include "game/levelflow/GamePlayUIManager.h"

namespace nb {

void GameLoseUI::OnStart() {
    if (restartButton)
        restartButton->onClick.AddListener([] {
            if (GamePlayUIManager::instance) GamePlayUIManager::instance->RestartGame();
        });
    if (mainMenuButton)
        mainMenuButton->onClick.AddListener([] {
            if (GamePlayUIManager::instance) GamePlayUIManager::instance->MainMenu();
        });
}

void GameLoseUI::OnFrame() {
    if (!rec) return;
    Animator* anim = GetComponent<Animator>();
    // normalizedTime passes 1 when the first play-through ends.
    if (!anim || anim->GetCurrentStateInfo(0).normalizedTime <= 1) return;
    // Cleared before the manager is checked, so the offer is spent even without one.
    rec = false;
    if (GamePlayUIManager::instance) GamePlayUIManager::instance->Recommend();
}

void GameLoseUI::Describe(Fields& f) {
    f("restartButton", restartButton);
    f("mainMenuButton", mainMenuButton);
    f("rec", rec);
}

} // namespace nb
