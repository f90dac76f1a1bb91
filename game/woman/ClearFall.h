#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace nb {

class Woman;

// Felled, she falls on her back along the floor. Where the floor behind her is too short for her
// (a wall, the tub), she first stumbles forward as far as it takes, so that she never ends inside
// a wall or sticking out of the room.
class ClearFall final : public Component {
public:
    Ref<Woman> woman;
    float length = 1.45f;        // from where she stands to past her head once she lies
    float halfWidth = 0.22f;     // half her shoulders
    float height = 0.2f;         // above the floor, where she lies
    float stumbleSeconds = 0.6f; // the step forward takes this long, as the fall begins

    void OnFrame() override;
    void Describe(Fields& f) override;

    // How far the floor is clear from where she stands along `direction` (flat), up to `reach`.
    float ClearAlong(const glm::vec3& direction, float reach) const;

private:
    bool fell = false;
    glm::vec3 stumble{0}; // still to go
    float stumbleSpeed = 0;
};

} // namespace nb
