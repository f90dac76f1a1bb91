#pragma once

namespace nb {
class Scene;
} // namespace nb

// A small room for render and interface tests: floor and walls, the five primitives, a merged table,
// a directional light with shadows, warm lamps, the main camera and a second camera whose picture
// shows on the television.
void BuildDemoScene(nb::Scene& scene);
// Registers it as "Demo".
void RegisterDemoScene();
