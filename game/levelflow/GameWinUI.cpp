#include "game/levelflow/GameWinUI.h"

#include "engine/ui/Control.h"
#include "game/levelflow/GameManager.h"
#include "game/levelflow/GamePlayUIManager.h"

namespace nb {

void GameWinUI::OnStart() {
    if (mainMenuButton)
        mainMenuButton->onClick.AddListener([] {
            if (GamePlayUIManager::instance) GamePlayUIManager::instance->MainMenu();
        });
    if (nextButton)
        nextButton->onClick.AddListener([] {
            if (GamePlayUIManager::instance) GamePlayUIManager::instance->NextLevel();
        });
    GameManager* game = GameManager::instance.get();
    // The level was raised by the win: past the last level, or in battle, only the menu is left.
    bool noNext = game && (game->level >= game->levelCount() || game->gameMode == GameMode::Battle);
    if (!noNext) return;
    if (nextButton) nextButton->object().SetActive(false);
    if (mainMenuButton) mainMenuButton->transform().SetLocalPosition(glm::vec3(0));
}

void GameWinUI::Describe(Fields& f) {
    f("mainMenuButton", mainMenuButton);
    f("nextButton", nextButton);
}

} // namespace nb
