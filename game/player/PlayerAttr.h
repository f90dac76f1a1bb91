#pragma once
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace nb {

class SceneObject;

// One mosquito skin: its model number and the attributes it gives the mosquito.
struct PlayerAttr {
    int id = 0;            // the model number among the mosquito's models
    std::string name;      // display name in the skin shop
    int maxHp = 100;       // maximum and starting hit points
    float smokingTime = 4; // seconds per completed draw
    float speed = .01f;    // both flight gains
    int attack = 1;        // sting damage

    // Applies the skin to the mosquito (hit points, flight gains, sting damage, model).
    void InitPlayer(SceneObject& player) const;

    void Describe(Fields& f) {
        f("id", id);
        f("name", name);
        f("maxHp", maxHp);
        f("smokingTime", smokingTime);
        f("speed", speed);
        f("attack", attack);
    }
};

// Reads a skin list ({"skins": [...]}) and checks every entry; throws FieldError naming the file,
// the entry and what was wrong. `modelCount` bounds the ids (0 skips that check).
std::vector<PlayerAttr> LoadPlayerAttrs(const std::string& path, int modelCount = 0);

} // namespace nb
