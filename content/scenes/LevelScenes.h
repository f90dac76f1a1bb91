#pragma once

namespace nb {

// Registers "TaskMode", "BattleMode" and "MainMenu".
void RegisterLevelScenes();

// How many levels the task mode has (level select shows one button each).
int TaskLevelCount();

} // namespace nb
