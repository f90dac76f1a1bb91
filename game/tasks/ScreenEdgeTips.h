#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "game/tasks/Line2D.h"

namespace nb {

class Camera;
class RectTransform;
class TextLabel;

// A heads-up marker pointing from one object to another: above the target while it is on screen,
// else where the line from source to target leaves the screen, with the distance in metres.
class ScreenEdgeTips final : public Component {
public:
    Ref<TextLabel> distanceLabel;       // may be empty
    Ref<RectTransform> fatherContainer; // the marker is placed in its local coordinates
    Ref<RectTransform> targetContainer; // the marker
    float prefabWidth = 0;              // marker width in screen pixels
    float topInset = 0;                 // screen pixels along the top the marker keeps off
    Ref<SceneObject> fromHero;
    Ref<SceneObject> toHero;
    Ref<Camera> uicamera; // the screens are drawn without a camera: conversions go through the canvas

    void OnStart() override;
    void OnFrame() override;
    void Describe(Fields& f) override;

    void UpdateImp();
    bool IsInView(glm::vec3 worldPos) const;

private:
    bool PointIsInScreen(glm::vec2 pos) const;
    glm::vec2 WorldToScreenPoint(glm::vec3 pos) const;
    void PlaceAt(glm::vec2 screenPoint, glm::vec2 offset);

    Ref<Camera> mainCamera;
    std::vector<Line2D> screenLines;
};

} // namespace nb
