#pragma once
#include <string>

#include <glm/glm.hpp>

namespace nb {
class SceneObject;
class Scene;
} // namespace nb

// The look every screen shares, the menu's and the level's: one night palette (deep blue panels,
// moonlight text, rose for blood, teal for the mosquito's tools), the anchors the screens lay out
// by, and the full-screen layer they build on.
namespace nb::theme {

inline const glm::vec4 kPanel{0.08f, 0.10f, 0.22f, 0.94f};
inline const glm::vec4 kPanelEdge{0.30f, 0.36f, 0.62f, 1};
inline const glm::vec4 kBackdrop{0.02f, 0.02f, 0.08f, 0.6f};
inline const glm::vec4 kText{0.95f, 0.94f, 1.0f, 1};
inline const glm::vec4 kInk{0.06f, 0.07f, 0.16f, 1}; // text on light fills
inline const glm::vec4 kMoon{1.0f, 0.84f, 0.45f, 1};
inline const glm::vec4 kRose{1.0f, 0.43f, 0.51f, 1};
inline const glm::vec4 kTeal{0.43f, 0.76f, 1.0f, 1};
inline const glm::vec4 kGood{0.40f, 0.82f, 0.62f, 1};
inline const glm::vec4 kButton{0.22f, 0.27f, 0.52f, 1};
inline const glm::vec4 kHalo{0.02f, 0.02f, 0.08f, 0.85f}; // the outline of light text over the home

inline const glm::vec2 kCentre{0.5f, 0.5f}, kTop{0.5f, 1}, kBottom{0.5f, 0}, kLeft{0, 0.5f}, kRight{1, 0.5f},
    kTopLeft{0, 1}, kTopRight{1, 1}, kBottomLeft{0, 0}, kBottomRight{1, 0};

inline glm::vec4 Alpha(glm::vec4 c, float a) {
    return glm::vec4(glm::vec3(c), a);
}

// A layer stretched over its parent, named `name`.
SceneObject& FullScreen(Scene& scene, const std::string& name, SceneObject& parent);

} // namespace nb::theme
