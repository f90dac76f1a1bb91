/*
 * Tells the renderer which material an object uses and where its mesh lies in the world, rigid or
 * skinned. Skinned results all start from SkinMatrices: the bounds, single vertex positions and
 * the palette that gathers a frame's matrices for the shaders.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"

namespace nb {

// Clearing `instanced_` makes the next material() call copy the new material instead of editing
// the shared one.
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
    // Also set for a freshly made material, which nobody else holds, so later calls return the
    // same object.
    instanced_ = true;
    return *sharedMaterials[0];
}

Bounds MeshRenderer::worldBounds() const {
    if (!mesh) return Bounds{transform().position(), transform().position()};
    if (!skinned()) return mesh->bounds().Transformed(transform().localToWorld());
    std::vector<glm::mat4> matrices;
    SkinMatrices(matrices);
    return SkinnedBounds(matrices.data());
}

// Unites the posed box of each bone. Without usable bone boxes it falls back to the mesh's own box
// under the object's transform.
Bounds MeshRenderer::SkinnedBounds(const glm::mat4* matrices) const {
    Bounds out;
    bool any = false;
    for (size_t i = 0; boneBounds && i < bones.size() && i < boneBounds->size(); ++i) {
        const Bounds& local = (*boneBounds)[i];
        if (local.min.x > local.max.x) continue; // moves no vertex
        Bounds b = local.Transformed(matrices[i]);
        if (!any) {
            out = b;
            any = true;
        } else {
            out.Encapsulate(b.min);
            out.Encapsulate(b.max);
        }
    }
    return any ? out : mesh->bounds().Transformed(transform().localToWorld());
}

void MeshRenderer::SkinMatrices(std::vector<glm::mat4>& out) const {
    out.resize(bones.size());
    const std::vector<glm::mat4>& inverseBind = *inverseBindMatrices;
    for (size_t i = 0; i < bones.size(); ++i) {
        // A bone beyond the end of the bind list counts as having an identity inverse.
        glm::mat4 inverse = i < inverseBind.size() ? inverseBind[i] : glm::mat4(1);
        if (Transform* bone = bones[i].get())
            out[i] = bone->localToWorld() * inverse;
        else
            out[i] = transform().localToWorld();
    }
}

// Renderers with the same bind list, first bone and bone count share matrices. If the first
// skeleton has 60 bones, a second one starts at offset 60. Without a live first bone nothing is
// shared.
int SkinPalette::Add(const MeshRenderer& renderer) {
    const void* inverseBind = renderer.inverseBindMatrices.get();
    const Transform* first = renderer.bones.empty() ? nullptr : renderer.bones[0].get();
    for (const Entry& e : entries_)
        if (e.inverseBind == inverseBind && e.firstBone == first && e.bones == renderer.bones.size() && first)
            return e.offset;
    // `one_` is a scratch buffer kept between calls to reuse its memory.
    renderer.SkinMatrices(one_);
    int offset = int(matrices_.size());
    matrices_.insert(matrices_.end(), one_.begin(), one_.end());
    entries_.push_back({inverseBind, first, renderer.bones.size(), offset});
    return offset;
}

void SkinPalette::Clear() {
    entries_.clear();
    matrices_.clear();
}

glm::vec3 MeshRenderer::SkinnedPosition(size_t index) const {
    glm::vec4 p(mesh->positions.at(index), 1);
    if (!skinned()) return glm::vec3(transform().localToWorld() * p);
    std::vector<glm::mat4> matrices;
    SkinMatrices(matrices);
    const glm::u16vec4& j = mesh->joints.at(index);
    const glm::vec4& w = mesh->weights.at(index);
    glm::mat4 blend(0);
    // Unused influences and joints beyond the bone list add nothing. Weights 0.75 and 0.25 mix
    // three parts of one bone's matrix with one of the other's.
    for (int k = 0; k < 4; ++k)
        if (w[k] != 0 && j[k] < matrices.size()) blend += matrices[j[k]] * w[k];
    return glm::vec3(blend * p);
}

void MeshRenderer::OnEnable() {
    scene().System<RenderSystem>();
}

void MeshRenderer::Describe(Fields& f) {
    f("castShadows", castShadows);
    // Reading goes through the shared material and makes no copy; only writing calls material(),
    // which splits this renderer off.
    f.Property(
        "color", [this] { return sharedMaterial() ? sharedMaterial()->color : glm::vec4(1); },
        [this](glm::vec4 c) { material().color = c; });
    f.Property(
        "emissionColor", [this] { return sharedMaterial() ? sharedMaterial()->emissionColor : glm::vec3(0); },
        [this](glm::vec3 c) { material().emissionColor = c; });
}

} // namespace nb
