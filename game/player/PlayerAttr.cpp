/*
 * Loads the skin list and applies a skin to the mosquito. Loading stops at the first bad entry by
 * throwing, so a caller gets the complete list or none of it. Applying writes to whichever of the
 * two player components the object has.
 */
#include "game/player/PlayerAttr.h"

#include "engine/core/DataFile.h"

#include <set>
#include <sstream>

#include "engine/core/SceneObject.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerManager.h"

namespace nb {

void PlayerAttr::InitPlayer(SceneObject& player) const {
    if (auto* manager = player.GetComponent<PlayerManager>()) {
        // The maximum is stored before SetHp() runs, so the new skin's limit is already in place
        // when the points change.
        manager->maxHp = maxHp;
        manager->SetHp(maxHp);
        manager->attack = attack;
        manager->smokingTime = smokingTime;
    }
    if (auto* controller = player.GetComponent<PlayerController>()) {
        controller->forwardSpeed = speed;
        controller->turnSpeed = speed;
    }
    if (auto* manager = player.GetComponent<PlayerManager>()) manager->ChangeFBX(id);
}

std::vector<PlayerAttr> LoadPlayerAttrs(const std::string& path, int modelCount) {
    Json json = ReadJsonFile(path);
    if (!json.is_object() || !json.contains("skins") || !json["skins"].is_array() || json["skins"].empty())
        throw FieldError(path + ": expected an object with a non-empty array \"skins\"");
    std::vector<PlayerAttr> skins;
    std::set<int> ids;
    for (size_t i = 0; i < json["skins"].size(); ++i) {
        const Json& entry = json["skins"][i];
        std::string where = path + ": skins[" + std::to_string(i) + "]";
        PlayerAttr skin;
        LoadFields(
            entry, [&](Fields& f) { skin.Describe(f); }, where);
        auto fail = [&](const std::string& field, const std::string& what) {
            throw FieldError(where + "." + field + ": " + what);
        };
        // A missing field would silently keep its default, so these are demanded by name.
        // smokingTime is left out of the list and may fall back to 4 seconds.
        for (const char* required : {"id", "name", "maxHp", "speed", "attack"})
            if (!entry.contains(required)) fail(required, "missing");
        // With a modelCount of 3 the ids 0 to 2 pass; with 0 only negative ids are refused.
        if (skin.id < 0 || (modelCount > 0 && skin.id >= modelCount))
            fail("id", "expected a model number from 0 to " + std::to_string(modelCount - 1) + ", got " +
                           std::to_string(skin.id));
        if (!ids.insert(skin.id).second) fail("id", "model " + std::to_string(skin.id) + " is used twice");
        if (skin.name.empty()) fail("name", "expected a display name");
        skins.push_back(skin);
    }
    return skins;
}

} // namespace nb
