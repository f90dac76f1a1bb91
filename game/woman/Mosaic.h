#pragma once
#include <vector>

#include "engine/core/Component.h"

namespace nb {

// Her cover objects, shown while she wears no upper-body garment.
class Mosaic final : public Component {
public:
    std::vector<Ref<SceneObject>> mosaic;

    void OpenMosaic();
    void OffMosaic();
    void Describe(Fields& f) override;
};

} // namespace nb
