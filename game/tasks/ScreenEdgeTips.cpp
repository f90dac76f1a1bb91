/*
 * Moves a marker to where the line from one object to another leaves an inset screen rectangle, or
 * above the target when that line crosses no edge. OnStart builds the rectangle and takes the main
 * camera; until then PointIsInScreen answers false and UpdateImp places nothing. Each frame both
 * world positions become screen points, and PlaceAt turns the chosen one into the container's
 * local coordinates.
 */
#include "game/tasks/ScreenEdgeTips.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"

namespace nb {

void ScreenEdgeTips::OnStart() {
    // Half the marker's width is the margin: with width 100 and topInset 40 on a 1920 by 1080
    // screen, x runs from 50 to 1870 and y from 50 to 990.
    float a = prefabWidth * 0.5f;
    float w = float(Screen::width), h = float(Screen::height);
    float top = h - a - topInset;
    glm::vec3 p0(a, a, 0), p1(a, top, 0), p2(w - a, top, 0), p3(w - a, a, 0);
    // PointIsInScreen takes its low corner from the first edge and its high corner from the
    // second, so this order must stay.
    screenLines = {Line2D(p0, p1), Line2D(p1, p2), Line2D(p2, p3), Line2D(p3, p0)};
    mainCamera = Camera::main();
}

void ScreenEdgeTips::OnFrame() {
    UpdateImp();
}

glm::vec2 ScreenEdgeTips::WorldToScreenPoint(glm::vec3 pos) const {
    if (!mainCamera) return glm::vec2(0);
    glm::vec3 p = mainCamera->WorldToScreenPoint(pos);
    if (p.z >= 0) return glm::vec2(p);
    // Behind the camera the projection comes out mirrored through the screen's centre: point the
    // other way, and far enough out that the line to it always leaves the screen.
    glm::vec2 centre(Screen::width * 0.5f, Screen::height * 0.5f);
    glm::vec2 away = centre - glm::vec2(p);
    float length = glm::length(away);
    // A point projected onto the very centre gives no direction to normalise, so straight down
    // stands in.
    glm::vec2 direction = length > 1e-3f ? away / length : glm::vec2(0, -1);
    return centre + direction * float(4 * (Screen::width + Screen::height));
}

bool ScreenEdgeTips::PointIsInScreen(glm::vec2 pos) const {
    if (screenLines.size() < 2) return false;
    glm::vec3 low = screenLines[0].point1, high = screenLines[1].point2;
    return pos.x > low.x && pos.x < high.x && pos.y > low.y && pos.y < high.y;
}

void ScreenEdgeTips::PlaceAt(glm::vec2 screenPoint, glm::vec2 offset) {
    if (!fatherContainer || !targetContainer) {
        WarnOnce("fatherContainer or targetContainer is not set");
        return;
    }
    targetContainer->anchoredPosition = fatherContainer->ScreenToLocal(screenPoint) + offset;
}

void ScreenEdgeTips::UpdateImp() {
    if (!fromHero) return;
    glm::vec2 from = WorldToScreenPoint(fromHero->transform().position());
    glm::vec2 to = toHero ? WorldToScreenPoint(toHero->transform().position()) : glm::vec2(0);
    // Exactly (0, 0) stands for no target or no camera; the marker and the distance then keep
    // their last values.
    if (to == glm::vec2(0)) return;
    if (!PointIsInScreen(from)) return;

    Line2D toTarget(glm::vec3(from, 0), glm::vec3(to, 0));
    bool placed = false;
    for (const Line2D& edge : screenLines) {
        glm::vec2 crossing;
        if (toTarget.Intersection(edge, crossing) == Line2D::CROSS) {
            PlaceAt(crossing, glm::vec2(0));
            placed = true;
            break;
        }
    }
    // The 50 is added after the conversion, so it counts in the container's local units, not in
    // screen pixels.
    if (!placed && PointIsInScreen(to)) PlaceAt(to, glm::vec2(0, 50));

    if (distanceLabel && toHero) {
        float d = glm::distance(toHero->transform().position(), fromHero->transform().position());
        float n = std::nearbyint(d); // the default rounding mode sends halves to the even neighbour
        distanceLabel->text = std::to_string(static_cast<long long>(n)) + "米";
    }
}

bool ScreenEdgeTips::IsInView(glm::vec3 worldPos) const {
    if (!mainCamera) return false;
    const Transform& eye = mainCamera->transform();
    glm::vec3 toPoint = worldPos - eye.position();
    // The facing test comes first because a point behind the camera can still project into the 0
    // to 1 range; a point at the eye has no direction to normalise.
    if (glm::length(toPoint) < 1e-6f || glm::dot(eye.forward(), glm::normalize(toPoint)) <= 0) return false;
    glm::vec3 v = mainCamera->WorldToViewportPoint(worldPos);
    return v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
}

void ScreenEdgeTips::Describe(Fields& f) {
    f("distanceLabel", distanceLabel);
    f("fatherContainer", fatherContainer);
    f("topInset", topInset);
    f("targetContainer", targetContainer);
    f("prefabWidth", prefabWidth);
    f("fromHero", fromHero);
    f("toHero", toHero);
    f("uicamera", uicamera);
    f("mainCamera", mainCamera);
    f.Method("UpdateImp", [this](const Json&) -> Json {
        UpdateImp();
        return nullptr;
    });
}

} // namespace nb
