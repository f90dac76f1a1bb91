#pragma once

namespace nb {
class Scene;
class RenderTexture;

// Adds the demo's user interface; BuildDemoScene calls it last when set. The render texture is the
// second camera's picture.
inline void (*demoUiHook)(Scene&, RenderTexture*) = nullptr;
} // namespace nb

// A small room for render and interface tests: floor and walls, the five primitives, a merged table,
// a directional light with shadows, warm lamps, the main camera and a second camera whose picture
// shows on the television.
void BuildDemoScene(nb::Scene& scene);
// Registers it as "Demo".
void RegisterDemoScene();
