#include "game/frontend/RecommendUI.h"

#include "engine/ui/Control.h"
#include "game/levelflow/GamePlayUIManager.h"

namespace nb {

void RecommendUI::OnStart() {
    if (backButton)
        backButton->onClick.AddListener([] {
            if (GamePlayUIManager::instance) GamePlayUIManager::instance->Recommend();
        });
    if (goPlayerShopButton)
        goPlayerShopButton->onClick.AddListener([] {
            if (GamePlayUIManager::instance) GamePlayUIManager::instance->GoPlayerShop();
        });
}

void RecommendUI::Describe(Fields& f) {
    f("backButton", backButton);
    f("goPlayerShopButton", goPlayerShopButton);
}

} // namespace nb
