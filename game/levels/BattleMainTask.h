/*
 * Declares the battle's main task, which watches for her defeat and uses the mosquito's
 * PlayerManager to hold back its escape.
 */
#pragma once
#include "game/levels/LevelMainTask.h"

namespace nb {

// Battle: defeat her.
class PlayerManager;

class BattleMainTask final : public LevelMainTask {
public:
    Ref<PlayerManager> playerManager;

    BattleMainTask() : LevelMainTask("击败小姐姐！") {}
    void OnStart() override;
    void MainTask() override;
    void Describe(Fields& f) override;
};

} // namespace nb
