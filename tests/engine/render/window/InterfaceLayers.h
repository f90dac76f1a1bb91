#pragma once

namespace nb {
class Scene;
class SceneObject;
namespace test {

// Two see-through full-screen layers and a card on a canvas of their own, in place of the scene's
// interface (whose close-up picture changes every frame); returns the card.
SceneObject& AddInterfaceLayers(Scene& scene);

} // namespace test
} // namespace nb
