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

    void OnEnable() override;
    void Describe(Fields& f) override;

    // ---- renderer internals: how long this has stood still, for the shadow map's still layer ----
    struct ShadowState {
        glm::mat4 model{0};
        int stillFrames = 0;
    } shadowState;

private:
    bool instanced_ = false;
};

} // namespace nb
