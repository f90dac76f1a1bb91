/*
 * Reads the touch each frame and turns the target's transform in fixed steps. OnStart() has to run
 * first: it finds the transform, without which OnFrame() does nothing, and turns both ranges from
 * offsets into absolute angles. yAngle and xAngle carry the running turn and tilt that the ranges
 * are checked against, while lastPos links one move to the next.
 */
#include "game/player/FBXTransformController.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace nb {

void FBXTransformController::OnStart() {
    if (!target) return;
    transform = target->transform();
    glm::vec3 angles = transform->eulerAngles();
    yAngle = angles.y;
    xAngle = angles.x;
    // Each range is about its own axis's start angle: the turn's about the start turn, the tilt's
    // about the start tilt.
    xLimet.min += yAngle;
    xLimet.max += yAngle;
    yLimet.min += xAngle;
    yLimet.max += xAngle;
}

void FBXTransformController::OnFrame() {
    if (!transform) return;
    int count = Input::touchCount();
    if (count == 0) return;
    const Touch& touch = Input::GetTouch(count == 1 ? 0 : 1);
    if (EventSystem::IsPointerOverGameObject(touch.fingerId)) return;
    // The landing point becomes the reference, so the first move is not measured from where an
    // earlier drag ended.
    if (touch.phase == TouchPhase::Began)
        lastPos = glm::vec3(Input::mousePosition(), 0);
    else if (touch.phase == TouchPhase::Moved)
        MoveVision();
}

void FBXTransformController::MoveVision() {
    glm::vec3 p(Input::mousePosition(), 0);
    glm::vec3 angles = transform->eulerAngles();
    float tilt = angles.x, turn = angles.y, roll = angles.z;
    if (std::abs(p.x - lastPos.x) > std::abs(p.y - lastPos.y)) {
        float step = p.x < lastPos.x ? -ySpeed : ySpeed;
        // From a start turn of 30, the default range becomes -150 to 210: a step from 204 to 210
        // is taken, the next to 216 is refused.
        if (yAngle + step <= xLimet.max && yAngle + step >= xLimet.min) {
            yAngle += step;
            turn += step;
        }
    } else if (p.y != lastPos.y) {
        // Screen y grows upward: a finger moving up tilts the model back.
        float step = p.y > lastPos.y ? -xSpeed : xSpeed;
        if (xAngle + step <= yLimet.max && xAngle + step >= yLimet.min) {
            xAngle += step;
            tilt += step;
        }
    }
    transform->SetEulerAngles(glm::vec3(tilt, turn, roll));
    // Stored even after a refused step, so a finger that reverses is followed at once.
    lastPos = p;
}

void FBXTransformController::Describe(Fields& f) {
    f("target", target);
    f("transform", transform);
    f("lastPos", lastPos);
    f("xSpeed", xSpeed);
    f("ySpeed", ySpeed);
    f("yAngle", yAngle);
    f("xAngle", xAngle);
    f("xLimet", xLimet);
    f("yLimet", yLimet);
}

} // namespace nb
