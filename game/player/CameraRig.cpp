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

void CameraShot::Describe(Fields& f) {
    f("distance", distance);
    f("rise", rise);
    f("seconds", seconds);
    f("screenAt", screenAt);
}

void CameraRig::TurnTo(Transform& face, const glm::vec3& facing, const CameraShot& framing) {
    if (!view) return;
    Camera& camera = *view;
    Transform& eye = camera.transform();
    shotFrom = camera.eyePosition();
    shotFromTurn = eye.rotation();
    eye.SetParent(nullptr, true);
    camera.eyeShift = glm::vec3(0);
    shotFace = face;
    shot = framing;
    shotTime = 0;
    pivot = face;
    distance = -1;

    // In front, a little above; of the sides around, the first with a clear line to the face, else
    // the clearest.
    const glm::vec3 up(0, 1, 0);
    glm::vec3 at = face.position();
    glm::vec3 front = glm::normalize(glm::normalize(facing) * shot.distance + up * shot.rise);
    glm::vec3 best = front;
    float bestClear = -1;
    for (float turn : {0.0f, 35.0f, -35.0f, 70.0f, -70.0f, 110.0f, -110.0f, 180.0f}) {
        glm::vec3 side = glm::angleAxis(glm::radians(turn), up) * front;
        float clear = ClearDistance(at, side, shot.distance + margin) - margin;
        if (clear > bestClear) {
            best = side;
            bestClear = clear;
        }
        if (clear >= shot.distance) break;
    }
    shotTo = at + best * std::clamp(bestClear, nearest, shot.distance);

    // Turned so the face lands at `screenAt`: the look at the face, less the turn from the view's
    // axis to that point of the screen. Seen from straight above, "up" on screen is the top of her head.
    float tanHalf = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    glm::vec3 offAxis((shot.screenAt.x * 2 - 1) * tanHalf * camera.aspect(),
                      (shot.screenAt.y * 2 - 1) * tanHalf, 1);
    glm::vec3 look = glm::normalize(at - shotTo);
    glm::vec3 screenUp = glm::normalize(glm::mix(up, face.up(), std::abs(look.y)));
    shotToTurn =
        glm::quatLookAtLH(look, screenUp) * glm::inverse(glm::quatLookAtLH(glm::normalize(offAxis), up));
}

void CameraRig::FollowShot() {
    Camera& camera = *view;
    shotTime += Time::deltaTime;
    float u = shot.seconds > 0 ? std::clamp(shotTime / shot.seconds, 0.0f, 1.0f) : 1.0f;
    u = u * u * (3 - 2 * u);
    camera.transform().SetPosition(glm::mix(shotFrom, shotTo, u));
    camera.transform().SetRotation(glm::slerp(shotFromTurn, shotToTurn, u));
}

void CameraRig::OnLateFrame() {
    if (!view || !pivot) return;
    Camera& camera = *view;
    if (shotFace) FollowShot();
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
    f("shotFace", shotFace);
    f("shotTime", shotTime);
}

} // namespace nb
