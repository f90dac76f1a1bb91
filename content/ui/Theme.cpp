#include "content/ui/Theme.h"

#include "engine/ui/UiFactory.h"

namespace nb::theme {

SceneObject& FullScreen(Scene& scene, const std::string& name, SceneObject& parent) {
    RectTransform& rect = ui::CreateRect(scene, name, parent, kCentre, glm::vec2(0), glm::vec2(0));
    rect.Stretch();
    return rect.object();
}

} // namespace nb::theme
