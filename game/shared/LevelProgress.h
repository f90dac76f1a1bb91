#pragma once
#include <string>

namespace nb {

// The player's way through the task levels, as the store keeps it: which level is chosen to be
// played next ("SelectLevel") and which are unlocked ("UnlockLevel<N>"). Every write is saved at
// once, so a choice outlives a killed app.
namespace LevelProgress {

// The level to play: the stored choice, kept within the game's `levelCount` levels (a win of the
// last level stores the number after it: that one is replayed). With no level count (a test's
// scene without a level list) the stored number is played as it is.
int PlayableLevel(int levelCount);
void Choose(int level);

std::string UnlockKey(int level);
bool IsUnlocked(int level);
void Unlock(int level);

} // namespace LevelProgress

} // namespace nb
