#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace nb {

// Draws `mesh` with the object's transform. Materials are shared until `material()` is asked for,
// which gives this renderer its own copy of the first one (changing it changes only this object).
class MeshRenderer final : public Component {
public:
    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    bool castShadows = true;
    // A lighter copy of `mesh` (same vertices' bones, fewer triangles): drawn in its place where a
    // metre at the object covers fewer than `lowMeshBelowPixelsPerMetre` pixels of the view's height,
    // and always for its shadow.
    std::shared_ptr<Mesh> lowMesh;
    float lowMeshBelowPixelsPerMetre = 0;
    // Light baked for this still object, read through the mesh's second UV set: it stands for the
    // ambient and for every light marked `baked`. Texels hold light / `lightmapScale`.
    std::shared_ptr<Texture> lightmap;
    float lightmapScale = 1;

    // Skinning (a mesh with joints and weights): the bone each joint index names, and the matrix
    // that takes the mesh's space to that bone's space in the bind pose. The bones' world poses
    // then place the vertices; the renderer's own transform no longer counts.
    std::vector<Ref<Transform>> bones;
    std::shared_ptr<const std::vector<glm::mat4>> inverseBindMatrices;
    // Of each bone, the box of the vertices it moves, in the mesh's space (for culling).
    std::shared_ptr<const std::vector<Bounds>> boneBounds;

    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat) : mesh(std::move(m)) {
        sharedMaterials.push_back(std::move(mat));
    }

    Material* sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0].get(); }
    void SetSharedMaterial(std::shared_ptr<Material> m);
    // This renderer's own copy of its first material (made on the first call).
    Material& material();
    // World-space box of the mesh (empty box at the object's position without a mesh).
    Bounds worldBounds() const;

    bool skinned() const { return mesh && mesh->skinned() && !bones.empty() && inverseBindMatrices; }
    // Per bone, world pose times inverse bind matrix: what the shader blends per vertex. A bone
    // that is gone keeps the bind pose relative to this object.
    void SkinMatrices(std::vector<glm::mat4>& out) const;
    // The world box of the skinned mesh posed by `matrices` (as SkinMatrices gives them).
    Bounds SkinnedBounds(const glm::mat4* matrices) const;
    // Where vertex `index` lands in the world after skinning, as the shader computes it.
    glm::vec3 SkinnedPosition(size_t index) const;

    void OnEnable() override;
    void Describe(Fields& f) override;

    // ---- renderer internals: how long this has stood still, for static batching and the shadow
    // map's still layer ----
    struct StillState {
        glm::mat4 model{0};
        int stillFrames = 0;
        bool seen = false;  // drawn before
        bool moved = false; // ever moved since its first frame
    } stillState;

private:
    bool instanced_ = false;
};

// The bone matrices of a frame's skinned renderers, worked out once per skeleton: a body, its hair
// and its garments share their bones and inverse bind matrices, so they share one set.
class SkinPalette {
public:
    // The index of the renderer's first matrix in `matrices()`.
    int Add(const MeshRenderer& renderer);
    const std::vector<glm::mat4>& matrices() const { return matrices_; }
    void Clear();

private:
    struct Entry {
        const void* inverseBind;
        const Transform* firstBone;
        size_t bones;
        int offset;
    };
    std::vector<Entry> entries_;
    std::vector<glm::mat4> matrices_, one_;
};

} // namespace nb
