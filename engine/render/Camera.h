#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/RenderTexture.h"

namespace nb {

struct Ray {
    glm::vec3 origin;
    glm::vec3 direction; // unit length
};

// A perspective camera looking along its object's forward axis (+Z), +X right, Y up (left-handed).
// It draws into the window, or into `targetTexture` when one is set. Cameras draw in `depth` order,
// lowest first; `rect` is the part of the target it covers (0..1, origin bottom left).
class Camera final : public Component {
public:
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.1f;
    float farClipPlane = 100;
    glm::vec4 rect{0, 0, 1, 1}; // x, y, width, height
    glm::vec4 backgroundColor{0.02f, 0.02f, 0.05f, 1};
    bool clearColor = true; // false: only the depth is cleared, drawing over cameras before it
    float depth = 0;
    std::shared_ptr<RenderTexture> targetTexture;
    // Where the view is taken from, relative to the object (world units): a rig that keeps the view
    // out of walls moves it here, so whatever places the object itself is left as it was.
    glm::vec3 eyeShift{0};
    glm::vec3 eyePosition() const;

    // The camera tagged "MainCamera" (else the first enabled camera) of the active scene, or null.
    static Camera* main();

    // Size in pixels of the part of the target this camera covers.
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    glm::mat4 worldToCameraMatrix() const; // view: camera space has +Z forward
    glm::mat4 projectionMatrix() const;    // left-handed, clip depth -1..1

    // Pixels of the target (origin bottom left); z is the distance along the view axis in world
    // units, negative for a point behind the camera.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // 0..1 across this camera's rect; z as above.
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    // The ray from the camera through a screen pixel.
    Ray ScreenPointToRay(const glm::vec2& screen) const;

    void OnEnable() override;
    void Describe(Fields& f) override;

private:
    int targetWidth() const;
    int targetHeight() const;
};

} // namespace nb
