/*
 * Loads the level list, rejects unusable entries straight away, and answers lookups by slot and by
 * marker name. Load checks each level and the battle before returning, so users of a loaded list
 * can rely on a main-task name and on route markers that aren't empty.
 */
#include "game/shared/LevelList.h"

#include <algorithm>

#include "engine/core/DataFile.h"

namespace nb {

namespace {

void AddOnce(std::vector<std::string>& names, const std::string& name) {
    // The linear search keeps the order in which names first appear; empty names are skipped
    // because a spawn may be left blank.
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

void Check(const LevelEntry& entry, const std::string& where) {
    if (entry.mainTask.empty()) throw DataFileError(where + ".mainTask: names no main-task component");
    for (size_t i = 0; i < entry.routeMarkers.size(); ++i)
        if (entry.routeMarkers[i].empty())
            throw DataFileError(where + ".routeMarkers[" + std::to_string(i) + "]: an empty marker name");
}

} // namespace

std::vector<std::string> LevelEntry::MarkerNames() const {
    std::vector<std::string> names;
    AddOnce(names, mosquito.spawn);
    AddOnce(names, woman.spawn);
    for (const std::string& name : routeMarkers) AddOnce(names, name);
    return names;
}

LevelList LevelList::Load(const std::string& resource) {
    LevelList list = LoadDataFile<LevelList>(resource);
    if (list.levels.empty())
        throw DataFileError(resource + ": levels: the task mode needs at least one level");
    for (size_t i = 0; i < list.levels.size(); ++i)
        Check(list.levels[i], resource + ": levels[" + std::to_string(i) + "]");
    Check(list.battle, resource + ": battle");
    return list;
}

const LevelEntry* LevelList::AtSlot(int slot) const {
    // With three levels, slots 0 to 2 give those levels, slot 3 gives the battle, and -1 or 4
    // gives null. The pointer refers into this list and must not outlive it.
    if (slot >= 0 && slot < levelCount()) return &levels[static_cast<size_t>(slot)];
    return slot == levelCount() ? &battle : nullptr;
}

std::vector<std::string> LevelList::MarkerNames() const {
    std::vector<std::string> names;
    for (int slot = 0; slot < slotCount(); ++slot)
        for (const std::string& name : AtSlot(slot)->MarkerNames()) AddOnce(names, name);
    return names;
}

} // namespace nb
