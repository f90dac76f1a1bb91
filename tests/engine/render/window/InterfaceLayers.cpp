// Apart from the demo's main file: the interface's Image and the picture's Image share a name.
#include "tests/engine/render/window/InterfaceLayers.h"

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiFactory.h"

namespace nb::test {

SceneObject& AddInterfaceLayers(Scene& scene, bool tint) {
    for (Canvas* other : scene.FindComponents<Canvas>()) other->SetEnabled(false);
    SceneObject& canvas = ui::CreateCanvas(scene, "Layers").object();
    canvas.GetComponent<Canvas>()->sortingOrder = 100;
    const glm::vec2 centre(0.5f), screen(1920, 1080);
    ui::CreateImage(scene, "Dim", canvas, centre, glm::vec2(0), screen * 2.0f, {0.05f, 0.0f, 0.1f, 0.6f});
    if (tint)
        ui::CreateImage(scene, "Tint", canvas, centre, glm::vec2(0), screen * 2.0f, {0.9f, 0.5f, 0.2f, 0.3f});
    return ui::CreateImage(scene, "Card", canvas, centre, glm::vec2(0), {900, 600},
                           {0.95f, 0.92f, 0.85f, 0.9f})
        .object();
}

} // namespace nb::test
