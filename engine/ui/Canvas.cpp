/*
 * Turns a reference resolution into a scale from canvas units to screen pixels, and registers the
 * canvas with the scene's UiSystem for as long as it is enabled. The scale is worked out from
 * Screen on each call and never stored.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace nb {

float Canvas::scaleFactor() const {
    float w = std::max(1.0f, referenceResolution.x), h = std::max(1.0f, referenceResolution.y);
    if (expand) return std::min(Screen::width / w, Screen::height / h);
    // On a 2400 x 1080 screen with the default reference the matches are 1.25 and 1; a blend of
    // 0.5 gives sqrt(1.25), about 1.118, while expand gives 1.
    float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blending in log space keeps the scale a geometric mean between the two matches.
    float logScale = std::lerp(std::log2(Screen::width / w), std::log2(Screen::height / h), t);
    return std::exp2(logScale);
}

bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (t->object().GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::OnWake() {
    if (!GetComponent<RectTransform>()) object().AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    scene().System<UiSystem>().AddCanvas(*this);
}

void Canvas::OnDisable() {
    if (UiSystem* ui = scene().FindSystem<UiSystem>()) ui->RemoveCanvas(*this);
}

void Canvas::Describe(Fields& f) {
    f("referenceResolution", referenceResolution);
    f("matchWidthOrHeight", matchWidthOrHeight);
    f("expand", expand);
    f("sortingOrder", sortingOrder);
}

} // namespace nb
