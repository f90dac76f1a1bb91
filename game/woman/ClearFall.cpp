#include "game/woman/ClearFall.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/woman/Woman.h"

namespace nb {

float ClearFall::ClearAlong(const glm::vec3& direction, float reach) const {
    PhysicsWorld& physics = scene().System<PhysicsWorld>();
    glm::vec3 side = glm::vec3(direction.z, 0, -direction.x);
    float clear = reach;
    for (float across : {-halfWidth, 0.0f, halfWidth}) {
        glm::vec3 from = transform().position() + glm::vec3(0, height, 0) + side * across;
        RaycastHit hit;
        // Her own colliders are passed: what contains the ray's start is skipped.
        if (physics.Raycast(from, direction, reach, hit, kAllLayers, QueryTriggers::Ignore) &&
            !hit.object->transform().IsChildOf(transform()))
            clear = std::min(clear, hit.distance);
    }
    return clear;
}

void ClearFall::OnFrame() {
    if (!woman || woman->state != Woman::State::Dead) return;
    if (!fell) {
        fell = true;
        glm::vec3 forward = transform().forward();
        forward.y = 0;
        if (glm::length(forward) < 1e-4f) return;
        forward = glm::normalize(forward);
        float short_ = length - ClearAlong(-forward, length);
        // Forward only as far as the floor in front is clear too; else she falls where she is.
        if (short_ > 0.01f && ClearAlong(forward, short_ + halfWidth) >= short_ + halfWidth) {
            stumble = forward * short_;
            stumbleSpeed = short_ / std::max(stumbleSeconds, 1e-3f);
        }
        return; // from the next frame: the frame she is felled in sees her where she stood
    }
    float left = glm::length(stumble);
    if (left <= 0) return;
    float step = std::min(left, stumbleSpeed * Time::deltaTime);
    glm::vec3 move = stumble * (step / left);
    transform().SetPosition(transform().position() + move);
    stumble -= move;
    if (glm::length(stumble) < 1e-5f) stumble = glm::vec3(0);
}

void ClearFall::Describe(Fields& f) {
    f("woman", woman);
    f("length", length);
    f("halfWidth", halfWidth);
    f("height", height);
    f("stumbleSeconds", stumbleSeconds);
    f("fell", fell);
    f("stumble", stumble);
}

} // namespace nb
