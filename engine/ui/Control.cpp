/*
 * Turns pointer calls into shading, events and value changes. Control counts the fingers that are
 * down and those inside, and once per late frame derives the target graphic's tint from the inside
 * count. Toggle and Slider change their value through one setter that fires onValueChanged only on
 * a real change, then copy the value to their visuals in OnLateFrame after calling the base
 * version.
 */
#include "engine/ui/Control.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/ui/UiSystem.h"

namespace nb {

Image* Control::image() const {
    if (auto* image = dynamic_cast<Image*>(targetGraphic.get())) return image;
    return GetComponent<Image>();
}

void Control::OnWake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Control::PointerDown(const PointerEvent&) {
    ++fingersDown_;
    ++fingersInside_;
    onPointerDown.Invoke();
}

void Control::PointerLeave(const PointerEvent&) {
    // Clamped because OnDisable zeroes the counts, and a leave arriving afterwards would otherwise
    // take them below zero.
    fingersInside_ = std::max(0, fingersInside_ - 1);
    onPointerLeave.Invoke();
}

void Control::PointerEnter(const PointerEvent&) {
    ++fingersInside_;
}

// A finger that comes up outside was already taken off the inside count by PointerLeave, so only
// an inside release lowers it here.
void Control::PointerUp(const PointerEvent&, bool inside) {
    fingersDown_ = std::max(0, fingersDown_ - 1);
    if (inside) fingersInside_ = std::max(0, fingersInside_ - 1);
    onPointerUp.Invoke();
    // interactable is read after onPointerUp has run, so a handler that clears it also stops the
    // click.
    if (inside && interactable) Click();
}

void Control::OnLateFrame() {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    // The tint is rewritten on every call, so a tint set elsewhere on this graphic does not last.
    if (!interactable)
        g->tint = glm::vec4(0.78f, 0.78f, 0.78f, 0.5f);
    else if (fingersInside_ > 0)
        g->tint = glm::vec4(0.78f, 0.78f, 0.78f, 1);
    else
        g->tint = glm::vec4(1);
}

void Control::OnDisable() {
    // A control hidden while held lets go, so nothing stays "held" behind a closed screen.
    if (UiSystem* ui = scene().FindSystem<UiSystem>()) ui->ReleaseControl(*this);
    // Zeroed after the release, so the control ends with no fingers whatever ReleaseControl did to
    // the counts.
    fingersDown_ = fingersInside_ = 0;
    if (Graphic* g = targetGraphic.get()) g->tint = glm::vec4(1);
}

void Control::Describe(Fields& f) {
    f("interactable", interactable);
    f("actionKey", actionKey);
    f("targetGraphic", targetGraphic);
    f("fingersDown", fingersDown_);
    f("fingersInside", fingersInside_);
}

void Button::Click() {
    onClick.Invoke();
}

void Button::Describe(Fields& f) {
    Control::Describe(f);
    f.Method("Click", [this](const Json&) {
        Click();
        return Json();
    });
}

void Toggle::SetIsOn(bool on) {
    // This early return also ends the loop when a handler sets the same state again.
    if (on == isOn) return;
    isOn = on;
    onValueChanged.Invoke(isOn);
}

void Toggle::Click() {
    SetIsOn(!isOn);
}

void Toggle::OnLateFrame() {
    Control::OnLateFrame();
    // The mark follows isOn itself, so code that writes the public field directly still updates
    // the picture, only without the event.
    if (SceneObject* mark = checkmark.get(); mark && mark->activeSelf() != isOn) mark->SetActive(isOn);
}

void Toggle::Describe(Fields& f) {
    Control::Describe(f);
    f.Property(
        "isOn", [this] { return isOn; }, [this](bool on) { SetIsOn(on); });
    f("checkmark", checkmark);
}

float Slider::normalizedValue() const {
    // Equal bounds would divide by zero. Reversed bounds work: from 10 to 0, a value of 2.5 gives
    // -7.5 / -10 = 0.75.
    if (maxValue == minValue) return 0;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetValue(float v) {
    // The bounds are sorted first because std::clamp requires low <= high, and minValue may be the
    // larger one.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN passes through std::clamp and differs from itself, so it would be stored and announced
    // on each call; it becomes the low bound instead.
    v = std::clamp(std::isnan(v) ? lo : v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    if (v == value_) return;
    value_ = v;
    onValueChanged.Invoke(value_);
}

void Slider::SetFromScreen(glm::vec2 point) {
    ScreenRect r = GetComponent<RectTransform>()->screenRect();
    // A rectangle from x = 100, 200 wide, touched at 150 gives t = 0.25, which is 2 in a range of
    // 0 to 8. A rectangle with no width gives minValue.
    float t = r.size.x > 0 ? std::clamp((point.x - r.min.x) / r.size.x, 0.0f, 1.0f) : 0;
    SetValue(minValue + t * (maxValue - minValue));
}

void Slider::PointerDown(const PointerEvent& e) {
    Control::PointerDown(e);
    if (interactable) SetFromScreen(e.position);
}

void Slider::PointerDrag(const PointerEvent& e) {
    if (interactable) SetFromScreen(e.position);
}

void Slider::OnLateFrame() {
    Control::OnLateFrame();
    float n = normalizedValue();
    if (RectTransform* fill = fillRect.get()) fill->anchorMax.x = n;
    // Both anchors get the same x, so the handle moves with the value instead of stretching like
    // the fill.
    if (RectTransform* handle = handleRect.get()) handle->anchorMin.x = handle->anchorMax.x = n;
}

void Slider::Describe(Fields& f) {
    Control::Describe(f);
    f("minValue", minValue);
    f("maxValue", maxValue);
    f("wholeNumbers", wholeNumbers);
    f.Property(
        "value", [this] { return value_; }, [this](float v) { SetValue(v); });
    f("fillRect", fillRect);
    f("handleRect", handleRect);
}

} // namespace nb
