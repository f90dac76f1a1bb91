/*
 * Maps points between world space, the camera's viewport and pixels of its target, and builds the
 * view and projection matrices that rendering and picking share. Going out, a point passes through
 * the view matrix, the projection and the divide by w, then is placed inside `rect`; coming back,
 * the field of view and aspect undo the projection without inverting its matrix. Target size,
 * aspect and eye position are worked out afresh on each call.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"

namespace nb {

// A tagged camera wins wherever it stands in the list, but a disabled one is passed over even when
// tagged.
Camera* Camera::main() {
    Scene& scene = SceneManager::Active();
    Camera* first = nullptr;
    for (Camera* camera : scene.FindComponents<Camera>()) {
        if (!camera->enabled()) continue;
        if (camera->object().CompareTag("MainCamera")) return camera;
        if (!first) first = camera;
    }
    return first;
}

int Camera::targetWidth() const {
    return targetTexture ? targetTexture->width() : Screen::width;
}
int Camera::targetHeight() const {
    return targetTexture ? targetTexture->height() : Screen::height;
}
// Adding 0.5 before the cut rounds to the nearest pixel: half of a 101-pixel target gives 51. A
// tiny rect still covers one pixel.
int Camera::pixelWidth() const {
    return std::max(1, int(rect.z * targetWidth() + 0.5f));
}
int Camera::pixelHeight() const {
    return std::max(1, int(rect.w * targetHeight() + 0.5f));
}
float Camera::aspect() const {
    return float(rect.z * targetWidth()) / std::max(1e-6f, rect.w * targetHeight());
}

glm::vec3 Camera::eyePosition() const {
    return transform().position() + eyeShift;
}

glm::mat4 Camera::worldToCameraMatrix() const {
    // Rotation and position only: a scaled camera object does not stretch the view.
    glm::mat4 cameraToWorld = glm::mat4_cast(transform().rotation());
    cameraToWorld[3] = glm::vec4(eyePosition(), 1);
    return glm::inverse(cameraToWorld);
}

glm::mat4 Camera::projectionMatrix() const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1);
    glm::vec4 clip = projectionMatrix() * view;
    // w is the view depth; a point behind the camera divides by a negative w and comes out mirrored.
    float w = std::abs(clip.w) < 1e-7f ? 1e-7f : clip.w;
    // z is the view depth, not the clip depth, so the result can go straight into
    // ViewportToWorldPoint.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    glm::vec3 v = WorldToViewportPoint(world);
    float w = float(targetWidth()), h = float(targetHeight());
    return {(rect.x + v.x * rect.z) * w, (rect.y + v.y * rect.w) * h, v.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
    float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // At depth z the view is z * tanHalf high on each side of the axis. With a 90 degree field of
    // view and aspect 2, viewport (1, 0.5, 10) becomes (20, 0, 10) in camera space.
    glm::vec3 view((viewport.x * 2 - 1) * tanHalf * aspect() * viewport.z,
                   (viewport.y * 2 - 1) * tanHalf * viewport.z, viewport.z);
    return glm::vec3(glm::inverse(worldToCameraMatrix()) * glm::vec4(view, 1));
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
    float w = float(targetWidth()), h = float(targetHeight());
    // Undoes the rect placement: with x 0.5 and width 0.5 on an 800-pixel target, pixel 600 gives
    // (0.75 - 0.5) / 0.5 = 0.5, the middle. Depth 1 just picks a point ahead to aim at.
    glm::vec3 viewport((screen.x / w - rect.x) / rect.z, (screen.y / h - rect.y) / rect.w, 1);
    glm::vec3 origin = eyePosition();
    return {origin, glm::normalize(ViewportToWorldPoint(viewport) - origin)};
}

void Camera::OnEnable() {
    scene().System<RenderSystem>();
}

void Camera::Describe(Fields& f) {
    f("fieldOfView", fieldOfView);
    f("nearClipPlane", nearClipPlane);
    f("farClipPlane", farClipPlane);
    f("rect", rect);
    f("backgroundColor", backgroundColor);
    f("clearColor", clearColor);
    f("depth", depth);
    f("eyeShift", eyeShift);
}

} // namespace nb
