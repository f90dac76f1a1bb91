#include "game/levels/BattleMainTask.h"

#include "game/player/PlayerManager.h"
#include "game/woman/Woman.h"

namespace nb {

NB_MAIN_TASK(BattleMainTask);

void BattleMainTask::OnStart() {
    LevelMainTask::OnStart();
    ILevel* level = PlayingLevel();
    SceneObject* mosquito = level ? level->playerObject() : nullptr;
    playerManager = mosquito ? mosquito->GetComponent<PlayerManager>() : nullptr;
}

void BattleMainTask::MainTask() {
    _ok = woman && woman->isDown();
    // In battle she hunts until one of them is down: the mosquito never gets away.
    if (playerManager) playerManager->fleeTimer = 0;
}

void BattleMainTask::Describe(Fields& f) {
    LevelMainTask::Describe(f);
    f("playerManager", playerManager);
}

} // namespace nb
