#pragma once
#include <vector>

#include "engine/core/Component.h"

namespace nb {

// Shows one upper-body and one lower-body garment out of her wardrobe, or none; bare feet show
// exactly when no lower-body garment does.
class ChangingClothes final : public Component {
public:
    std::vector<Ref<SceneObject>> clothes;
    std::vector<Ref<SceneObject>> trousers;
    Ref<SceneObject> foot;
    int clothesIndex = -1; // -1 none; out-of-range values are kept and show nothing
    int trousersIndex = -1;

    void OnStart() override;
    void SetClothes(int index);
    void SetTrousers(int index);
    void Describe(Fields& f) override;
};

} // namespace nb
