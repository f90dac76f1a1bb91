#pragma once
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Fields.h"
#include "game/shared/GameMode.h"

namespace nb {

// Where the mosquito starts a level: a route marker of the home (its position and facing), or a
// place and a point to face of the level's own, which frame the level's first shot (the camera
// hangs behind the mosquito).
struct MosquitoStart {
    std::string spawn;
    std::optional<glm::vec3> position; // in the home, metres; unset: the spawn marker's
    // Faced at the start: turned toward it and tilted toward it, at most 40 degrees; unset: the
    // marker's facing.
    std::optional<glm::vec3> lookAt;
    // The longest she hunts it in this level, however often it has got away; unset: no limit.
    std::optional<float> maxFleeTime;
    void Describe(Fields& f) {
        f("spawn", spawn);
        f("position", position);
        f("lookAt", lookAt);
        f("maxFleeTime", maxFleeTime);
    }
};

// How she starts a level; what a level leaves out is hers to choose (her bed, her stored garments).
struct WomanStart {
    std::string spawn; // a route marker of the home; empty: where the scene puts her
    std::string state; // her first behaviour state by name; empty: the mode's own
    // Garments the level fixes, by their names in the wardrobe catalogue ("none": bare); unset:
    // the stored choice.
    std::optional<std::string> clothes;
    std::optional<std::string> trousers;
    // Hit points her hand's swat and each puff of her insecticide take from the mosquito; unset: 1.
    std::optional<int> handAttack;
    std::optional<int> sprayAttack;
    void Describe(Fields& f) {
        f("spawn", spawn);
        f("state", state);
        f("clothes", clothes);
        f("trousers", trousers);
        f("handAttack", handAttack);
        f("sprayAttack", sprayAttack);
    }
};

// One level: all that differs from one level to the next.
struct LevelEntry {
    std::string sideTasks; // the side-task data file; empty: none
    std::string mainTask;  // the main-task component's type name
    std::string hint;      // the main-task hint the task panel offers
    std::string goal;      // its goal in a few words, on its button in the level select
    MosquitoStart mosquito;
    WomanStart woman;
    std::vector<std::string> routeMarkers; // the home's markers that her errands in this level use
    // The main task's references to the home, each field by its scene path ("Home/TvSwitch").
    Json wiring = Json::object();
    std::vector<std::string> doorsOpen; // the home's doors (scene paths) standing open at the start
    // The main task's numbers for this level (its targets), each field by its value.
    Json mainTaskValues = Json::object();
    void Describe(Fields& f) {
        f("sideTasks", sideTasks);
        f("mainTask", mainTask);
        f("hint", hint);
        f("goal", goal);
        f("mosquito", mosquito);
        f("woman", woman);
        f("routeMarkers", routeMarkers);
        f("wiring", wiring);
        f("doorsOpen", doorsOpen);
        f("mainTaskValues", mainTaskValues);
    }
    // Every marker the level names, its spawns included.
    std::vector<std::string> MarkerNames() const;
};

// The game's levels (content/data/levels.json): the task mode's, numbered from 0, and the battle's.
struct LevelList {
    std::vector<LevelEntry> levels;
    LevelEntry battle;
    void Describe(Fields& f) {
        f("levels", levels);
        f("battle", battle);
    }

    // Reads and checks a level list resource; throws DataFileError naming the file and the field.
    static LevelList Load(const std::string& resource = "data/levels.json");

    int levelCount() const { return static_cast<int>(levels.size()); }
    // The task system holds one slot per level and the battle's after them.
    int slotCount() const { return levelCount() + 1; }
    int Slot(GameMode mode, int level) const { return mode == GameMode::Battle ? levelCount() : level; }
    // The entry in a slot; null outside them.
    const LevelEntry* AtSlot(int slot) const;
    // Every marker some level names, each once, in the order first named.
    std::vector<std::string> MarkerNames() const;
};

} // namespace nb
