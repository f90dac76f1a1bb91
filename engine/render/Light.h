#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Enum.h"

namespace nb {

enum class LightType { Directional, Point };

// A directional light shines along its object's forward axis; a point light from its position out to
// `range`. Switch one with SetEnabled (a lamp's switch) or by deactivating its object.
class Light final : public Component {
public:
    LightType type = LightType::Point;
    glm::vec3 color{1, 1, 1};
    float intensity = 1;
    float range = 10;
    bool shadows = true; // directional lights only
    // Its light on still objects is in their lightmaps: it lights only what has none (the
    // characters, whatever moves).
    bool baked = false;

    Light() = default;
    explicit Light(LightType t) : type(t) {}

    void OnEnable() override;
    void Describe(Fields& f) override {
        f("type", type);
        f("color", color);
        f("intensity", intensity);
        f("range", range);
        f("shadows", shadows);
        f("baked", baked);
    }
};

} // namespace nb

NB_ENUM_NAMES(nb::LightType, "Directional", "Point");
