/*
 * Checks scripted input and passes it on, returning the reason as text when it cannot. Touch and
 * Axis feed Input, while Press and Release call UiSystem directly with a finger number of their
 * own. Those two first go through Reach, which finds the control and its centre on the screen.
 * Click is a Press followed by a Release.
 */
#include "engine/ui/ScriptControl.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Control.h"
#include "engine/ui/UiSystem.h"

namespace nb::script {
namespace {

// The control on the object, and where a finger would touch it; "" or why it cannot be touched.
std::string Reach(SceneObject& object, Control*& control, UiSystem*& ui, glm::vec2& centre) {
    // The output arguments are filled in step by step, so they are usable only when the result is
    // "".
    control = object.GetComponent<Control>();
    if (!control) return "no control is there: " + object.Path();
    if (!control->isActiveAndEnabled()) return "control is not active: " + object.Path();
    ui = object.scene().FindSystem<UiSystem>();
    auto* rect = object.GetComponent<RectTransform>();
    if (!ui || !rect) return "control is not on a canvas: " + object.Path();
    // Lays out first, so that the centre reflects changes made since the last pass.
    ui->Layout();
    centre = rect->screenRect().center();
    return "";
}

} // namespace

std::string Touch(const std::string& phase, int finger, glm::vec2 point) {
    // Finger numbers from kActionFinger upwards are refused, which leaves them free for other
    // uses.
    if (finger < 0 || finger >= UiSystem::kActionFinger)
        return "finger " + std::to_string(finger) + " is out of range (0 to " +
               std::to_string(UiSystem::kActionFinger - 1) + ")";
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return "touch point is not a number";
    TouchPhase p;
    if (phase == "down")
        p = TouchPhase::Began;
    else if (phase == "move")
        p = TouchPhase::Moved;
    else if (phase == "up")
        p = TouchPhase::Ended;
    else
        return "unknown touch phase \"" + phase + "\" (down, move or up)";
    Input::InjectTouch(finger, p, point);
    return "";
}

std::string Axis(const std::string& name, float value) {
    if (!Input::IsAxisName(name)) return "unknown axis \"" + name + "\" (Horizontal or Vertical)";
    // NaN would pass both range comparisons, so it needs the finite test.
    if (!std::isfinite(value) || value < -1 || value > 1)
        return "axis value " + std::to_string(value) + " is outside -1 to 1";
    Input::SetScriptAxis(name, value);
    return "";
}

std::string Press(SceneObject& object) {
    Control* control;
    UiSystem* ui;
    glm::vec2 centre;
    if (std::string e = Reach(object, control, ui, centre); !e.empty()) return e;
    Control* top = ui->ControlAt(centre);
    // The press goes to a point, not to an object, so the control found there must be this one.
    // The graphic on top is looked up only to name it in the message.
    if (top != control) {
        Graphic* cover = ui->RaycastTop(centre);
        return "control is covered at its centre by " +
               (cover ? cover->object().Path() : std::string("nothing that takes the pointer")) + ": " +
               object.Path();
    }
    if (!control->interactable) return "control is not interactable: " + object.Path();
    ui->PointerDown(UiSystem::kScriptFinger, centre);
    return "";
}

std::string Release(SceneObject& object) {
    Control* control;
    UiSystem* ui;
    glm::vec2 centre;
    if (std::string e = Reach(object, control, ui, centre); !e.empty()) return e;
    // Guards against releasing a press that another control holds, or one that never happened.
    if (ui->HeldBy(UiSystem::kScriptFinger) != control) return "control is not pressed: " + object.Path();
    ui->PointerUp(UiSystem::kScriptFinger, centre);
    return "";
}

std::string Click(SceneObject& object) {
    if (std::string e = Press(object); !e.empty()) return e;
    // Release looks the control up again, so a control that its own press switched off gives an
    // error here.
    return Release(object);
}

} // namespace nb::script
