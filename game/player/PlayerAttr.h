#pragma once
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace nb {

class SceneObject;

// What a skin may give, within what the skin shop's bars show and flight stays steady at.
struct SkinLimits {
    static constexpr int maxHp = 200;
    static constexpr int attack = 5;
    static constexpr float minSpeed = 0.001f, maxSpeed = 0.02f;
    static constexpr float minSmokingTime = 0.1f, maxSmokingTime = 60;
};

// One mosquito skin: its model number and the attributes it gives the mosquito.
struct PlayerAttr {
    int id = 0;            // the model number among the mosquito's models
    std::string name;      // display name in the skin shop
    int maxHp = 100;       // maximum and starting hit points
    float smokingTime = 4; // seconds per completed draw
    float speed = .01f;    // both flight gains
    int attack = 1;        // sting damage
    Json look;             // how assets/mosquito.py draws its model (read there; kept as it is here)

    // Applies the skin to the mosquito (hit points, flight gains, sting damage, model).
    void InitPlayer(SceneObject& player) const;

    void Describe(Fields& f) {
        f("id", id);
        f("name", name);
        f("maxHp", maxHp, 1, SkinLimits::maxHp);
        f("smokingTime", smokingTime, SkinLimits::minSmokingTime, SkinLimits::maxSmokingTime);
        f("speed", speed, SkinLimits::minSpeed, SkinLimits::maxSpeed);
        f("attack", attack, 0, SkinLimits::attack);
        f("look", look);
    }
};

// Reads a skin list ({"skins": [...]}) and checks every entry; throws FieldError naming the file,
// the entry and what was wrong. `modelCount` bounds the ids (0 skips that check).
std::vector<PlayerAttr> LoadPlayerAttrs(const std::string& path, int modelCount = 0);

} // namespace nb
