/*
 * Makes the item copies at start and hands them out by template index. Templates have to be given
 * through SetPlacements before OnStart, as later ones are not copied.
 */
#include "game/woman/Bag.h"

namespace nb {

void Bag::OnStart() {
    // The copies begin under a separate holder, while SetItem puts them under this component's
    // transform. An index stays valid either way, because `obj` refers to the copies themselves
    // and not to their place in the hierarchy.
    SceneObject& holder = scene().CreateObject(transform().root().object().name + "Bag");
    for (const Prefab& placement : placements) {
        SceneObject& copy = scene().Instantiate(placement, &holder.transform());
        copy.SetActive(false);
        obj.push_back(copy);
    }
}

SceneObject* Bag::GetItem(int index) {
    if (index < 0 || index >= static_cast<int>(obj.size())) return nullptr;
    SceneObject* item = obj[static_cast<size_t>(index)].get();
    if (item) item->SetActive(true);
    return item;
}

void Bag::SetItem(SceneObject& item) {
    item.transform().SetParent(&transform());
    item.SetActive(false);
}

void Bag::Describe(Fields& f) {
    f.Property(
        "placements", [this] { return placementCount(); },
        [](int) -> void {
            throw FieldError("placements are templates the scene builds; they cannot be set");
        });
    f("obj", obj);
    f.Method("GetItem", [this](const Json& args) -> Json {
        int index = args.is_array() && !args.empty() ? args[0].get<int>() : args.get<int>();
        SceneObject* item = GetItem(index);
        return item ? Json(item->Path()) : Json(nullptr);
    });
}

} // namespace nb
