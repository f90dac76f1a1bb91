#include "game/player/CameraRig.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"

namespace nb {

float CameraRig::ClearDistance(const glm::vec3& from, const glm::vec3& direction, float length) const {
    PhysicsWorld& physics = scene().System<PhysicsWorld>();
    glm::vec3 origin = from;
    float travelled = 0;
    // Presence areas and other triggers are passed through: a few of them may lie on the line.
    for (int step = 0; step < 16 && travelled < length; ++step) {
        RaycastHit hit;
        if (!physics.Raycast(origin, direction, length - travelled, hit)) return length;
        bool own = pivot && hit.object->transform().IsChildOf(pivot->root());
        bool blocks = !own && (!hit.collider->isTrigger || hit.object->CompareTag("Human"));
        if (blocks) return travelled + hit.distance;
        constexpr float kPastIt = 1e-4f;
        travelled += hit.distance + kPastIt;
        origin = hit.point + direction * kPastIt;
    }
    return std::min(travelled, length);
}

void CameraRig::OnLateFrame() {
    if (!view || !pivot) return;
    Camera& camera = *view;
    glm::vec3 target = pivot->position();
    glm::vec3 wanted = camera.transform().position();
    float length = glm::length(wanted - target);
    if (length < 1e-4f) {
        camera.eyeShift = glm::vec3(0);
        return;
    }
    glm::vec3 direction = (wanted - target) / length;
    // The line from the pivot to the eye and the lines to the near plane's corners must all be clear.
    float tanHalf = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    float halfHeight = camera.nearClipPlane * tanHalf, halfWidth = halfHeight * camera.aspect();
    glm::vec3 right = camera.transform().right(), up = camera.transform().up();
    float clear = length;
    for (glm::vec2 corner :
         {glm::vec2(0), glm::vec2(1, 1), glm::vec2(-1, 1), glm::vec2(1, -1), glm::vec2(-1, -1)}) {
        glm::vec3 offset = right * (corner.x * halfWidth) + up * (corner.y * halfHeight);
        clear = std::min(clear, ClearDistance(target + offset, direction, length + margin) - margin);
    }
    float reach = std::clamp(clear, std::min(nearest, length), length);
    // In at once, out gently: a view that lags on the way in would look inside whatever it met.
    distance =
        distance < 0 || reach < distance ? reach : std::min(reach, distance + easeOutSpeed * Time::deltaTime);
    camera.eyeShift = target + direction * distance - wanted;
}

void CameraRig::Describe(Fields& f) {
    f("view", view);
    f("pivot", pivot);
    f("margin", margin);
    f("nearest", nearest);
    f("easeOutSpeed", easeOutSpeed);
    f("distance", distance);
}

} // namespace nb
