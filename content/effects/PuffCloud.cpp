/*
 * Draws a spray puff as a camera-facing quad whose transparency follows its age. The picture is
 * computed once and shared, while each puff fades through its own material. Every late frame
 * advances the age, sets the alpha and then turns the quad.
 */
#include "content/effects/PuffCloud.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtx/quaternion.hpp>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace nb {

std::shared_ptr<Texture> PuffCloud::CloudTexture() {
    static std::shared_ptr<Texture> cloud = [] {
        constexpr int kSize = 64;
        // Four blobs off the middle make a lumpy outline; each falls off smoothly to nothing.
        const glm::vec3 blobs[] = {{0.50f, 0.50f, 0.30f},
                                   {0.36f, 0.58f, 0.20f},
                                   {0.63f, 0.60f, 0.19f},
                                   {0.55f, 0.36f, 0.21f},
                                   {0.38f, 0.38f, 0.17f}};
        std::vector<uint8_t> rgba(kSize * kSize * 4, 255);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Samples at the pixel's centre, in 0 to 1 coordinates.
                glm::vec2 p((x + 0.5f) / kSize, (y + 0.5f) / kSize);
                float a = 0;
                for (const glm::vec3& b : blobs) {
                    float d = glm::length(p - glm::vec2(b)) / b.z;
                    // The linear factor reaches 0 at 1.6 radii, which for these blobs lies inside
                    // the picture, so the quad's edge never shows.
                    a = std::max(a, std::exp(-3.0f * d * d) * (1 - std::clamp(d - 0.6f, 0.0f, 1.0f)));
                }
                rgba[size_t(y * kSize + x) * 4 + 3] = uint8_t(std::round(std::clamp(a, 0.0f, 1.0f) * 255));
            }
        return Texture::FromPixels(kSize, kSize, std::move(rgba));
    }();
    return cloud;
}

float PuffCloud::Fade(float age, float life) {
    if (life <= 0 || age >= life) return 0;
    // With a life of 3 the rise ends at 0.3 s; at 1.65 s t is 0.5 and the result 0.5 * 0.85 =
    // 0.425.
    float in = life * 0.1f;
    if (age < in) return age / in;
    float t = (age - in) / (life - in);
    return (1 - t) * (1 - t * 0.3f);
}

void PuffCloud::OnStart() {
    // Puffs fired a moment apart start at different turns, so two never look alike.
    spin = std::fmod(Time::time * 97.0f, 360.0f);
}

void PuffCloud::OnLateFrame() {
    // Comes before the camera checks, so a puff ages and fades even when there is no main camera.
    age += Time::deltaTime;
    if (material) material->color.a = density * Fade(age, life);
    Camera* camera = Camera::main();
    if (!camera) return;
    glm::vec3 toCamera = camera->eyePosition() - transform().position();
    // Too close to normalize a direction; the last rotation stays.
    if (glm::dot(toCamera, toCamera) < 1e-8f) return;
    // The quad's face is its +Y; it turns about the line of sight as it drifts.
    glm::quat face = glm::rotation(glm::vec3(0, 1, 0), glm::normalize(toCamera));
    float turn = glm::radians(spin + age * 40.0f);
    transform().SetRotation(glm::angleAxis(turn, glm::normalize(toCamera)) * face);
}

void PuffCloud::Describe(Fields& f) {
    f("life", life);
    f("density", density);
    f("age", age);
    f("spin", spin);
}

} // namespace nb
