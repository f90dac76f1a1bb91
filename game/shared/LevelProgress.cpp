/*
 * Reads and writes the chosen level and the unlock flags straight through the preference store,
 * keeping no copy in memory.
 */
#include "game/shared/LevelProgress.h"

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"

namespace nb::LevelProgress {

int PlayableLevel(int levelCount) {
    int stored = PreferenceStore::Global().GetInt("SelectLevel", 0);
    if (levelCount <= 0 || (stored >= 0 && stored < levelCount)) return stored;
    // With 5 levels, a stored 5 plays 4 and a stored -1 plays 0; the store keeps its number.
    int level = stored < 0 ? 0 : levelCount - 1;
    Log("level " + std::to_string(stored) + " does not exist; playing level " + std::to_string(level));
    return level;
}

void Choose(int level) {
    PreferenceStore::Global().SetInt("SelectLevel", level);
    PreferenceStore::Global().Save();
}

std::string UnlockKey(int level) {
    return "UnlockLevel" + std::to_string(level);
}

bool IsUnlocked(int level) {
    // A level never unlocked has no key and reads as locked, level 0 included.
    return PreferenceStore::Global().GetInt(UnlockKey(level), 0) == 1;
}

void Unlock(int level) {
    PreferenceStore::Global().SetInt(UnlockKey(level), 1);
    PreferenceStore::Global().Save();
}

} // namespace nb::LevelProgress
