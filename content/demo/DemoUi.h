#pragma once

namespace nb {
class Scene;
class RenderTexture;
} // namespace nb

// The demo's heads-up display: a Chinese greeting, rich text, a joystick, two buttons (the action
// button answers Space), a radial gauge and the second camera's picture.
void AddDemoUi(nb::Scene& scene, nb::RenderTexture* secondCamera);
