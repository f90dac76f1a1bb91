#pragma once

namespace nb {

// Registers "TaskMode", "BattleMode" and "MainMenu".
void RegisterLevelScenes();

} // namespace nb
