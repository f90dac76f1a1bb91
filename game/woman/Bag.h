#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace nb {

// Her store of items: one hidden copy of each template, made when the scene starts; an item taken
// out is shown, an item put back is hidden again on her root.
class Bag final : public Component {
public:
    std::vector<Ref<SceneObject>> obj; // the copies, in template order

    void SetPlacements(std::vector<Prefab> templates) { placements = std::move(templates); }
    int placementCount() const { return static_cast<int>(placements.size()); }

    // The copy at `index`, shown; null when the bag holds no item there.
    SceneObject* GetItem(int index);
    void SetItem(SceneObject& item);

    void OnStart() override;
    void Describe(Fields& f) override;

private:
    std::vector<Prefab> placements;
};

} // namespace nb
