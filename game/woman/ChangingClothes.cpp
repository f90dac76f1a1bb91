/*
 * Switches garments by activating one object in each list and deactivating the rest. Both setters
 * store the index and pass it to ShowOnly, and OnStart runs them once so that the scene matches
 * the stored indices.
 */
#include "game/woman/ChangingClothes.h"

#include "engine/core/SceneObject.h"

namespace nb {

namespace {
void ShowOnly(std::vector<Ref<SceneObject>>& parts, int index) {
    for (auto& part : parts)
        if (part) part->SetActive(false);
    // Everything is hidden by now, so an index such as -1, or 3 in a list of three, simply leaves
    // nothing shown.
    if (index >= 0 && index < static_cast<int>(parts.size()) && parts[index]) parts[index]->SetActive(true);
}
} // namespace

void ChangingClothes::OnStart() {
    SetClothes(clothesIndex);
    SetTrousers(trousersIndex);
}

void ChangingClothes::SetClothes(int index) {
    clothesIndex = index;
    ShowOnly(clothes, index);
}

void ChangingClothes::SetTrousers(int index) {
    trousersIndex = index;
    ShowOnly(trousers, index);
    // With three pairs of trousers, indices 0 to 2 hide the feet, while -1 or 3 brings them back.
    bool wearing = index >= 0 && index < static_cast<int>(trousers.size());
    if (foot) foot->SetActive(!wearing);
}

void ChangingClothes::Describe(Fields& f) {
    f("clothes", clothes);
    f("trousers", trousers);
    f("foot", foot);
    f("clothesIndex", clothesIndex);
    f("trousersIndex", trousersIndex);
    f.Method("SetClothes", [this](const Json& args) {
        if (args.size() != 1 || !args[0].is_number_integer())
            throw FieldError("SetClothes takes a garment index");
        SetClothes(args[0].get<int>());
        return Json();
    });
    f.Method("SetTrousers", [this](const Json& args) {
        if (args.size() != 1 || !args[0].is_number_integer())
            throw FieldError("SetTrousers takes a garment index");
        SetTrousers(args[0].get<int>());
        return Json();
    });
}

} // namespace nb
