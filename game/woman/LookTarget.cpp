#include "game/woman/LookTarget.h"

#include "engine/core/Transform.h"

namespace nb {

void LookTarget::OnFrame() {
    if (!target) return;
    glm::vec3 to = target->position() - transform().position();
    if (glm::dot(to, to) < 1e-10f) return; // on top of the target: no direction to face
    transform().LookAt(target->position(), glm::vec3(0, 1, 0));
}

} // namespace nb
