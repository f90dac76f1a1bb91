#pragma once

namespace nb {
class Scene;
class SceneObject;
namespace test {

// A see-through full-screen layer (two with `tint`) and a card on a canvas of their own, in place of the
// scene's interface (whose close-up picture changes every frame); returns the card.
SceneObject& AddInterfaceLayers(Scene& scene, bool tint = true);

} // namespace test
} // namespace nb
