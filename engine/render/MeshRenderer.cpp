#include "engine/render/MeshRenderer.h"

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"

namespace nb {

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (sharedMaterials.empty())
        sharedMaterials.push_back(std::move(m));
    else
        sharedMaterials[0] = std::move(m);
    instanced_ = false;
}

Material& MeshRenderer::material() {
    if (sharedMaterials.empty()) {
        sharedMaterials.push_back(std::make_shared<Material>());
    } else if (!instanced_) {
        auto copy = std::make_shared<Material>();
        copy->name = sharedMaterials[0]->name + " (Instance)";
        copy->CopyPropertiesFromMaterial(*sharedMaterials[0]);
        sharedMaterials[0] = copy;
    }
    instanced_ = true;
    return *sharedMaterials[0];
}

Bounds MeshRenderer::worldBounds() const {
    if (!mesh) return Bounds{transform().position(), transform().position()};
    return mesh->bounds().Transformed(transform().localToWorld());
}

void MeshRenderer::OnEnable() {
    scene().System<RenderSystem>();
}

void MeshRenderer::Describe(Fields& f) {
    f("castShadows", castShadows);
    f.Property(
        "color", [this] { return sharedMaterial() ? sharedMaterial()->color : glm::vec4(1); },
        [this](glm::vec4 c) { material().color = c; });
    f.Property(
        "emissionColor", [this] { return sharedMaterial() ? sharedMaterial()->emissionColor : glm::vec3(0); },
        [this](glm::vec3 c) { material().emissionColor = c; });
}

} // namespace nb
