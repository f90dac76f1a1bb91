/*
 * Keeps a soft disc on the surface below its owner, found by a downward ray each late frame.
 * OnStart makes the disc as a separate scene object, OnLateFrame moves, sizes and fades it, and
 * OnDisable hides it. With no disc or no surface in reach nothing is drawn.
 */
#include "content/player/BlobShadow.h"

#include <algorithm>
#include <cmath>

#include <glm/gtx/quaternion.hpp>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"

namespace nb {

namespace {

// White with an alpha that falls off smoothly from the middle to the rim.
std::shared_ptr<Texture> SoftDisc() {
    static const std::shared_ptr<Texture> texture = [] {
        constexpr int kSize = 64;
        std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4, 255);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Samples the pixel's centre in the range -1 to 1: column 0 gives 0.5 / 64 * 2 -
                // 1, about -0.98.
                float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
                // The cap at 1 keeps the corners clear: beyond the rim a would be negative, and
                // squaring it would make it visible again.
                float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
                float a = 1 - d * d;
                // Halfway out, d = 0.5 gives a = 0.75 and an alpha of 143.
                rgba[(size_t(y) * kSize + x) * 4 + 3] = uint8_t(255 * a * a);
            }
        return Texture::FromPixels(kSize, kSize, std::move(rgba));
    }();
    return texture;
}

} // namespace

void BlobShadow::OnStart() {
    SceneObject& o = scene().CreateObject(object().name + "BlobShadow");
    auto look = Material::Make({0, 0, 0, opacity}, "BlobShadow");
    look->texture = SoftDisc();
    look->alphaMode = AlphaMode::Blend;
    look->specular = 0;
    auto& r = o.AddComponent<MeshRenderer>(Mesh::Plane(1, 1), look);
    r.castShadows = false;
    disc_ = o;
    renderer_ = r;
    // Stays hidden until OnLateFrame has found a surface to put it on.
    o.SetActive(false);
}

void BlobShadow::OnLateFrame() {
    SceneObject* disc = disc_.get();
    MeshRenderer* renderer = renderer_.get();
    if (!disc || !renderer) return;
    // From just under the body, so the ray leaves its own collider.
    glm::vec3 from = transform().position() - glm::vec3(0, radius * 0.5f, 0);
    RaycastHit hit;
    // Triggers are ignored, so presence volumes in the air do not catch the disc.
    if (!Physics::Raycast(from, {0, -1, 0}, maxHeight, hit, kAllLayers, QueryTriggers::Ignore)) {
        disc->SetActive(false);
        return;
    }
    float height = hit.distance / maxHeight;
    float fade = 1 - height;
    Transform& t = disc->transform();
    glm::vec3 up = glm::normalize(hit.normal);
    // Lifted 3 mm along the normal, so the disc does not flicker against the surface it lies on.
    t.SetPosition(hit.point + up * 0.003f);
    t.SetRotation(glm::rotation(glm::vec3(0, 1, 0), up));
    // With the default values and a hit 0.8 m down, the disc is 0.05 * 1.96 = 0.098 m wide and its
    // alpha is 0.3.
    t.SetLocalScale(glm::vec3(2 * radius * (1 + spread * hit.distance)));
    renderer->material().color.a = opacity * fade;
    disc->SetActive(true);
}

// The disc is not a child of its owner, so it would stay in view if it were not hidden here.
void BlobShadow::OnDisable() {
    if (SceneObject* disc = disc_.get()) disc->SetActive(false);
}

void BlobShadow::Describe(Fields& f) {
    f("radius", radius);
    f("spread", spread);
    f("maxHeight", maxHeight);
    f("opacity", opacity);
    f("disc", disc_);
}

} // namespace nb
