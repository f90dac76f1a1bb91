/*
 * Answers the loss of the level by having the woman triumph towards the camera rig and turning the
 * rig to her face. React runs on the levelLost signal and can also be called by name; it asks the
 * GameManager for her each time instead of keeping a reference.
 */
#include "game/levelflow/LossReaction.h"

#include "engine/core/Log.h"
#include "game/levelflow/GameManager.h"
#include "game/woman/Woman.h"

namespace nb {

void LossReaction::OnStart() {
    if (GameManager* game = GameManager::instance.get())
        heard.push_back(game->levelLost.Connect(*this, [this] { React(); }));
}

void LossReaction::React() {
    GameManager* game = GameManager::instance.get();
    SceneObject* her = game ? game->womanObject() : nullptr;
    auto* woman = her ? her->GetComponent<Woman>() : nullptr;
    if (!woman || !rig) {
        WarnOnce("no woman or no camera rig to show the loss");
        return;
    }
    woman->Triumph(&rig->transform());
    // Without an eye object she still triumphs, and only the view stays where it was.
    if (SceneObject* face = woman->eye()) rig->TurnTo(face->transform(), woman->faceFront(), shot);
}

std::vector<std::string> LossReaction::ConfigurationWarnings() const {
    std::vector<std::string> w;
    ExpectSet(w, bool(rig), "rig");
    return w;
}

void LossReaction::Describe(Fields& f) {
    f("rig", rig);
    f("shot", shot);
    f.Method("React", [this](const Json&) -> Json {
        React();
        return nullptr;
    });
}

} // namespace nb
