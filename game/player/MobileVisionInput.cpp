/*
 * Turns the target transform from two inputs in one pass per frame: the gamepad's look stick
 * first, then the touch left free for looking. Turn is added straight to the target's Euler
 * angles, while tilt is also tallied in yAngle, because an angle read back wraps at 360 and can't
 * be held against ±yLimet. OnStart has to seed that tally from the start pose before the first
 * frame. After that a tilt step changes the target and yAngle together, or neither.
 */
#include "game/player/MobileVisionInput.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace nb {

void MobileVisionInput::OnStart() {
    if (!target) return;
    // Angles read back in 0…360: a start tilted 10° up reads 350 and would sit past the limit.
    float tilt = target->eulerAngles().x;
    yAngle = tilt > 180 ? tilt - 360 : tilt;
}

void MobileVisionInput::OnFrame() {
    if (!target) {
        WarnOnce("no target to turn");
        return;
    }
    if (glm::vec2 look = Input::gamepadLook(); look != glm::vec2(0)) {
        // At 60 frames a second this is 1/60 × 60 × 0.5 = 0.5 steps, so a full push at xSpeed 4
        // turns 2° a frame, 120° a second at any frame rate.
        float steps = Time::deltaTime * 60 * 0.5f;
        glm::vec3 angles = target->eulerAngles();
        target->SetEulerAngles({angles.x, angles.y + look.x * xSpeed * steps, angles.z});
        Tilt(-look.y * ySpeed * steps); // pushed up, looks up
    }
    int count = Input::touchCount();
    if (count == 0) return;
    // With several fingers down the second one looks, so the first can hold the joystick.
    const Touch& touch = Input::GetTouch(count == 1 ? 0 : 1);
    if (EventSystem::IsPointerOverGameObject(touch.fingerId)) return;
    if (touch.phase == TouchPhase::Began)
        lastPos = glm::vec3(Input::mousePosition(), 0);
    else if (touch.phase == TouchPhase::Moved)
        MoveVision();
}

void MobileVisionInput::MoveVision() {
    glm::vec3 p(Input::mousePosition(), 0);
    glm::vec3 angles = target->eulerAngles();
    float tilt = angles.x, turn = angles.y, roll = angles.z;
    if (std::abs(p.x - lastPos.x) > std::abs(p.y - lastPos.y)) {
        turn += p.x > lastPos.x ? xSpeed : -xSpeed;
    } else {
        float before = yAngle;
        float newTilt = tilt;
        if (p.y > lastPos.y) { // screen y grows upward: the finger moved up, look up
            newTilt = tilt - ySpeed;
            yAngle -= ySpeed;
        } else if (p.y < lastPos.y) {
            newTilt = tilt + ySpeed;
            yAngle += ySpeed;
        }
        // A step past the limit is refused whole, not shortened: with yLimet 60 and ySpeed 2, a
        // tally of 59 stays at 59.
        if (std::abs(yAngle) > yLimet)
            yAngle = before;
        else
            tilt = newTilt;
    }
    target->SetEulerAngles(glm::vec3(tilt, turn, roll));
    lastPos = p;
}

void MobileVisionInput::Tilt(float degrees) {
    if (degrees == 0 || std::abs(yAngle + degrees) > yLimet) return;
    yAngle += degrees;
    glm::vec3 angles = target->eulerAngles();
    target->SetEulerAngles({angles.x + degrees, angles.y, angles.z});
}

void MobileVisionInput::Describe(Fields& f) {
    f("target", target);
    f("lastPos", lastPos);
    f("xSpeed", xSpeed);
    f("ySpeed", ySpeed);
    f("yAngle", yAngle);
    f("yLimet", yLimet);
}

} // namespace nb
